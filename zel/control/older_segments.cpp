// Far pointers of the older system generation: the segment table and
// ZelFarToFlat.
#include "control/segments.h"
#include "control/threads.h"

#include <zel/older.h>

#include <map>
#include <memory>
#include <mutex>

namespace zel::segments {
namespace {

// Index 1 and 2 are the information segments' selectors (0x0A0F, 0x0A17 sit
// in a range of their own); segments of this table use 0x1007 ... 0xFFFF.
constexpr SEL FIRST = 0x1007;
constexpr SEL LAST = 0xFFFF;
constexpr SEL STEP = 8;

struct Segment {
    std::unique_ptr<BYTE[]> bytes;
    size_t size = 0;
};

struct Table {
    std::mutex lock;
    std::map<SEL, Segment> segments;
    SEL next = FIRST;
};

Table& table() {
    static Table* t = new Table;  // never destroyed: threads may outlive main
    return *t;
}

SEL following(SEL s) { return s == LAST ? FIRST : static_cast<SEL>(s + STEP); }

}  // namespace

SEL allocate(size_t size) {
    if (size == 0 || size > MAX_SEGMENT) return 0;
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    constexpr size_t COUNT = (LAST - FIRST) / STEP + 1;
    if (t.segments.size() >= COUNT) return 0;
    SEL s = t.next;
    while (t.segments.count(s)) s = following(s);
    Segment seg;
    // operator new[] aligns for every fundamental type; () zero-fills.
    seg.bytes.reset(new BYTE[size]());
    seg.size = size;
    t.segments.emplace(s, std::move(seg));
    t.next = following(s);
    return s;
}

bool release(SEL sel) {
    Table& t = table();
    std::unique_ptr<BYTE[]> gone;  // freed outside the lock
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.segments.find(sel);
    if (it == t.segments.end()) return false;
    gone = std::move(it->second.bytes);
    t.segments.erase(it);
    return true;
}

BYTE* find(SEL sel, size_t* size) {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.segments.find(sel);
    if (it == t.segments.end()) {
        if (size) *size = 0;
        return nullptr;
    }
    if (size) *size = it->second.size;
    return it->second.bytes.get();
}

}  // namespace zel::segments

extern "C" PVOID APIENTRY ZelFarToFlat(FARPTR16 p) {
    zel::threads::checkpoint();
    if (p == 0) return nullptr;
    SEL sel = SELECTOROF16(p);
    USHORT off = OFFSETOF16(p);
    size_t size = 0;
    if (BYTE* base = zel::segments::find(sel, &size)) return off < size ? base + off : nullptr;
    // The information segments: the calling thread's copies, filled afresh
    // as ZelSelectorToPointer fills them.
    SEL global = 0, local = 0;
    if (DosGetInfoSeg(&global, &local) != NO_ERROR) return nullptr;
    if (sel == global && off < sizeof(GINFOSEG)) return static_cast<BYTE*>(ZelSelectorToPointer(sel)) + off;
    if (sel == local && off < sizeof(LINFOSEG)) return static_cast<BYTE*>(ZelSelectorToPointer(sel)) + off;
    return nullptr;
}
