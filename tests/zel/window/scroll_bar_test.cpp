// Scroll bars: their messages and clamping, what a press on each part tells
// the owner, held presses that repeat, the thumb dragged with the mouse
// captured, and WinSetCapture itself. The mouse is the display's
// (observe::postMouse, in screen coordinates), as a person gives it.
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

constexpr USHORT BAR_ID = 42;
constexpr SHORT PAGE = 10;

// What the owner was told: "V LINEDOWN 3" (the bar, the command, the
// position it carried).
std::vector<std::string> told;
// Whether the owner moves the bar as it is told, as a real owner does.
bool follow = true;
// Mouse messages the owner's window got itself.
int ownerPresses = 0;

std::string command(USHORT cmd) {
    switch (cmd) {
        case SB_LINEUP: return "LINEUP";
        case SB_LINEDOWN: return "LINEDOWN";
        case SB_PAGEUP: return "PAGEUP";
        case SB_PAGEDOWN: return "PAGEDOWN";
        case SB_SLIDERTRACK: return "SLIDERTRACK";
        case SB_SLIDERPOSITION: return "SLIDERPOSITION";
        case SB_ENDSCROLL: return "ENDSCROLL";
    }
    return std::to_string(cmd);
}

MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_VSCROLL:
        case WM_HSCROLL: {
            USHORT cmd = SHORT2FROMMP(mp2);
            SHORT pos = static_cast<SHORT>(SHORT1FROMMP(mp2));
            told.push_back(std::string(msg == WM_VSCROLL ? "V " : "H ") + command(cmd) + " " +
                           std::to_string(pos));
            if (!follow || SHORT1FROMMP(mp1) != BAR_ID) return nullptr;
            HWND bar = WinWindowFromID(hwnd, BAR_ID);
            SHORT now = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)));
            switch (cmd) {
                case SB_LINEUP: now -= 1; break;
                case SB_LINEDOWN: now += 1; break;
                case SB_PAGEUP: now -= PAGE; break;
                case SB_PAGEDOWN: now += PAGE; break;
                case SB_SLIDERTRACK:
                case SB_SLIDERPOSITION: now = pos; break;
            }
            WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(now), nullptr);
            return nullptr;
        }
        case WM_BUTTON1DOWN: ++ownerPresses; return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ScrollBar : public ::testing::Test {
protected:
    void SetUp() override {
        told.clear();
        follow = true;
        ownerPresses = 0;
        WinRegisterClass(hab, "BarOwner", OwnerProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "BarOwner", "Bars", 0, 0, 1, &client);
        WinSetWindowPos(frame, HWND_TOP, 100, 60, 300, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        bar = WinCreateWindow(client, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 200, 20, 16, 216, client, HWND_TOP,
                              BAR_ID, nullptr, nullptr);
        // 0 to 100, ten of 110 items shown: a track of 184, a thumb of 16
        WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 100));
        WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 110), nullptr);
        pump();
    }
    void TearDown() override {
        WinSetCapture(HWND_DESKTOP, 0);
        WinDestroyWindow(frame);
        pump();
    }

    static RECTL screenRect(HWND h) {
        for (const in::WindowView& v : in::snapshot())
            if (v.hwnd == h) return v.rc;
        return {};
    }
    // The screen point `u` pixels down the bar (from its top), in its middle.
    POINTL onBar(LONG u) const {
        RECTL r = screenRect(bar);
        return {(r.xLeft + r.xRight) / 2, r.yTop - 1 - u};
    }
    static void mouse(ULONG msg, POINTL p) {
        ASSERT_TRUE(in::postMouse(msg, p.x, p.y));
        pump();
    }
    void clickAt(LONG u) {
        mouse(WM_BUTTON1DOWN, onBar(u));
        mouse(WM_BUTTON1UP, onBar(u));
    }
    SHORT pos() const { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr))); }
    void setPos(SHORT p) const {
        WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(p), nullptr);
        pump();
    }
    // Pumps until the condition holds or five seconds pass.
    template <class Cond>
    static bool pumpUntil(Cond cond) {
        for (auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;) {
            pump();
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    static void pumpFor(int ms) {
        for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static size_t count(const std::string& what) { return std::count(told.begin(), told.end(), what); }
    std::vector<in::DrawOp> drawing() const {
        for (const in::WindowView& v : in::snapshot())
            if (v.hwnd == bar) return v.drawing;
        return {};
    }

    HWND frame = 0, client = 0, bar = 0;
};

TEST_F(ScrollBar, SetQueryAndClampTheRangeAndPosition) {
    struct Case {
        const char* what;
        ULONG msg;
        MPARAM mp1, mp2;
        SHORT pos, first, last;
    } cases[] = {
        {"set", SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(0, 10), 5, 0, 10},
        {"past the end", SBM_SETPOS, MPFROMSHORT(20), nullptr, 10, 0, 10},
        {"before the start", SBM_SETPOS, MPFROMSHORT(-3), nullptr, 0, 0, 10},
        {"a new range clamps the position", SBM_SETSCROLLBAR, MPFROMSHORT(50), MPFROM2SHORT(10, 40), 40, 10, 40},
        {"negative ends", SBM_SETSCROLLBAR, MPFROMSHORT(-2), MPFROM2SHORT(-5, 5), -2, -5, 5},
        {"an empty range holds its first", SBM_SETSCROLLBAR, MPFROMSHORT(7), MPFROM2SHORT(4, 4), 4, 4, 4},
        {"set in an empty range", SBM_SETPOS, MPFROMSHORT(9), nullptr, 4, 4, 4},
        {"an inverted range is empty", SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(9, 2), 9, 9, 2},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(WinSendMsg(bar, c.msg, c.mp1, c.mp2)) << c.what;
        EXPECT_EQ(pos(), c.pos) << c.what;
        MRESULT range = WinSendMsg(bar, SBM_QUERYRANGE, nullptr, nullptr);
        EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(range)), c.first) << c.what;
        EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMR(range)), c.last) << c.what;
    }
    // the creation data sets it all at once, the position clamped
    SBCDATA d{sizeof(SBCDATA), 0, 1, 30, 99, 5, 35};
    HWND made =
        WinCreateWindow(client, WC_SCROLLBAR, "", SBS_HORZ, 0, 0, 100, 16, client, HWND_TOP, 7, &d, nullptr);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(made, SBM_QUERYPOS, nullptr, nullptr)), 30);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(made, SBM_QUERYRANGE, nullptr, nullptr)), LONGFROMMR(MRFROM2SHORT(1, 30)));
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL), 16);
}

