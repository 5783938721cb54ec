// The desktop object store's text. Oracle: a text parse() accepts formats
// to a text that parses to the same store, and formatting that store again
// gives the same text (format is the canonical form, parse its inverse).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "objects/store.h"

namespace {

bool sameStore(const zel::objects::Store& a, const zel::objects::Store& b) {
    if (a.classes.size() != b.classes.size() || a.objects.size() != b.objects.size()) return false;
    for (size_t i = 0; i < a.classes.size(); ++i)
        if (a.classes[i].name != b.classes[i].name || a.classes[i].module != b.classes[i].module) return false;
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const auto &p = a.objects[i], &q = b.objects[i];
        if (p.handle != q.handle || p.className != q.className || p.title != q.title ||
            p.location != q.location || p.objectId != q.objectId || p.setup != q.setup)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto store = zel::objects::parse(text, error);
    if (!store) {
        if (error.rfind("line ", 0) != 0) std::abort();  // "line N: ..."
        return 0;
    }
    std::string formatted = zel::objects::format(*store);
    auto back = zel::objects::parse(formatted, error);
    if (!back || !sameStore(*store, *back)) std::abort();
    if (zel::objects::format(*back) != formatted) std::abort();
    return 0;
}
