// The window system's older generation (older.h): heaps in a segment of
// their own, and the session manager's entry table reached through
// DosLoadModule and DosGetProcAddr.
#include "control/segments.h"
#include "test_machine.h"
#include "window/internal.h"

#include <zel/older.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace zel::test {
namespace {

MachineLayout heapOf(int bytes) {
    MachineLayout l;
    l.version = 10;
    l.heap = bytes;
    return l;
}

BYTE* at(HHEAP hheap, NPBYTE np) { return static_cast<BYTE*>(ZelFarToFlat(MAKEFARPTR16(SELECTOROF16(hheap), np))); }

// ----- heaps -----

TEST(Heaps, AllocationsAreDistinctZeroFilledAndResolve) {
    TestMachine m;
    HHEAP heap = WinCreateHeap(0, 0, 0, 0, 0, 0);
    ASSERT_NE(heap, 0u);
    EXPECT_EQ(OFFSETOF16(heap), 0u);  // the header is at the start of the segment
    ASSERT_NE(ZelFarToFlat(heap), nullptr);

    const USHORT sizes[] = {1, 7, 8, 9, 100, 1000, 3};
    std::vector<std::pair<NPBYTE, USHORT>> blocks;
    for (USHORT cb : sizes) {
        SCOPED_TRACE(cb);
        NPBYTE np = WinAllocMem(heap, cb);
        ASSERT_NE(np, 0u);
        EXPECT_EQ(np % 8, 0u);
        BYTE* p = at(heap, np);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        for (USHORT i = 0; i < cb; ++i) ASSERT_EQ(p[i], 0) << i;
        std::memset(p, 0xA5, cb);  // each block is the program's own
        blocks.emplace_back(np, cb);
    }
    // No two overlap, and none covers the header.
    std::sort(blocks.begin(), blocks.end());
    EXPECT_GE(blocks.front().first, HEAP_HEADER16);
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_GE(blocks[i].first, blocks[i - 1].first + blocks[i - 1].second);
    for (auto [np, cb] : blocks) {
        BYTE* p = at(heap, np);
        for (USHORT i = 0; i < cb; ++i) ASSERT_EQ(p[i], 0xA5) << np << "+" << i;
    }
    EXPECT_EQ(WinDestroyHeap(heap), 0u);
}

TEST(Heaps, AFreedBlockIsReusedZeroFilled) {
    TestMachine m;
    HHEAP heap = WinCreateHeap(0, 0, 0, 0, 0, 0);
    ASSERT_NE(heap, 0u);
    NPBYTE a = WinAllocMem(heap, 40);
    NPBYTE b = WinAllocMem(heap, 40);
    NPBYTE c = WinAllocMem(heap, 40);
    ASSERT_TRUE(a && b && c);
    std::memset(at(heap, b), 0x5A, 40);
    EXPECT_EQ(WinFreeMem(heap, b, 40), 0u);
    NPBYTE again = WinAllocMem(heap, 36);  // rounds to the same 40 bytes
    EXPECT_EQ(again, b);
    for (int i = 0; i < 36; ++i) ASSERT_EQ(at(heap, again)[i], 0) << i;

    // Neighbours given back join: the three blocks hold one of 120 bytes.
    EXPECT_EQ(WinFreeMem(heap, a, 40), 0u);
    EXPECT_EQ(WinFreeMem(heap, again, 36), 0u);
    EXPECT_EQ(WinFreeMem(heap, c, 40), 0u);
    EXPECT_EQ(WinAllocMem(heap, 120), a);
    NPBYTE d = WinAllocMem(heap, 8);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(WinFreeMem(heap, d, 8), 0u);

    // What is no allocation of the heap is not freed, and says so.
    const struct {
        const char* what;
        HHEAP heap;
        NPBYTE np;
        USHORT cb;
    } wrong[] = {
        {"freed already", heap, d, 8},
        {"inside a block", heap, static_cast<NPBYTE>(a + 8), 8},
        {"the wrong size", heap, a, 40},
        {"no size", heap, a, 0},
        {"the header", heap, 0, 16},
        {"no heap", MAKEFARPTR16(0x1234, 0), a, 120},
        {"not the header's far pointer", MAKEFARPTR16(SELECTOROF16(heap), 16), a, 120},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(WinFreeMem(w.heap, w.np, w.cb), w.np);
    }
    EXPECT_EQ(WinFreeMem(heap, a, 120), 0u);  // still allocated until now
    EXPECT_EQ(WinDestroyHeap(heap), 0u);
}

TEST(Heaps, ExhaustionGivesZeroUntilSomethingIsFreed) {
    TestMachine m(heapOf(1024));
    HHEAP heap = WinCreateHeap(0, 0, 0, 0, 0, 0);
    ASSERT_NE(heap, 0u);
    std::vector<NPBYTE> blocks;
    for (int i = 0; i < 1000; ++i) {
        NPBYTE np = WinAllocMem(heap, 100);
        if (!np) break;
        blocks.push_back(np);
    }
    // (1024 - 16) / 104: nine blocks of 100 bytes (104 with the rounding).
    EXPECT_EQ(blocks.size(), 9u);
    EXPECT_EQ(WinAllocMem(heap, 100), 0u);
    EXPECT_NE(WinAllocMem(heap, 64), 0u);  // what is left still serves a smaller request
    EXPECT_EQ(WinAllocMem(heap, 64), 0u);
    EXPECT_EQ(WinFreeMem(heap, blocks[4], 100), 0u);
    EXPECT_EQ(WinAllocMem(heap, 100), blocks[4]);
    EXPECT_EQ(WinAllocMem(heap, 0), 0u);
    EXPECT_EQ(WinDestroyHeap(heap), 0u);
}

// The machine's heap setting: the size of a heap asked for with none, the
// largest one given; 0 makes every creation fail, 40 holds three small
// allocations.
TEST(Heaps, TheMachinesHeapSetting) {
    const struct {
        int setting;
        USHORT asked;
        bool created;
        int eightByteBlocks;  // allocations of 8 bytes that succeed
    } cases[] = {
        {65535, 0, true, (65535 - 16) / 8}, {65535, 1000, true, (1000 - 16) / 8},
        {40, 0, true, 3},                   {40, 40, true, 3},
        {40, 41, false, 0},                 {40, 24, true, 1},
        {0, 0, false, 0},                   {0, 100, false, 0},
        {15, 0, false, 0},                  {16, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + " asked " + std::to_string(c.asked));
        TestMachine m(heapOf(c.setting));
        HHEAP heap = WinCreateHeap(0, c.asked, 0, 0, 0, 0);
        EXPECT_EQ(heap != 0, c.created);
        if (!heap) continue;
        int n = 0;
        while (WinAllocMem(heap, 8) != 0) ++n;
        EXPECT_EQ(n, c.eightByteBlocks);
        EXPECT_EQ(WinDestroyHeap(heap), 0u);
    }
    // The setting is read when the heap is made: a change reaches the
    // running process.
    TestMachine m(heapOf(0));
    EXPECT_EQ(WinCreateHeap(0, 0, 0, 0, 0, 0), 0u);
    m.config().heap = 100;
    m.save();
    HHEAP heap = WinCreateHeap(0, 0, 0, 0, 0, 0);
    ASSERT_NE(heap, 0u);
    EXPECT_EQ(WinDestroyHeap(heap), 0u);
}

TEST(Heaps, EachHeapIsASegmentOfItsOwnUntilDestroyed) {
    TestMachine m;
    HHEAP one = WinCreateHeap(0, 200, 0, 0, 0, 0);
    HHEAP two = WinCreateHeap(0, 200, 0, 0, 0, 0);
    ASSERT_TRUE(one && two);
    EXPECT_NE(SELECTOROF16(one), SELECTOROF16(two));
    size_t size = 0;
    ASSERT_NE(segments::find(SELECTOROF16(one), &size), nullptr);
    EXPECT_EQ(size, 200u);
    NPBYTE a = WinAllocMem(one, 8);
    NPBYTE b = WinAllocMem(two, 8);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a, b);  // the same offset, in two segments
    EXPECT_NE(at(one, a), at(two, b));
    // An allocation belongs to its own heap only.
    EXPECT_EQ(WinFreeMem(two, WinAllocMem(one, 8), 8), a + 8);
    // The last byte of the segment resolves, one past it does not.
    EXPECT_NE(ZelFarToFlat(MAKEFARPTR16(SELECTOROF16(one), 199)), nullptr);
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(SELECTOROF16(one), 200)), nullptr);

    EXPECT_EQ(WinDestroyHeap(one), 0u);
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(SELECTOROF16(one), a)), nullptr);
    EXPECT_EQ(WinDestroyHeap(one), one);  // gone already
    EXPECT_EQ(WinAllocMem(one, 8), 0u);
    EXPECT_EQ(WinFreeMem(one, a, 8), a);
    EXPECT_EQ(WinDestroyHeap(MAKEFARPTR16(SELECTOROF16(two), 8)), MAKEFARPTR16(SELECTOROF16(two), 8));
    EXPECT_EQ(WinDestroyHeap(0), 0u);  // 0 names no heap, and comes back as it went in
    EXPECT_NE(at(two, b), nullptr);
    EXPECT_EQ(WinDestroyHeap(two), 0u);
}

