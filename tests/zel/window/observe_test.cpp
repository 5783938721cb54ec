// The screen's view of the window system: the tree in painting order with
// each window's state, the change count and its listener, and input posted
// by screen position and to the focus.
#include "support.h"
#include "window/observe.h"

#include <algorithm>
#include <functional>

using namespace wintest;
namespace in = zel::win::observe;

namespace {

// The last field ties the tables together: File opens menu 101, the second entry of menus, while
// entry 3 carries the id the fixture gives its frame, which is how FCF_MENU finds the bar.
const RESMENUITEM bar[] = {{"~File", 100, MIS_TEXT | MIS_SUBMENU, 0, 101}};
const RESMENUITEM pull[] = {{"~Open\tF2", 110, MIS_TEXT, MIA_DISABLED, 0}, {"E~xit", 120, MIS_TEXT, 0, 0}};
const RESMENU menus[] = {{3, 1, bar}, {101, 2, pull}};
const RESOURCES res = {0, nullptr, 2, menus, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr};

int heard = 0;
void Listen(void* ctx) { ++*static_cast<int*>(ctx); }

// Each test starts from a shown, active frame whose client holds a check box and a default push
// button, with the queue already pumped, so later input comes from the test's own actions.
class Observe : public ::testing::Test {
protected:
    void SetUp() override {
        log.clear();
        WinRegisterResources(0, &res);
        WinRegisterClass(hab, "Rec", RecProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_DLGBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Rec", "Seen", 0, 0, 3, &client);
        // The frame is made hidden and gets its place before it shows. Left 100 and bottom 50 with
        // 300 by 200 give the rectangle 100, 50, 400, 250 that the snapshot test expects.
        WinSetWindowPos(frame, HWND_TOP, 100, 50, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        box = WinCreateWindow(client, WC_BUTTON, "Box", WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 80, 20, client,
                              HWND_TOP, 1, nullptr, nullptr);
        ok = WinCreateWindow(client, WC_BUTTON, "OK", WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT, 10, 40, 80, 20,
                             client, HWND_TOP, 2, nullptr, nullptr);
        pump();
    }
    void TearDown() override {
        // The listener goes first, so destroying the frame cannot call it and the next test begins
        // with none.
        in::setChangeListener(nullptr, nullptr);
        WinDestroyWindow(frame);
        pump();
    }
    // Gives a pointer into the vector passed in, or null when the window is not in it. The pointer
    // lasts only until that vector is assigned again, so windows are looked up anew after each new
    // snapshot.
    static const in::WindowView* view(const std::vector<in::WindowView>& all, HWND h) {
        auto it = std::find_if(all.begin(), all.end(), [&](const in::WindowView& v) { return v.hwnd == h; });
        return it == all.end() ? nullptr : &*it;
    }
    HWND frame = 0, client = 0, box = 0, ok = 0;
};

TEST_F(Observe, SnapshotIsInPaintingOrderWithEachWindowsState) {
    HWND hidden = WinCreateWindow(client, WC_STATIC, "later", SS_TEXT, 0, 0, 5, 5, client, HWND_BOTTOM, 3, nullptr,
                                  nullptr);
    HWND object = WinCreateWindow(HWND_OBJECT, "Rec", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 4, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, box);
    std::vector<in::WindowView> all = in::snapshot();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].cls, in::Class::Desktop);
    EXPECT_EQ(view(all, object), nullptr);  // object windows are not on the screen
    auto pos = [&](HWND h) { return view(all, h) - all.data(); };
    // parents before children; siblings bottom first (ok was created on top of box)
    EXPECT_LT(pos(frame), pos(client));
    EXPECT_LT(pos(client), pos(box));
    EXPECT_LT(pos(hidden), pos(box));
    EXPECT_LT(pos(box), pos(ok));
    const in::WindowView* f = view(all, frame);
    EXPECT_EQ(f->top, in::Top::Frame);
    EXPECT_EQ(f->text, "Seen");
    EXPECT_TRUE(f->active);
    EXPECT_EQ((std::vector<LONG>{f->rc.xLeft, f->rc.yBottom, f->rc.xRight, f->rc.yTop}),
              (std::vector<LONG>{100, 50, 400, 250}));
    const in::WindowView* c = view(all, client);
    const in::WindowView* b = view(all, box);
    EXPECT_EQ(b->rc.xLeft, c->rc.xLeft + 10);  // on the screen, not in its parent
    EXPECT_EQ(b->rc.yBottom, c->rc.yBottom + 10);
    EXPECT_EQ(b->depth, c->depth + 1);
    EXPECT_TRUE(b->focus);
    EXPECT_TRUE(b->visible);
    EXPECT_FALSE(view(all, hidden)->visible);
    EXPECT_TRUE(view(all, ok)->isDefault);
    EXPECT_FALSE(b->isDefault);
    WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    WinEnableWindow(ok, FALSE);
    // A snapshot does not follow later changes, so the check mark and the disabled state need a
    // new one. Assigning it invalidates f, c and b, which point into the old elements; none of
    // them is used below.
    all = in::snapshot();
    EXPECT_EQ(view(all, box)->checked, 1);
    EXPECT_FALSE(view(all, ok)->enabled);
    // the menu bar with its items; the pull-down is hidden until opened
    const in::WindowView* m = view(all, WinWindowFromID(frame, FID_MENU));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->menuItems.size(), 1u);
    EXPECT_EQ(m->menuItems[0].text, "~File");
    EXPECT_TRUE(m->menuItems[0].hasSubmenu);
    MENUITEM mi;
    // The pull-down is a window of its own, reached here through the handle in its bar item. FALSE
    // keeps the search to the bar itself, where item 100 sits.
    WinSendMsg(WinWindowFromID(frame, FID_MENU), MM_QUERYITEM, MPFROM2SHORT(100, FALSE), MPFROMP(&mi));
    const in::WindowView* p = view(all, mi.hwndSubMenu);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->visible);
    EXPECT_EQ(p->menuItems[0].attr & MIA_DISABLED, MIA_DISABLED);
    EXPECT_EQ(p->menuItems[1].text, "E~xit");
    WinDestroyWindow(object);
}

