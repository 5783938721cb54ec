// Small wrappers over the control-program API for the tests.
#ifndef TESTS_ZEL_CONTROL_API_HELPERS_H
#define TESTS_ZEL_CONTROL_API_HELPERS_H

#include <zel/dos.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace zel::test {

// The superuser opens every folder whatever its permission bits. While this
// lives, the calling thread does without that override (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH leave its effective set and come back afterwards), so
// that a folder without permissions cannot be opened by it, as by any other
// user. Without the superuser's rights it changes nothing.
class WithoutAccessOverride {
public:
    WithoutAccessOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutAccessOverride() {
        if (changed_) ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutAccessOverride(const WithoutAccessOverride&) = delete;
    WithoutAccessOverride& operator=(const WithoutAccessOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool changed_ = false;
};

inline constexpr ULONG OPEN_EXISTING = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;
inline constexpr ULONG OPEN_OR_CREATE = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
inline constexpr ULONG REPLACE_OR_CREATE = OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
inline constexpr ULONG READ = OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE;
inline constexpr ULONG READWRITE = OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE;

inline APIRET openFile(const std::string& path, HFILE& h, ULONG flags, ULONG mode, ULONG* action = nullptr,
                       ULONG size = 0, ULONG attr = FILE_NORMAL) {
    ULONG a = 0;
    APIRET rc = DosOpen(path.c_str(), &h, &a, size, attr, flags, mode, nullptr);
    if (action) *action = a;
    return rc;
}

inline std::string readAll(HFILE h) {
    std::string out;
    char buf[4096];
    ULONG got = 0;
    while (DosRead(h, buf, sizeof buf, &got) == NO_ERROR && got > 0) out.append(buf, got);
    return out;
}

inline APIRET writeText(HFILE h, std::string_view s) {
    ULONG done = 0;
    return DosWrite(h, s.data(), static_cast<ULONG>(s.size()), &done);
}

// Reads a whole file through the API; rc receives the error of the open.
inline std::string fileText(const std::string& path, APIRET* rc = nullptr) {
    HFILE h = 0;
    APIRET r = openFile(path, h, OPEN_EXISTING, READ);
    if (rc) *rc = r;
    if (r) return "";
    std::string s = readAll(h);
    DosClose(h);
    return s;
}

// Writes a whole file through the API (created or replaced).
inline APIRET putFile(const std::string& path, std::string_view bytes) {
    HFILE h = 0;
    APIRET rc = openFile(path, h, REPLACE_OR_CREATE, READWRITE);
    if (rc) return rc;
    rc = writeText(h, bytes);
    DosClose(h);
    return rc;
}

struct Listing {
    APIRET error = NO_ERROR;  // of DosFindFirst
    std::vector<std::string> names;
    std::vector<ULONG> attributes;
};

// Lists a search one entry per call, as the installer's directory walk does.
inline Listing list(const std::string& query, ULONG attr) {
    Listing l;
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 buf;
    ULONG count = 1;
    l.error = DosFindFirst(query.c_str(), &h, attr, &buf, sizeof buf, &count, FIL_STANDARD);
    if (l.error) return l;
    do {
        l.names.emplace_back(buf.achName, buf.cchName);
        l.attributes.push_back(buf.attrFile);
        count = 1;
    } while (DosFindNext(h, &buf, sizeof buf, &count) == NO_ERROR && count == 1);
    DosFindClose(h);
    return l;
}

}  // namespace zel::test

#endif