TEST_F(ScrollBar, APressOnEachPartTellsTheOwner) {
    // the bar at 50: the thumb from 100 to 116 down the bar (arrows of 16)
    setPos(50);
    struct Case {
        const char* what;
        LONG u;
        std::vector<std::string> told;
        SHORT after;
    } cases[] = {
        {"the up arrow", 3, {"V LINEUP 50", "V ENDSCROLL 49"}, 49},
        {"the down arrow", 212, {"V LINEDOWN 50", "V ENDSCROLL 51"}, 51},
        {"the track above the thumb", 40, {"V PAGEUP 50", "V ENDSCROLL 40"}, 40},
        {"the track below the thumb", 150, {"V PAGEDOWN 50", "V ENDSCROLL 60"}, 60},
        {"the thumb, not moved", 108, {"V SLIDERPOSITION 50", "V ENDSCROLL 50"}, 50},
    };
    for (const Case& c : cases) {
        setPos(50);
        told.clear();
        clickAt(c.u);
        EXPECT_EQ(told, c.told) << c.what;
        EXPECT_EQ(pos(), c.after) << c.what;
    }
    // an owner that does not follow leaves the bar where it was
    follow = false;
    setPos(50);
    clickAt(212);
    EXPECT_EQ(pos(), 50);
}

TEST_F(ScrollBar, AHorizontalBarTellsWithHScroll) {
    HWND h = WinCreateWindow(client, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 10, 10, 150, 16, client, HWND_TOP, 9,
                             nullptr, nullptr);
    WinSendMsg(h, SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(0, 10));
    pump();
    RECTL r = screenRect(h);
    auto at = [&](LONG x) { return POINTL{r.xLeft + x, (r.yBottom + r.yTop) / 2}; };
    for (LONG x : {3L, 146L, 20L}) {
        mouse(WM_BUTTON1DOWN, at(x));
        mouse(WM_BUTTON1UP, at(x));
    }
    EXPECT_EQ(told, (std::vector<std::string>{"H LINEUP 5", "H ENDSCROLL 5", "H LINEDOWN 5", "H ENDSCROLL 5",
                                              "H PAGEUP 5", "H ENDSCROLL 5"}));
    EXPECT_EQ(SB_LINELEFT, SB_LINEUP);
    EXPECT_EQ(SB_PAGERIGHT, SB_PAGEDOWN);
}

TEST_F(ScrollBar, AnEmptyRangeOrADisabledBarIgnoresPressesAndLooksDisabled) {
    auto inks = [&] {
        std::vector<LONG> out;
        for (const in::DrawOp& op : drawing()) out.push_back(op.color);
        return out;
    };
    auto has = [](const std::vector<LONG>& v, LONG c) { return std::find(v.begin(), v.end(), c) != v.end(); };
    std::vector<LONG> enabled = inks();
    EXPECT_TRUE(has(enabled, SYSCLR_WINDOWTEXT));  // black arrows
    EXPECT_FALSE(has(enabled, SYSCLR_DISABLEDTEXT));

    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 0));
    pump();
    std::vector<LONG> empty = inks();
    EXPECT_TRUE(has(empty, SYSCLR_DISABLEDTEXT));  // grey arrows
    EXPECT_FALSE(has(empty, SYSCLR_WINDOWTEXT));
    for (LONG u : {3L, 100L, 212L}) clickAt(u);
    EXPECT_TRUE(told.empty());

    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 100));
    WinEnableWindow(bar, FALSE);
    pump();
    EXPECT_TRUE(has(inks(), SYSCLR_DISABLEDTEXT));
    clickAt(212);
    EXPECT_TRUE(told.empty());
}

