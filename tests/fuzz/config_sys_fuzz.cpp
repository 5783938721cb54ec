// The configuration file primitives on a real CONFIG.SYS of a machine in a
// temporary folder: UpdateVariable with an input-chosen variable, mode and
// contribution on an input-chosen file. Oracle: a failure leaves the file's
// bytes as they were; a success changes at most one line (one line edited
// in place, or one definition line added at one place) and leaves at most
// 65536 bytes; applying the same change again leaves the file as it is.
//
// Input: a flags byte (bit 0: replace instead of merge; bit 1: the file
// starts with a long comment line that brings it to 65472 + the next byte
// bytes, so that the size limits are reached), a byte choosing the variable,
// a length byte and that many bytes of contribution (each kept when it is one
// of the characters installer contributions are made of, which are upper
// case, else mapped onto one),
// then the file's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/install_state.h"
#include "sysconfig/config_file.h"
#include "test_machine.h"

namespace {

zel::test::TestMachine& machine() {
    static zel::test::TestMachine m;
    return m;
}

void writeFile(const std::string& bytes) {
    std::ofstream(machine().host('C', "CONFIG.SYS"), std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile() {
    std::ifstream in(machine().host('C', "CONFIG.SYS"), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool lineEnd(char c) { return c == '\r' || c == '\n' || c == EOF_MARK; }

// At most one line changed: past the common start and end, the old bytes
// hold no line end (no line was split, joined or dropped), and the new
// bytes hold at most one line's text.
bool oneLineChanged(const std::string& before, const std::string& after) {
    size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
    size_t end = 0;
    while (end < before.size() - start && end < after.size() - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    std::string removed = before.substr(start, before.size() - start - end);
    std::string added = after.substr(start, after.size() - start - end);
    for (char c : removed)
        if (lineEnd(c)) return false;
    if (!removed.empty()) {
        for (char c : added)
            if (lineEnd(c)) return false;
        return true;
    }
    int pieces = 0;
    bool inText = false;
    for (char c : added) {
        if (lineEnd(c)) {
            inText = false;
        } else if (!inText) {
            inText = true;
            ++pieces;
        }
    }
    return pieces <= 1;
}

const char* const names[] = {"PATH", "LIBPATH", "DPATH", "HELP", "BOOKSHELF", "INCLUDE", "LIB", "TMP"};
const char contributionChars[] = "ABCZ019;\\:._";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    machine();
    size_t at = 0;
    uint8_t flags = data[at++];
    USHORT mode = (flags & 1) ? MODE_REPLACE : MODE_MERGE;
    const char* name = names[data[at++] % (sizeof names / sizeof names[0])];
    USHORT form = strcmp(name, "LIBPATH") == 0 ? FORM_LIBPATH : FORM_SET;
    size_t length = data[at++];
    std::string contribution;
    for (; length && at < size; --length) {
        char c = static_cast<char>(data[at++]);
        contribution += c && strchr(contributionChars, c) ? c : contributionChars[uint8_t(c) % (sizeof contributionChars - 1)];
    }
    // The installer contributes something to every variable it touches (an
    // empty LIBPATH definition is not one the system uses, and is passed
    // over on purpose).
    if (contribution.empty()) return 0;
    size_t target = 0;
    if ((flags & 2) && at < size) target = 65472 + data[at++];
    std::string file(reinterpret_cast<const char*>(data + at), size - at);
    if (target > file.size() + 6) file = "REM " + std::string(target - file.size() - 6, 'x') + "\r\n" + file;

    ResetInstallState();
    strcpy(installState.bootDrive, "C:");
    writeFile(file);
    USHORT rc = UpdateVariable(name, contribution.c_str(), form, mode);
    std::string after = readFile();
    if (rc != 0) {
        if (after != file) std::abort();
        return 0;
    }
    if (after.size() > CONFIG_FILE_LIMIT || !oneLineChanged(file, after)) std::abort();
    UpdateVariable(name, contribution.c_str(), form, mode);
    if (readFile() != after) std::abort();
    return 0;
}