TEST_F(Observe, ChangesAreCountedAndHeard) {
    heard = 0;
    in::setChangeListener(Listen, &heard);
    // The cases share one set of windows and run in order, so each must still find something to
    // change: box starts unchecked, ok starts visible, and box takes the focus before the last
    // case disables it.
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"text", [&] { WinSetWindowText(box, "Other"); }},
        {"check", [&] { WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), nullptr); }},
        {"hide", [&] { WinShowWindow(ok, FALSE); }},
        {"move", [&] { WinSetWindowPos(box, 0, 20, 20, 0, 0, SWP_MOVE); }},
        {"focus", [&] { WinSetFocus(HWND_DESKTOP, box); }},
        {"invalidate", [&] { WinInvalidateRect(client, nullptr, FALSE); }},
        {"enable", [&] { WinEnableWindow(box, FALSE); }},
    };
    for (const Case& c : cases) {
        uint64_t before = in::generation();
        int h = heard;
        c.change();
        EXPECT_GT(in::generation(), before) << c.what;
        // Nothing is pumped between the change and this check, so the listener has to be called
        // during the change itself.
        EXPECT_GT(heard, h) << c.what;
        EXPECT_EQ(in::waitForChange(before, 0), in::generation()) << c.what;
    }
    // what shows nothing counts nothing
    uint64_t before = in::generation();
    WinSetWindowULong(client, QWL_USER, 5);
    WinQueryWindowULong(box, QWL_STYLE);
    EXPECT_EQ(in::generation(), before);
}

TEST_F(Observe, InputByScreenPositionAndToTheFocus) {
    std::vector<in::WindowView> all = in::snapshot();
    const in::WindowView* b = view(all, box);
    LONG x = (b->rc.xLeft + b->rc.xRight) / 2, y = (b->rc.yBottom + b->rc.yTop) / 2;
    EXPECT_TRUE(in::postMouse(WM_BUTTON1DOWN, x, y));
    EXPECT_TRUE(in::postMouse(WM_BUTTON1UP, x, y));
    pump();
    EXPECT_EQ(log, (std::vector<std::string>{"WM_CONTROL 1 1"}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), box);
    // pressed on the box and released off it: the box keeps the pointer, and is not pushed
    log.clear();
    EXPECT_TRUE(in::postMouse(WM_BUTTON1DOWN, x, y));
    // The box is 80 wide, so 200 to the right of its middle is 160 past its right edge.
    EXPECT_TRUE(in::postMouse(WM_BUTTON1UP, x + 200, y));
    pump();
    EXPECT_TRUE(log.empty());
    all = in::snapshot();
    EXPECT_FALSE(view(all, box)->pressed);
    // Still 1 from the first click; a second push would have toggled it to 0.
    EXPECT_EQ(view(all, box)->checked, 1);
    // a key the check box does not use reaches its owner
    EXPECT_TRUE(in::postKey(KC_VIRTUALKEY, 0, VK_F6));
    pump();
    EXPECT_EQ(log.back(), "WM_CHAR " + std::to_string(VK_F6));
}