TEST_F(ScrollBar, TheThumbDragsWithTheMouseCapturedAndEndsWhereTheButtonComesUp) {
    // the thumb at the top (8 pixels down it); dragged down past the bar's
    // end and out of the frame, released there
    mouse(WM_BUTTON1DOWN, onBar(24));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), bar);
    POINTL p = onBar(24);
    std::vector<SHORT> tracked;
    for (LONG dy : {46L, 92L, 300L}) {
        mouse(WM_MOUSEMOVE, {p.x + 120, p.y - dy});  // beside the bar, then below the frame
        tracked.push_back(pos());
    }
    // the thumb follows the pointer: 46 pixels of 168 are 27 of 100
    EXPECT_EQ(tracked, (std::vector<SHORT>{27, 55, 100}));
    EXPECT_EQ(told.back(), "V SLIDERTRACK 100");
    EXPECT_EQ(count("V SLIDERTRACK 27"), 1u);
    told.clear();
    mouse(WM_BUTTON1UP, {p.x + 120, p.y - 300});
    EXPECT_EQ(told, (std::vector<std::string>{"V SLIDERPOSITION 100", "V ENDSCROLL 100"}));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    // the capture is gone: the next press goes to the window under it
    RECTL c = screenRect(client);
    mouse(WM_BUTTON1DOWN, {c.xLeft + 20, c.yTop - 20});
    mouse(WM_BUTTON1UP, {c.xLeft + 20, c.yTop - 20});
    EXPECT_EQ(ownerPresses, 1);
    EXPECT_EQ(told.size(), 2u);

    // dragged back up by an owner that does not follow: the thumb goes
    // back where the owner keeps it
    follow = false;
    told.clear();
    mouse(WM_BUTTON1DOWN, onBar(190));  // the thumb at the bottom, 6 pixels down it
    mouse(WM_MOUSEMOVE, onBar(120));
    mouse(WM_BUTTON1UP, onBar(120));
    EXPECT_EQ(told, (std::vector<std::string>{"V SLIDERTRACK 58", "V SLIDERPOSITION 58", "V ENDSCROLL 100"}));
    EXPECT_EQ(pos(), 100);
}

TEST_F(ScrollBar, AHeldPressRepeatsWhileThePointerStaysOnIt) {
    mouse(WM_BUTTON1DOWN, onBar(212));
    ASSERT_TRUE(pumpUntil([] { return count("V LINEDOWN 2") == 1; })) << told.size();
    // off the arrow it stops, back on it goes on
    mouse(WM_MOUSEMOVE, onBar(150));
    size_t before = told.size();
    pumpFor(300);
    EXPECT_EQ(told.size(), before);
    mouse(WM_MOUSEMOVE, onBar(212));
    ASSERT_TRUE(pumpUntil([&] { return told.size() >= before + 2; }));
    mouse(WM_BUTTON1UP, onBar(212));
    EXPECT_EQ(told.back().substr(0, 12), "V ENDSCROLL ");
    before = told.size();
    pumpFor(200);
    EXPECT_EQ(told.size(), before);  // released: no more

    // a held press on the track pages until the thumb reaches the pointer
    setPos(0);
    told.clear();
    mouse(WM_BUTTON1DOWN, onBar(150));
    ASSERT_TRUE(pumpUntil([&] { return pos() >= 80; }));
    pumpFor(300);
    // the thumb (16 long, 168 pixels of travel for 100) has come up to the
    // pointer
    EXPECT_EQ(pos(), 80);
    EXPECT_EQ(count("V PAGEDOWN 70"), 1u);
    EXPECT_EQ(count("V PAGEDOWN 80"), 0u);
    mouse(WM_BUTTON1UP, onBar(150));
}

TEST_F(ScrollBar, ACaptureTakesEveryMouseMessageUntilReleased) {
    // a plain window of the owner's class takes the capture; a press on the
    // bar goes to it, in its own coordinates
    HWND other =
        WinCreateWindow(client, "BarOwner", "", WS_VISIBLE, 10, 10, 50, 50, client, HWND_TOP, 3, nullptr, nullptr);
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, other));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), other);
    clickAt(212);
    EXPECT_EQ(ownerPresses, 1);
    EXPECT_TRUE(told.empty());
    // a button coming up does not end it; releasing does
    clickAt(212);
    EXPECT_EQ(ownerPresses, 2);
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, 0));
    clickAt(212);
    EXPECT_EQ(count("V LINEDOWN 0"), 1u);
    // a capture ends with its window
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, other));
    WinDestroyWindow(other);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    clickAt(212);
    EXPECT_EQ(count("V LINEDOWN 1"), 1u);
    EXPECT_FALSE(WinSetCapture(HWND_DESKTOP, other));  // no such window
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Env);
    return RUN_ALL_TESTS();
}
