// A program's own drawing (zel/paint.h) as the screen sees it in the
// window's view, and window timers.
#include "support.h"
#include "window/observe.h"

#include <zel/paint.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace wintest;
namespace in = zel::win::observe;

namespace {

using Clock = std::chrono::steady_clock;

int paints = 0;
int timers = 0;

// Paints a line of text, then a stroke of two lines in dark blue.
MRESULT EXPENTRY PaintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT: {
            ++paints;
            RECTL r;
            HPS hps = WinBeginPaint(hwnd, 0, &r);
            // This fill does not show up among the kept operations: after a paint the tests count
            // three, the text and the two lines.
            WinFillRect(hps, &r, CLR_WHITE);
            WinDrawText(hps, 5, "Hello, world", &r, CLR_BLACK, CLR_WHITE, DT_CENTER | DT_VCENTER);
            GpiSetColor(hps, CLR_DARKBLUE);
            POINTL a{1, 2}, b{30, 40}, c{50, 2};
            // A line starts at the current position and leaves it at its end, so the stroke runs
            // (1,2) to (30,40) to (50,2).
            GpiMove(hps, &a);
            GpiLine(hps, &b);
            GpiLine(hps, &c);
            WinEndPaint(hps);
            return nullptr;
        }
        // Id 7 adds 1 and another id adds 100, so a total of 3 can only mean three messages for id
        // 7.
        case WM_TIMER: timers += SHORT1FROMMP(mp1) == 7 ? 1 : 100; return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Gives a test its own frame, whose client has painted before the test body runs. The three
// operations of that paint are the base for the later counts.
class Paint : public ::testing::Test {
protected:
    void SetUp() override {
        // These counters are global and outlive a fixture, so they go back to zero before the
        // creation that leads to the first paint.
        paints = timers = 0;
        WinRegisterClass(hab, "Painter", PaintProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SHELLPOSITION;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "Painter", "Paint", 0, 0, 1, &client);
        pump();
    }
    void TearDown() override {
        WinDestroyWindow(frame);
        pump();
    }
    // Takes a new snapshot on each call, so a list returned earlier does not change with later
    // drawing. Empty when the client is not in the snapshot.
    std::vector<in::DrawOp> drawing() {
        for (const in::WindowView& v : in::snapshot())
            if (v.hwnd == client) return v.drawing;
        return {};
    }
    HWND frame = 0, client = 0;
};

TEST_F(Paint, APaintsDrawingIsKeptAndTheNextPaintReplacesIt) {
    ASSERT_GE(paints, 1);
    std::vector<in::DrawOp> ops = drawing();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, in::DrawOp::Text);
    EXPECT_EQ(ops[0].text, "Hello");  // cchText characters
    EXPECT_EQ(ops[0].color, CLR_BLACK);
    EXPECT_EQ(ops[0].flags, static_cast<ULONG>(DT_CENTER | DT_VCENTER));
    EXPECT_EQ(ops[1].kind, in::DrawOp::Line);
    EXPECT_EQ((std::vector<LONG>{ops[1].from.x, ops[1].from.y, ops[1].to.x, ops[1].to.y}),
              (std::vector<LONG>{1, 2, 30, 40}));
    EXPECT_EQ(ops[1].color, CLR_DARKBLUE);
    // the second line starts where the first ended
    EXPECT_EQ((std::vector<LONG>{ops[2].from.x, ops[2].from.y, ops[2].to.x, ops[2].to.y}),
              (std::vector<LONG>{30, 40, 50, 2}));

    int before = paints;
    WinInvalidateRect(client, nullptr, FALSE);
    pump();
    EXPECT_EQ(paints, before + 1);
    EXPECT_EQ(drawing().size(), 3u);  // drawn anew, not added to
}

TEST_F(Paint, DrawingNeedsALivePresentationSpace) {
    HPS hps = WinGetPS(client);
    POINTL p{3, 3};
    EXPECT_TRUE(GpiMove(hps, &p));
    EXPECT_EQ(GpiLine(hps, &p), 1);
    EXPECT_EQ(drawing().size(), 4u);  // added to the last paint's
    WinReleasePS(hps);
    RECTL r{0, 0, 10, 10};
    // hps now names a released space. The three calls report that by 0 or FALSE, and the list
    // stays at four.
    EXPECT_EQ(WinDrawText(hps, -1, "gone", &r, CLR_BLACK, CLR_WHITE, 0), 0);
    EXPECT_FALSE(GpiSetColor(hps, CLR_RED));
    EXPECT_EQ(GpiLine(hps, &p), 0);
    EXPECT_EQ(drawing().size(), 4u);
}