// Paints the update rectangle in one colour, which the snapshot later reports as the window's
// fill. WinBeginPaint also validates the region; without it WM_PAINT would keep coming.
MRESULT EXPENTRY PaintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS ps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(ps, &r, SYSCLR_DIALOGBACKGROUND);
        WinEndPaint(ps);
        return nullptr;
    }
    return RecProc(hwnd, msg, mp1, mp2);
}

TEST_F(Observe, TitleBarDragMovesTheFrameBySystemCommandsItChangesSize) {
    SWP before;
    WinQueryWindowPos(frame, &before);
    std::vector<in::WindowView> all = in::snapshot();
    const in::WindowView* t = view(all, WinWindowFromID(frame, FID_TITLEBAR));
    LONG x = (t->rc.xLeft + t->rc.xRight) / 2, y = (t->rc.yBottom + t->rc.yTop) / 2;
    in::postMouse(WM_BUTTON1DOWN, x, y);
    in::postMouse(WM_MOUSEMOVE, x - 30, y + 10);
    // Moves count from the press point, not from each other: the frame goes from 100, 50 to 50,
    // 70. Adding up both offsets would put it at 20, 80.
    in::postMouse(WM_MOUSEMOVE, x - 50, y + 20);
    in::postMouse(WM_BUTTON1UP, x - 50, y + 20);
    // This is the press point again, so a drag still going on would carry the frame back to its
    // start and fail the check below.
    in::postMouse(WM_MOUSEMOVE, x, y);  // released: moves nothing
    pump();
    SWP after;
    WinQueryWindowPos(frame, &after);
    EXPECT_EQ((std::vector<LONG>{after.x, after.y, after.cx}), (std::vector<LONG>{before.x - 50, before.y + 20, before.cx}));
    // The cases run in order on one frame, each from the state the one before left. Maximizing
    // fills the 640 by 480 screen, and restoring must bring back the rectangle left by the drag,
    // 50, 70, 300, 200.
    struct Case {
        USHORT cmd;
        std::vector<LONG> rect;  // x, y, cx, cy afterwards
    } cases[] = {
        {SC_MAXIMIZE, {0, 0, 640, 480}},
        {SC_RESTORE, {after.x, after.y, after.cx, after.cy}},
        {SC_RESTORE, {after.x, after.y, after.cx, after.cy}},  // restoring a restored frame changes nothing
    };
    for (const Case& c : cases) {
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(c.cmd), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        pump();
        SWP p;
        WinQueryWindowPos(frame, &p);
        EXPECT_EQ((std::vector<LONG>{p.x, p.y, p.cx, p.cy}), c.rect) << c.cmd;
    }
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pump();
    SWP m;
    WinQueryWindowPos(frame, &m);
    EXPECT_TRUE(m.fl & SWP_MINIMIZE);
    EXPECT_LT(m.cy, after.cy);
}

TEST_F(Observe, FillColourCloseRequestAndIcons) {
    WinRegisterClass(hab, "Painted", PaintProc, 0, 0);
    HWND p = WinCreateWindow(client, "Painted", "", WS_VISIBLE, 100, 10, 50, 50, client, HWND_TOP, 5, nullptr, nullptr);
    pump();  // its first WM_PAINT
    std::vector<in::WindowView> all = in::snapshot();
    EXPECT_EQ(view(all, p)->fill, SYSCLR_DIALOGBACKGROUND);
    EXPECT_EQ(view(all, client)->fill, SYSCLR_WINDOW);  // painted by default: the window colour
    // closing the host window: the main frame is asked, its client closes
    EXPECT_TRUE(in::requestClose());
    pump();
    // This is the whole log since SetUp, so creating and painting p must have added nothing to it;
    // the close comes before the quit.
    EXPECT_EQ(log, (std::vector<std::string>{"WM_CLOSE", "WM_QUIT"}));
    const ULONG pixels[4] = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    const RESICON icons[] = {{1, 2, 2, pixels}};
    // withIcon takes the place of res under the same 0 and repeats the menus. Its tables live only
    // inside this test, so res is registered again at the end.
    const RESOURCES withIcon = {0, nullptr, 2, menus, 0, nullptr, 0, nullptr, 1, icons, 0, nullptr, 0, nullptr};
    WinRegisterResources(0, &withIcon);
    ASSERT_NE(in::findIcon(0, 1), nullptr);
    EXPECT_EQ(in::findIcon(0, 1)->pixels[1], 0xFFFFFFFFu);
    EXPECT_EQ(in::findIcon(0, 2), nullptr);
    EXPECT_EQ(in::findIcon(77, 1), nullptr);
    WinRegisterResources(0, &res);
}

}  // namespace
