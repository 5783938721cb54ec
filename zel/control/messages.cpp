// System messages: DosGetMessage over the system message file.
//
// The message file is text, one message a line:
//
//   SYS0002: The system cannot find the file specified.
//
// three letters, the number in four digits, a colon and the text. The
// message handed out is the whole line followed by CR LF, with %1 ... %9
// replaced by the insertion texts (a %n without an insertion text stays as
// it is). A buffer too small for the message receives as much as fits.
#include "control/machine.h"
#include "control/machine_snapshot.h"
#include "control/paths.h"
#include "control/threads.h"

#include <zel/dos.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zel {
namespace {

bool readWhole(const std::string& host, std::string& out) {
    FILE* f = std::fopen(host.c_str(), "re");
    if (!f) return false;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The line of message `number`, without its line end; false when the file
// has none.
bool findMessage(const std::string& file, ULONG number, std::string& line) {
    size_t pos = 0;
    while (pos < file.size()) {
        size_t end = file.find('\n', pos);
        if (end == std::string::npos) end = file.size();
        std::string_view l(file.data() + pos, end - pos);
        pos = end + 1;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (l.size() < 8 || !isAlpha(l[0]) || !isAlpha(l[1]) || !isAlpha(l[2]) || l[7] != ':') continue;
        ULONG n = 0;
        bool digits = true;
        for (size_t i = 3; i < 7; ++i) {
            if (!isDigit(l[i])) digits = false;
            else n = n * 10 + static_cast<ULONG>(l[i] - '0');
        }
        if (digits && n == number) {
            line = std::string(l);
            return true;
        }
    }
    return false;
}

std::string insert(const std::string& text, const std::vector<std::string>& table) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            size_t k = static_cast<size_t>(text[i + 1] - '1');
            if (k < table.size()) {
                out += table[k];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string fourDigits(ULONG n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04lu", static_cast<unsigned long>(n));
    return buf;
}

}  // namespace
}  // namespace zel

using namespace zel;

extern "C" APIRET APIENTRY DosGetMessage(PCHAR* pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf, ULONG msgnumber,
                                         PCSZ pszFile, PULONG pcbMsg) {
    threads::checkpoint();
    if (!pBuf || !pcbMsg || !pszFile || (cTable && !pTable)) return ERROR_INVALID_PARAMETER;
    *pcbMsg = 0;
    if (cTable > 9) return ERROR_MR_INV_IVCOUNT;
    std::vector<std::string> table;
    for (ULONG i = 0; i < cTable; ++i) table.emplace_back(pTable[i] ? pTable[i] : "");

    std::string name = pszFile;
    std::string zelPath = name;
    if (name.find_first_of(":\\/") == std::string::npos) {
        const auto held = machineSnapshot();
        const MachineConfig& m = *held;
        zelPath = std::string(1, m.boot) + ":\\ZEL\\SYSTEM\\" + name;
    }
    paths::Resolved r = paths::resolve(zelPath);
    std::string file, text;
    APIRET rc = NO_ERROR;
    if (r.error || !r.exists || r.isDir || !readWhole(r.hostPath, file)) {
        text = "SYS0318: Message file " + name + " cannot be found.";
        rc = ERROR_MR_UN_ACC_MSGF;
    } else if (findMessage(file, msgnumber, text)) {
        text = insert(text, table);
    } else {
        rc = ERROR_MR_MID_NOT_FOUND;
        std::vector<std::string> about = {fourDigits(msgnumber), name};
        if (findMessage(file, ERROR_MR_MID_NOT_FOUND, text)) text = insert(text, about);
        else text = "SYS0317: The system cannot find message " + about[0] + " in message file " + name + ".";
    }
    text += "\r\n";
    ULONG n = text.size() < cbBuf ? static_cast<ULONG>(text.size()) : cbBuf;
    text.copy(pBuf, n);
    *pcbMsg = n;
    return rc;
}
