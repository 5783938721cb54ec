// DISK.NUM, the diskette count of a set. Oracle: a model of the rules
// written apart from the reader (first 16 bytes only; fields of optional
// white space, an optional sign and decimal digits; the first field for a
// drive of 15 sectors per track, the second otherwise; a missing field, one
// without digits or below 1 gives 0, no count; counts above 65535 give
// 65535).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/diskette_sequence.h"

namespace {

struct Field {
    bool digits = false;
    bool negative = false;
    std::string number;  // the digits without leading zeros
};

Field readField(const std::string& s, size_t& at) {
    Field f;
    while (at < s.size() && std::string(" \t\n\r\v\f").find(s[at]) != std::string::npos) ++at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) f.negative = s[at++] == '-';
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
        f.digits = true;
        if (!(f.number.empty() && s[at] == '0')) f.number += s[at];
        ++at;
    }
    return f;
}

unsigned model(const std::string& bytes, bool fifteen) {
    std::string s = bytes.substr(0, 16);
    size_t at = 0;
    Field first = readField(s, at);
    Field second;
    if (first.digits) second = readField(s, at);
    const Field& f = fifteen ? first : second;
    if (!f.digits || f.negative || f.number.empty()) return 0;
    if (f.number.size() > 5 || std::stoul(f.number) > 0xFFFF) return 0xFFFF;
    return static_cast<unsigned>(std::stoul(f.number));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (bool fifteen : {true, false}) {
        USHORT got = ParseDisketteCount(reinterpret_cast<const CHAR*>(data), static_cast<ULONG>(size), fifteen);
        if (got != model(bytes, fifteen)) std::abort();
    }
    return 0;
}