TEST(Heaps, ThreadsAllocateFromOneHeapAtOnce) {
    TestMachine m;
    HHEAP heap = WinCreateHeap(0, 0, 0, 0, 0, 0);
    ASSERT_NE(heap, 0u);
    constexpr int THREADS = 4, ROUNDS = 300;
    std::vector<std::vector<NPBYTE>> got(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < ROUNDS; ++i) {
                NPBYTE np = WinAllocMem(heap, 16);
                if (!np) continue;
                if (i % 3 == 0) {
                    WinFreeMem(heap, np, 16);
                } else {
                    got[t].push_back(np);
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    std::set<NPBYTE> all;
    size_t count = 0;
    for (const auto& g : got) {
        count += g.size();
        all.insert(g.begin(), g.end());
    }
    EXPECT_EQ(count, size_t{THREADS} * (ROUNDS - ROUNDS / 3));
    EXPECT_EQ(all.size(), count);  // nobody was given a block another thread holds
    EXPECT_EQ(WinDestroyHeap(heap), 0u);
}

// ----- DosLoadModule, DosGetProcAddr: the session manager -----

TEST(Modules, TheSessionManagersSwitchEntryByOrdinal) {
    HMODULE16 sm = 0;
    CHAR fail[32] = "untouched";
    ASSERT_EQ(DosLoadModule(fail, sizeof fail, ZELSM_MODULE, &sm), NO_ERROR);
    EXPECT_NE(sm, 0u);
    EXPECT_STREQ(fail, "untouched");
    HMODULE16 again = 0;
    ASSERT_EQ(DosLoadModule(fail, sizeof fail, "zelsm", &again), NO_ERROR);  // names are not case-sensitive
    EXPECT_EQ(again, sm);

    PFN byNumber = nullptr, byText = nullptr;
    ASSERT_EQ(DosGetProcAddr(sm, ORDINAL16(ZELSM_ORDINAL_ADDSWITCHENTRY), &byNumber), NO_ERROR);
    ASSERT_EQ(DosGetProcAddr(sm, "#9", &byText), NO_ERROR);
    ASSERT_NE(byNumber, nullptr);
    EXPECT_EQ(byNumber, byText);

    auto add = reinterpret_cast<PFNADDSWITCHENTRY16>(byNumber);
    SWCNTRL16 sw;
    std::memset(&sw, 0, sizeof sw);
    sw.hwnd = 0x12345;
    sw.hwndIcon = 0x777;
    sw.idProcess = 42;
    sw.idSession = 3;
    sw.uchVisibility = 1;
    sw.fbJump = 1;
    std::strcpy(sw.szSwtitle, "Toolkit Installation");
    HSWITCH h = add(&sw);
    ASSERT_NE(h, 0u);
    {
        win::Lock lk(win::windowSystem().mutex);
        auto it = win::windowSystem().switchList.find(h);
        ASSERT_NE(it, win::windowSystem().switchList.end());
        const SWCNTRL& e = it->second;
        EXPECT_EQ(e.hwnd, 0x12345u);
        EXPECT_EQ(e.hwndIcon, 0x777u);
        EXPECT_EQ(e.idProcess, 42u);
        EXPECT_EQ(e.idSession, 3u);
        EXPECT_EQ(e.uchVisibility, 1u);
        EXPECT_EQ(e.fbJump, 1u);
        EXPECT_STREQ(e.szSwtitle, "Toolkit Installation");
    }
    // As WinAddSwitchEntry: a new entry each time, removed by its handle.
    SWCNTRL newer{};
    HSWITCH h2 = WinAddSwitchEntry(&newer);
    EXPECT_NE(h2, h);
    EXPECT_EQ(add(nullptr), 0u);
    EXPECT_EQ(WinAddSwitchEntry(nullptr), 0u);
    EXPECT_TRUE(WinRemoveSwitchEntry(h));
    EXPECT_FALSE(WinRemoveSwitchEntry(h));
    EXPECT_TRUE(WinRemoveSwitchEntry(h2));

    // A title that fills its whole field is cut to MAXNAMEL characters.
    std::memset(sw.szSwtitle, 'T', sizeof sw.szSwtitle);
    HSWITCH h3 = add(&sw);
    ASSERT_NE(h3, 0u);
    {
        win::Lock lk(win::windowSystem().mutex);
        EXPECT_EQ(std::strlen(win::windowSystem().switchList[h3].szSwtitle), size_t{MAXNAMEL});
    }
    EXPECT_TRUE(WinRemoveSwitchEntry(h3));
}

TEST(Modules, OtherOrdinalsNamesAndModules) {
    HMODULE16 sm = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, ZELSM_MODULE, &sm), NO_ERROR);
    const struct {
        const char* what;
        PCSZ proc;
    } missing[] = {
        {"ordinal 0", ORDINAL16(0)},
        {"ordinal 1", ORDINAL16(1)},
        {"ordinal 8", ORDINAL16(8)},
        {"ordinal 10", ORDINAL16(10)},
        {"ordinal 65535", ORDINAL16(0xFFFF)},
        {"#8", "#8"},
        {"#", "#"},
        {"#9x", "#9x"},
        {"#65545 (past 16 bits)", "#65545"},
        {"#000009 (more than five digits)", "#000009"},
        {"a name", "WINADDSWITCHENTRY"},
        {"an empty name", ""},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.what);
        PFN pfn = nullptr;
        EXPECT_EQ(DosGetProcAddr(sm, c.proc, &pfn), ERROR_PROC_NOT_FOUND);
        EXPECT_EQ(pfn, nullptr);
    }
    PFN pfn = nullptr;
    EXPECT_EQ(DosGetProcAddr(sm, "#00009", &pfn), NO_ERROR);  // five digits are still an ordinal
    EXPECT_EQ(DosGetProcAddr(sm, ORDINAL16(9), nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosGetProcAddr(0, ORDINAL16(9), &pfn), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosGetProcAddr(static_cast<HMODULE16>(sm + 1), ORDINAL16(9), &pfn), ERROR_INVALID_HANDLE);

    // An unknown module: its name in the fail buffer, cut to fit.
    HMODULE16 h = 0x5555;
    CHAR fail[32];
    std::memset(fail, 'x', sizeof fail);
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, "NOSUCHMOD", &h), ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(fail, "NOSUCHMOD");
    EXPECT_EQ(h, 0x5555u);
    CHAR small[4];
    EXPECT_EQ(DosLoadModule(small, sizeof small, "NOSUCHMOD", &h), ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(small, "NOS");
    EXPECT_EQ(DosLoadModule(nullptr, 0, "ZELSM.DLL", &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosLoadModule(nullptr, 0, "ZELS", &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, nullptr, &h), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, ZELSM_MODULE, nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace zel::test