TEST_F(Paint, ATextWithEraseFillsItsBoxFirst) {
    HPS hps = WinGetPS(client);
    RECTL r{2, 3, 40, 20};
    // The length -1 stands for a null-terminated text. The result 3 counts the characters of
    // "two", as drawing stops at the newline. The erase adds a fill ahead of the text: 3 + 2 = 5
    // operations.
    EXPECT_EQ(WinDrawText(hps, -1, "two\nlines", &r, CLR_RED, CLR_YELLOW, DT_ERASERECT), 3);
    WinReleasePS(hps);
    std::vector<in::DrawOp> ops = drawing();
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[3].kind, in::DrawOp::Fill);
    EXPECT_EQ(ops[3].color, CLR_YELLOW);
    EXPECT_EQ(ops[4].text, "two");  // one line
}

TEST_F(Paint, BoxesAndPicturesAreDrawnWhereTheyAreAsked) {
    HPS hps = WinGetPS(client);
    // The second corner lies below and left of the first, so the box must order them: x 10 and 4
    // give 4 to 11, y 20 and 8 give 8 to 21, right and top being one past the last pixel.
    POINTL from{10, 20}, to{4, 8};
    GpiSetColor(hps, CLR_RED);
    GpiMove(hps, &from);
    EXPECT_EQ(GpiBox(hps, DRO_OUTLINEFILL, &to, 0, 0), 1);
    const ULONG pixels[] = {0xFF000000u, 0u, 0u, 0xFFFFFFFFu};
    RECTL at{0, 0, 8, 8};
    EXPECT_TRUE(GpiDrawPixels(hps, &at, 2, 2, pixels));
    // xLeft equals xRight, so there is no area to draw into. Neither this call nor the one with
    // width 0 may add an operation to the nine counted below.
    RECTL empty{5, 5, 5, 9};
    EXPECT_FALSE(GpiDrawPixels(hps, &empty, 2, 2, pixels));
    EXPECT_FALSE(GpiDrawPixels(hps, &at, 0, 2, pixels));
    WinReleasePS(hps);
    std::vector<in::DrawOp> ops = drawing();
    ASSERT_EQ(ops.size(), 3u + 1 + 4 + 1);  // the paint's, the fill, four edges, the picture
    const in::DrawOp& fill = ops[3];
    EXPECT_EQ(fill.kind, in::DrawOp::Fill);
    EXPECT_EQ((std::vector<LONG>{fill.rc.xLeft, fill.rc.yBottom, fill.rc.xRight, fill.rc.yTop}),
              (std::vector<LONG>{4, 8, 11, 21}));  // both corners inside
    EXPECT_EQ(fill.color, CLR_RED);
    EXPECT_EQ(ops[4].kind, in::DrawOp::Line);
    const in::DrawOp& picture = ops[8];
    EXPECT_EQ(picture.kind, in::DrawOp::Pixels);
    EXPECT_EQ(picture.cx, 2);
    EXPECT_EQ(picture.pixels, std::vector<uint32_t>(pixels, pixels + 4));
}

TEST_F(Paint, TheAnchorBlockIsThatOfTheWindowsThread) {
    EXPECT_EQ(WinQueryAnchorBlock(client), hab);
    EXPECT_EQ(WinQueryAnchorBlock(0x7777), 0u);
}

TEST_F(Paint, ATimerPostsUntilItIsStopped) {
    EXPECT_EQ(WinStartTimer(hab, client, 0, 10), 0u);  // no id
    EXPECT_EQ(WinStartTimer(hab, 0x7777, 7, 10), 0u);  // no window
    ASSERT_EQ(WinStartTimer(hab, client, 7, 10), 7u);
    auto until = Clock::now() + std::chrono::seconds(5);
    // The time limit is checked between messages, while WinGetMsg itself waits for one. Leaving at
    // the third timer message is what makes the exact count below hold.
    while (timers < 3 && Clock::now() < until) {
        QMSG q;
        if (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    }
    EXPECT_EQ(timers, 3);  // every one for id 7
    EXPECT_TRUE(WinStopTimer(hab, client, 7));
    EXPECT_FALSE(WinStopTimer(hab, client, 7));
    // Six intervals of 10 ms. Messages posted before the stop may still be queued, so they are
    // handled before the count is taken; the second wait then shows whether new ones arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    pump();  // what was posted before the stop
    int seen = timers;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    pump();
    EXPECT_EQ(timers, seen);
}

TEST_F(Paint, AShellPlacedVisibleFrameIsActive) { EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame); }

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Env);
    // The environment has to be registered before this call; googletest deletes it afterwards.
    return RUN_ALL_TESTS();
}
