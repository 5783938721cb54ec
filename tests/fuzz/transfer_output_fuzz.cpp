// The installer's reader of the transfer utility's output, fed through a
// real pipe of a machine in a temporary folder. Oracle: a model of the line
// rules written apart from the reader (CR ends a line, LF is dropped, only
// the first 255 characters are kept and a NUL ends the line's text; empty
// and "-" lines go on, a blank first ends the run as it was, ":" second goes
// on, anything else fails it with the number in characters 4 to 7, or 1),
// checked on the group's `failed` and on where the reading stopped: what it
// left in the pipe is exactly what follows the line that ended it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/transfer.h"
#include "shell/install_state.h"
#include "test_machine.h"

namespace {

struct Outcome {
    int failed;
    std::string rest;  // what follows the line that ended the reading
};

int errorNumber(const std::string& line) {
    std::string cut = line.substr(0, 7);
    if (cut.size() < 4) return 0;
    size_t at = 3;
    while (at < cut.size() && cut[at] == ' ') ++at;
    int number = 0;
    for (; at < cut.size() && cut[at] >= '0' && cut[at] <= '9'; ++at) number = number * 10 + (cut[at] - '0');
    return number;
}

Outcome model(const std::string& bytes) {
    std::string kept;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\n') continue;
        if (c != '\r') {
            if (kept.size() < 255) kept += c;
            continue;
        }
        std::string line = kept.substr(0, kept.find('\0'));
        kept.clear();
        std::string rest = bytes.substr(i + 1);
        if (line.empty() || line[0] == '-') continue;
        if (line[0] == ' ') return {0, rest};
        if (line.size() > 1 && line[1] == ':') continue;
        int number = errorNumber(line);
        return {number != 0 ? number : 1, rest};
    }
    return {ERROR_BROKEN_PIPE, ""};
}

zel::test::TestMachine& machine() {
    static zel::test::TestMachine m;
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Everything is written before the reader starts: keep well inside the
    // host's pipe buffer.
    if (size > 8192) return 0;
    machine();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ResetInstallState();
    strcpy(installState.bootDrive, "C:");
    HFILE readEnd = 0, writeEnd = 0;
    if (DosCreatePipe(&readEnd, &writeEnd, 0) != NO_ERROR) std::abort();
    ULONG written = 0;
    if (size && (DosWrite(writeEnd, data, static_cast<ULONG>(size), &written) != NO_ERROR || written != size))
        std::abort();
    DosClose(writeEnd);
    transferPipe.readEnd = readEnd;

    ReadTransferOutput("D:\\TARGET", 1);

    std::string rest;
    char buffer[512];
    ULONG got = 0;
    while (DosRead(readEnd, buffer, sizeof buffer, &got) == NO_ERROR && got) rest.append(buffer, got);
    DosClose(readEnd);

    Outcome expected = model(bytes);
    if (installState.groups[1].failed != expected.failed || rest != expected.rest) std::abort();
    return 0;
}
