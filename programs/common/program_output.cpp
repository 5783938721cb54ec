#include "program_output.h"

#include <cstdio>
#include <cstdlib>

namespace programs {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "SYSnnnn: ..." with nnnn the number err. A line beginning with '-' or a
// blank would read as a file line or the end line of the transfer output.
bool carriesNumber(const std::string& text, APIRET err) {
    if (text.size() <= 7 || text[7] != ':' || text[0] == '-' || text[0] == ' ') return false;
    for (size_t i = 3; i < 7; ++i)
        if (!isDigit(text[i])) return false;
    return std::strtoul(text.substr(3, 4).c_str(), nullptr, 10) == err;
}

}  // namespace

void writeLine(HFILE h, std::string text) {
    text += "\r\n";
    ULONG written = 0;
    DosWrite(h, text.data(), static_cast<ULONG>(text.size()), &written);
}

std::string systemMessage(APIRET err) {
    char buf[512];
    ULONG len = 0;
    APIRET rc = DosGetMessage(nullptr, 0, buf, sizeof buf, err, "ZEL001.MSG", &len);
    std::string text(buf, rc == NO_ERROR && len <= sizeof buf ? len : 0);
    size_t nl = text.find_first_of("\r\n");
    if (nl != std::string::npos) text.resize(nl);  // one line only
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!carriesNumber(text, err)) {
        char own[64];
        std::snprintf(own, sizeof own, "SYS%04u: System error %u.", static_cast<unsigned>(err),
                      static_cast<unsigned>(err));
        text = own;
    }
    return text;
}

}  // namespace programs
