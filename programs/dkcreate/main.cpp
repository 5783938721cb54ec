// DKCREATE.EXE's start: reads the argument string whole and hands it to
// dkcreate::run (dkcreate.h describes the program).
#include "dkcreate.h"

#include <zel/argstring.h>
#include <zel/zel.h>

#include <string>
#include <vector>

namespace {

void writeLines(HFILE h, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    ULONG written = 0;
    if (!text.empty()) DosWrite(h, text.data(), static_cast<ULONG>(text.size()), &written);
}

}  // namespace

int ZelMain(int, char*[]) {
    // A module on an empty diskette drive is a module that is not there:
    // no hard error for the user to answer.
    DosError(FERR_DISABLEHARDERR);
    ULONG length = 0;
    std::vector<char> buf(1024);
    APIRET rc = ZelQueryArgString(buf.data(), static_cast<ULONG>(buf.size()), &length);
    if (rc == ERROR_BUFFER_OVERFLOW) {
        buf.resize(static_cast<size_t>(length) + 1);
        rc = ZelQueryArgString(buf.data(), static_cast<ULONG>(buf.size()), &length);
    }
    if (rc != NO_ERROR) {
        writeLines(HF_STDERR, {"DKCREATE: the argument string cannot be read"});
        return dkcreate::USAGE;
    }
    dkcreate::Outcome o = dkcreate::run(std::string(buf.data(), length));
    writeLines(HF_STDOUT, o.out);
    writeLines(HF_STDERR, o.err);
    return o.code;
}
