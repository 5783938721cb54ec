// The help source compiler. Oracle: a source it accepts gives a library
// that keeps the rules of the source format (ids 1 to 65535, each once, by
// ascending id; no text line over MAX_TEXT_LINE; no blank line at the start
// or end of a panel's text) and that the compiled form carries unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "help/library.h"

namespace {

bool sameLibrary(const zel::help::Library& a, const zel::help::Library& b) {
    if (a.title != b.title || a.panels.size() != b.panels.size()) return false;
    for (size_t i = 0; i < a.panels.size(); ++i) {
        const auto &p = a.panels[i], &q = b.panels[i];
        if (p.id != q.id || p.title != q.title || p.text != q.text) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view source(reinterpret_cast<const char*>(data), size);
    zel::help::Library lib;
    std::string error;
    if (!zel::help::parseSource(source, lib, error)) {
        if (error.rfind("line ", 0) != 0) std::abort();  // "line N: ..."
        return 0;
    }
    for (size_t i = 0; i < lib.panels.size(); ++i) {
        const auto& p = lib.panels[i];
        if (p.id == 0 || (i > 0 && lib.panels[i - 1].id >= p.id)) std::abort();
        size_t start = 0;
        for (;;) {
            size_t end = p.text.find('\n', start);
            size_t len = (end == std::string::npos ? p.text.size() : end) - start;
            if (len > zel::help::MAX_TEXT_LINE) std::abort();
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (!p.text.empty() && (p.text.front() == '\n' || p.text.back() == '\n')) std::abort();
    }
    std::string bytes = zel::help::encodeLibrary(lib);
    zel::help::Library back;
    if (!zel::help::decodeLibrary(bytes, back, error)) std::abort();
    if (!sameLibrary(lib, back)) std::abort();
    return 0;
}
