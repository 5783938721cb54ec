// Heaps of the window system's older generation (older.h): WinCreateHeap,
// WinDestroyHeap, WinAllocMem, WinFreeMem.
//
// A heap is a segment of its own (control/segments.h) of the heap's size:
// its first HEADER bytes are the heap's header, at the offset HHEAP points
// to; allocations are offsets after it, rounded up to 8 bytes so that every
// allocation is 8-byte aligned. Which parts are free is kept beside the
// segment, not inside it, so a program that writes past an allocation
// spoils its own data but not the heap. Blocks are taken first fit and
// joined with their free neighbours when given back. One lock serves every
// heap of the process.
//
// The machine's [system] heap (machine.h) is the size of a heap asked for
// with cbHeap 0 and the largest one WinCreateHeap gives.
#include "control/machine.h"
#include "control/segments.h"
#include "control/threads.h"

#include <zel/older.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

namespace {

constexpr uint32_t HEADER = HEAP_HEADER16;
constexpr uint32_t GRAIN = 8;

// The header at the start of the segment: what a look at the heap shows. The
// table below is what counts.
#pragma pack(push, 1)
struct HeapHeader {
    CHAR signature[4];  // "ZHP1"
    USHORT cbHeap;      // the segment's size
    USHORT cbFree;      // bytes not allocated
    USHORT cBlocks;     // allocations
    BYTE reserved[6];
};
#pragma pack(pop)
static_assert(sizeof(HeapHeader) == HEADER, "the heap header is 16 bytes");

struct Heap {
    BYTE* base = nullptr;
    uint32_t size = 0;
    std::map<uint32_t, uint32_t> free;  // offset -> bytes
    std::map<uint32_t, uint32_t> used;  // offset -> bytes (rounded)
    uint32_t freeBytes = 0;
};

struct Heaps {
    std::mutex lock;
    std::map<SEL, Heap> heaps;
};

Heaps& heaps() {
    static Heaps* h = new Heaps;  // never destroyed: threads may outlive main
    return *h;
}

uint32_t rounded(uint32_t cb) { return (cb + GRAIN - 1) / GRAIN * GRAIN; }

// The heap hheap names (lock held); null when none.
Heap* heapOf(Heaps& hs, HHEAP hheap) {
    if (OFFSETOF16(hheap) != 0) return nullptr;
    auto it = hs.heaps.find(SELECTOROF16(hheap));
    return it == hs.heaps.end() ? nullptr : &it->second;
}

void writeHeader(const Heap& h) {
    HeapHeader hd;
    std::memset(&hd, 0, sizeof hd);
    std::memcpy(hd.signature, "ZHP1", 4);
    hd.cbHeap = static_cast<USHORT>(h.size);
    hd.cbFree = static_cast<USHORT>(h.freeBytes);
    hd.cBlocks = static_cast<USHORT>(h.used.size());
    std::memcpy(h.base, &hd, sizeof hd);
}

}  // namespace

using zel::threads::checkpoint;

extern "C" HHEAP APIENTRY WinCreateHeap(USHORT /*selHeapBase*/, USHORT cbHeap, USHORT /*cbGrow*/,
                                        USHORT /*cbMinDed*/, USHORT /*cbMaxDed*/, USHORT /*fsOptions*/) {
    checkpoint();
    int limit = zel::currentMachine().heap;
    uint32_t size = cbHeap ? cbHeap : static_cast<uint32_t>(limit < 0 ? 0 : limit);
    if (size > static_cast<uint32_t>(limit) || size < HEADER) return 0;
    SEL sel = zel::segments::allocate(size);
    if (!sel) return 0;
    Heap h;
    h.base = zel::segments::find(sel);
    h.size = size;
    uint32_t room = (size - HEADER) / GRAIN * GRAIN;
    if (room) h.free[HEADER] = room;
    h.freeBytes = room;
    writeHeader(h);
    Heaps& hs = heaps();
    std::lock_guard<std::mutex> g(hs.lock);
    hs.heaps[sel] = std::move(h);
    return MAKEFARPTR16(sel, 0);
}

extern "C" HHEAP APIENTRY WinDestroyHeap(HHEAP hheap) {
    checkpoint();
    Heaps& hs = heaps();
    std::lock_guard<std::mutex> g(hs.lock);
    if (!heapOf(hs, hheap)) return hheap;
    SEL sel = SELECTOROF16(hheap);
    hs.heaps.erase(sel);
    zel::segments::release(sel);
    return 0;
}

extern "C" NPBYTE APIENTRY WinAllocMem(HHEAP hheap, USHORT cb) {
    checkpoint();
    if (cb == 0) return 0;
    Heaps& hs = heaps();
    std::lock_guard<std::mutex> g(hs.lock);
    Heap* h = heapOf(hs, hheap);
    if (!h) return 0;
    uint32_t need = rounded(cb);
    for (auto it = h->free.begin(); it != h->free.end(); ++it) {
        if (it->second < need) continue;
        uint32_t at = it->first, left = it->second - need;
        h->free.erase(it);
        if (left) h->free[at + need] = left;
        h->used[at] = need;
        h->freeBytes -= need;
        std::memset(h->base + at, 0, need);
        writeHeader(*h);
        return static_cast<NPBYTE>(at);
    }
    return 0;
}

// npMem must be an allocation of the heap, and cb its size (as WinAllocMem
// was asked for it, or anything that rounds to the same number of bytes).
extern "C" NPBYTE APIENTRY WinFreeMem(HHEAP hheap, NPBYTE npMem, USHORT cb) {
    checkpoint();
    Heaps& hs = heaps();
    std::lock_guard<std::mutex> g(hs.lock);
    Heap* h = heapOf(hs, hheap);
    if (!h) return npMem;
    auto it = h->used.find(npMem);
    if (it == h->used.end() || cb == 0 || rounded(cb) != it->second) return npMem;
    uint32_t at = it->first, bytes = it->second;
    h->used.erase(it);
    h->freeBytes += bytes;
    // Joined with the free block after it and the one before it.
    auto next = h->free.find(at + bytes);
    if (next != h->free.end()) {
        bytes += next->second;
        h->free.erase(next);
    }
    auto after = h->free.lower_bound(at);
    if (after != h->free.begin()) {
        auto before = std::prev(after);
        if (before->first + before->second == at) {
            before->second += bytes;
            writeHeader(*h);
            return 0;
        }
    }
    h->free[at] = bytes;
    writeHeader(*h);
    return 0;
}
