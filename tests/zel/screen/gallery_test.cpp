// Every control state of the window system on the screen: screenshots into
// the build folder (screenshots/ there) to be looked at, with a few checks
// of the pixels that tell the picture is composed right side up, in
// z-order and in the system's colours; and the repaint of only what changed.
#include "gallery.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace screentest;
using zel::gfx::sysColor;

namespace {

// 100 to 201 are menu entries, DLG is the dialog and 301 to 314 its controls. ID_MAIN is both the
// number of the menu bar and the one the frame is created with.
enum : USHORT {
    ID_MAIN = 1, ID_FILE = 100, ID_NEW = 101, ID_OPEN = 102, ID_WRAP = 103, ID_EXIT = 104, ID_EDIT = 200,
    ID_UNDO = 201, DLG = 300, ID_ICON = 301, ID_LEFT = 302, ID_CENTRE = 303, ID_RIGHT = 304, ID_WRAPPED = 305,
    ID_GROUP = 306, ID_CHECKED = 307, ID_UNCHECKED = 308, ID_DISABLED = 309, ID_LIST = 310, ID_OK = 311,
    ID_CANCEL = 312, ID_OFF = 313, ID_HELPBTN = 314,
};

// Empty until SetUpTestSuite draws the icon; the icon table below holds a pointer to it.
ULONG iconPixels[32 * 32];

// The last field names the pull-down that an entry opens: 110 and 210 are found again in `menus`.
// Help has 0 and opens none.
const RESMENUITEM barItems[] = {
    {"~File", ID_FILE, MIS_TEXT | MIS_SUBMENU, 0, 110},
    {"~Edit", ID_EDIT, MIS_TEXT | MIS_SUBMENU, 0, 210},
    {"~Help", 400, MIS_TEXT | MIS_HELP, 0, 0},
};
// One entry for each look: plain, disabled, checked and separator.
const RESMENUITEM fileItems[] = {
    {"~New\tCtrl+N", ID_NEW, MIS_TEXT, 0, 0},
    {"~Open...\tF2", ID_OPEN, MIS_TEXT, MIA_DISABLED, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"~Word wrap", ID_WRAP, MIS_TEXT, MIA_CHECKED, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"E~xit\tF3", ID_EXIT, MIS_TEXT, 0, 0},
};
const RESMENUITEM editItems[] = {{"~Undo\tAlt+Backspace", ID_UNDO, MIS_TEXT, 0, 0}};
// The middle number is the length of the item array and is written by hand, so it must change
// along with the array.
const RESMENU menus[] = {{ID_MAIN, 3, barItems}, {110, 6, fileItems}, {210, 1, editItems}};
// Positions count from the dialog's bottom left corner. The group box spans 40 to 102 in height
// and 8 to 128 in width, so the three check boxes, at 50 to 88 and 16 to 116, lie inside it. "#1"
// refers to the icon numbered 1 below.
const DLGITEM items[] = {
    {WC_STATIC, ID_ICON, "#1", WS_VISIBLE | SS_ICON, 8, 118, 20, 20},
    {WC_STATIC, ID_LEFT, "Left aligned", WS_VISIBLE | SS_TEXT | DT_LEFT, 36, 130, 90, 8},
    {WC_STATIC, ID_CENTRE, "Centred", WS_VISIBLE | SS_TEXT | DT_CENTER, 36, 120, 90, 8},
    {WC_STATIC, ID_RIGHT, "Right aligned", WS_VISIBLE | SS_TEXT | DT_RIGHT, 36, 110, 90, 8},
    {WC_STATIC, ID_WRAPPED, "This static text is long enough to be wrapped at word boundaries onto several lines.",
     WS_VISIBLE | SS_TEXT | DT_LEFT | DT_WORDBREAK, 140, 100, 110, 40},
    {WC_STATIC, ID_GROUP, "Options", WS_VISIBLE | SS_GROUPBOX, 8, 40, 120, 62},
    {WC_BUTTON, ID_CHECKED, "~Checked", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 16, 78, 100, 10},
    {WC_BUTTON, ID_UNCHECKED, "~Unchecked", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 16, 64, 100, 10},
    {WC_BUTTON, ID_DISABLED, "~Disabled", WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX, 16, 50, 100, 10},
    {WC_COMBOBOX, ID_LIST, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 140, 40, 70, 50},
    {WC_BUTTON, ID_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 8, 8, 44, 14},
    {WC_BUTTON, ID_CANCEL, "~Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 58, 8, 44, 14},
    {WC_BUTTON, ID_OFF, "Disabled", WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 108, 8, 44, 14},
    {WC_BUTTON, ID_HELPBTN, "Help", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_HELP, 158, 8, 44, 14},
};
// The number of controls is computed from the array, so a new row in `items` needs no change here.
const DLGTEMPLATE dialogs[] = {{DLG, "Control Gallery", FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, FS_DLGBORDER, 0, 0,
                                260, 162, sizeof items / sizeof items[0], items}};
RESICON icons[] = {{1, 32, 32, iconPixels}};
// A count stands before each table: three menus, one dialog, one icon, and zero with a null
// pointer for the kinds not used.
const RESOURCES resources = {0, nullptr, 3, menus, 0, nullptr, 1, dialogs, 1, icons, 0, nullptr, 0, nullptr};

// A message box under test: the client takes its picture from inside the
// box's own message loop, then presses Enter.
const ULONG WM_SHOOTBOX = WM_USER + 7;
// Set by the test before it opens a box, and read by the client to name the picture. The picture
// and the rectangle below go the other way, from the client to the test.
std::string boxShot;
zel::gfx::Canvas boxPicture;
RECTL boxRect{};

MRESULT EXPENTRY clientProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_SHOOTBOX) {
        // The test has no handle for the box, so it is found in the snapshot by its kind.
        for (const auto& v : zel::win::observe::snapshot())
            if (v.top == zel::win::observe::Top::MsgBox && v.visible) boxRect = v.rc;
        // Does what shot() does but without its pump(), so that no other messages are handled in
        // the middle of this one.
        std::string path = std::string(ZEL_SHOT_DIR) + "/" + boxShot + ".png", err;
        EXPECT_TRUE(zel::display::writeScreenshot(path, err)) << err;
        EXPECT_TRUE(zel::gfx::readPng(path, boxPicture, err)) << err;
        // Answers the box with its default button; without a key WinMessageBox would not return
        // and the test would hang.
        zel::win::observe::postKey(KC_VIRTUALKEY | KC_CHAR, '\r', VK_NEWLINE);
        return nullptr;
    }
    if (msg == WM_PAINT) {
        RECTL r;
        // Hands back in `r` the area that needs painting; the matching WinEndPaint marks it as
        // done.
        HPS ps = WinBeginPaint(h, 0, &r);
        WinFillRect(ps, &r, SYSCLR_WINDOW);
        WinEndPaint(ps);
        return nullptr;
    }
    return WinDefWindowProc(h, msg, mp1, mp2);
}

// The windows are made once and shared by all the cases, so a case has to undo what it changes:
// close menus and lists, enable the frame again, destroy its own controls.
class Gallery : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // a program icon: a blue disk with a yellow frame
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Distances are taken from pixel (16, 16), and the disk takes squares below 144, a
                // radius just under 12. At (16, 5) the sum is 121 and the pixel is blue; at (16,
                // 4) it is 144 and the pixel stays zero.
                int dx = x - 16, dy = y - 16;
                bool edge = x < 2 || y < 2 || x > 29 || y > 29;
                iconPixels[y * 32 + x] = edge ? 0xFFE0C000 : dx * dx + dy * dy < 144 ? 0xFF2040C0 : 0x00000000;
            }
        // Must come before the frame and the dialog are created, as both are built from these
        // tables; the window class on the next line is needed for the client in the same way.
        WinRegisterResources(0, &resources);
        WinRegisterClass(hab, "GalleryClient", clientProc, 0, 0);
        // FCF_MENU and FCF_ICON make the frame load the menu and the icon with its own resource
        // number, which is why both are numbered 1.
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_ICON;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "GalleryClient", "Gallery", 0, 0, ID_MAIN, &client);
        WinSetWindowPos(frame, HWND_TOP, 16, 60, 420, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        // The template does not ask for a visible dialog, so it stays hidden while its controls
        // are filled and appears with the SWP_SHOW below.
        dlg = WinLoadDlg(HWND_DESKTOP, frame, WinDefDlgProc, 0, DLG, nullptr);
        HWND list = WinWindowFromID(dlg, ID_LIST);
        for (const char* d : {"Drive C", "Drive D", "Drive E"})
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(d));
        // List positions start at zero, so this selects "Drive D".
        WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(dlg, ID_CHECKED, BM_SETCHECK, MPFROMSHORT(1), nullptr);
        // A disabled control still takes messages from the program, which gives the picture a
        // greyed box with a mark.
        WinSendDlgItemMsg(dlg, ID_DISABLED, BM_SETCHECK, MPFROMSHORT(1), nullptr);
        // SWP_SIZE is left out, so the two zeros are ignored and the dialog keeps the size from
        // its template.
        WinSetWindowPos(dlg, HWND_TOP, 200, 40, 0, 0, SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_CHECKED));
        pump();
    }
    // Each case starts with the dialog shown (an Esc too many dismisses it).
    void SetUp() override {
        // The windows outlive each case, and the message box case leaves the dialog hidden.
        WinShowWindow(dlg, TRUE);
        pump();
    }
    static HWND frame, client, dlg;
};
HWND Gallery::frame = 0, Gallery::client = 0, Gallery::dlg = 0;

LONG midY(const RECTL& r) { return (r.yBottom + r.yTop) / 2; }

TEST_F(Gallery, ActiveDialogOverInactiveFrame) {
    // Another case may have left the frame active, so the wanted state is set here and does not
    // depend on the order of the cases.
    WinSetActiveWindow(HWND_DESKTOP, dlg);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_CHECKED));
    auto c = shot("gallery-dialog");
    // The pixel checks count on this screen size, so a wrong size ends the case before them.
    ASSERT_EQ(c.width(), 640);
    ASSERT_EQ(c.height(), 480);
    RECTL dt = screenRect(WinWindowFromID(dlg, FID_TITLEBAR));
    RECTL ft = screenRect(WinWindowFromID(frame, FID_TITLEBAR));
    EXPECT_EQ(at(c, dt.xLeft + 2, midY(dt)), sysColor(SYSCLR_ACTIVETITLE));
    EXPECT_EQ(at(c, ft.xLeft + 2, midY(ft)), sysColor(SYSCLR_INACTIVETITLE));
    // the dialog lies over the frame where they overlap
    RECTL d = screenRect(dlg);
    // The dialog stands at (200, 40), so this point is (220, 100), which also lies in the frame's
    // area of 16 to 436 by 60 to 460. The dialog's colour there proves the z-order.
    EXPECT_EQ(at(c, d.xLeft + 20, d.yBottom + 60), sysColor(SYSCLR_DIALOGBACKGROUND));
    // the desktop shows where no window is
    EXPECT_EQ(at(c, 2, 2), sysColor(SYSCLR_BACKGROUND));
}

TEST_F(Gallery, CheckBoxShowsItsMark) {
    auto c = shot("gallery-checkboxes");
    // Counts dark pixels in a strip seven columns wide near the control's left end, where the
    // check box itself is drawn, over the control's full height.
    auto inkIn = [&](USHORT id) {
        RECTL r = screenRect(WinWindowFromID(dlg, id));
        int dark = 0;
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            for (LONG x = r.xLeft + 3; x < r.xLeft + 10; ++x) dark += at(c, x, y) == 0 ? 0 : (at(c, x, y) & 0xFF) < 0x40;
        return dark;
    };
    // Both controls have the same size and style, so what they share cancels out and the surplus
    // comes from the mark.
    EXPECT_GT(inkIn(ID_CHECKED), inkIn(ID_UNCHECKED) + 4);
}

TEST_F(Gallery, MenuPullDownOpen) {
    WinSetActiveWindow(HWND_DESKTOP, frame);
    HWND bar = WinWindowFromID(frame, FID_MENU);
    RECTL b = screenRect(bar);
    // A copy, so the reference to its first item below stays valid after the snapshot is gone.
    zel::win::observe::WindowView view;
    for (const auto& v : zel::win::observe::snapshot())
        if (v.hwnd == bar) view = v;
    // An empty list must end the case here, because the next line takes its first element.
    ASSERT_FALSE(view.menuItems.empty());
    const RECTL& ir = view.menuItems[0].rc;
    // Item rectangles are relative to the bar, while the mouse works in screen coordinates. With
    // the bar's left edge at 20 and an item from 0 to 40, the click lands at 20 + 20 = 40.
    LONG x = b.xLeft + (ir.xLeft + ir.xRight) / 2, y = b.yBottom + (ir.yBottom + ir.yTop) / 2;
    zel::win::observe::postMouse(WM_BUTTON1DOWN, x, y);
    zel::win::observe::postMouse(WM_BUTTON1UP, x, y);
    pump();
    zel::win::observe::postKey(KC_VIRTUALKEY, 0, VK_DOWN);
    pump();
    auto c = shot("gallery-menu");
    // the chosen bar item is highlighted
    EXPECT_EQ(at(c, b.xLeft + ir.xLeft + 2, midY(b)), sysColor(SYSCLR_MENUHILITEBGND));
    // out of the pull-down, then out of menu mode
    for (int i = 0; i < 2; ++i) {
        // The pump after each key lets the first Esc take effect before the second is posted.
        zel::win::observe::postKey(KC_VIRTUALKEY | KC_CHAR, 0x1B, VK_ESC);
        pump();
    }
}

TEST_F(Gallery, DropDownListOpenAndClosed) {
    WinSetActiveWindow(HWND_DESKTOP, dlg);
    HWND list = WinWindowFromID(dlg, ID_LIST);
    WinSetFocus(HWND_DESKTOP, list);
    shot("gallery-list-closed");
    // Goes through the mouse input path and handles the messages, so the list is already open for
    // the next picture.
    click(list);
    auto c = shot("gallery-list-open");
    RECTL r = screenRect(list);
    // below the entry field lies the dropped list: white, with the
    // selection highlighted
    EXPECT_EQ(at(c, r.xLeft + 3, r.yBottom - 4), sysColor(SYSCLR_ENTRYFIELD));
    // Closes the list again, or the next case would start with it open.
    zel::win::observe::postKey(KC_VIRTUALKEY | KC_CHAR, 0x1B, VK_ESC);
    pump();
}

// These pictures are to be looked at; the only checks are those in shot(), that each file can be
// written and read back.
TEST_F(Gallery, PushButtonStates) {
    WinSetActiveWindow(HWND_DESKTOP, dlg);
    HWND cancel = WinWindowFromID(dlg, ID_CANCEL);
    WinSetFocus(HWND_DESKTOP, cancel);
    shot("gallery-buttons-focus");
    // Shows the button pressed without a real click, which would carry out Cancel and dismiss the
    // shared dialog.
    WinSendMsg(cancel, BM_SETHILITE, MPFROMSHORT(TRUE), nullptr);
    shot("gallery-buttons-pressed");
    WinSendMsg(cancel, BM_SETHILITE, MPFROMSHORT(FALSE), nullptr);
}

TEST_F(Gallery, DisabledFrameIsGrey) {
    WinEnableWindow(frame, FALSE);
    auto c = shot("gallery-disabled");
    // Enabled again for the cases that follow, and for a second picture to compare with: the same
    // pixels must be dark in one and grey in the other.
    WinEnableWindow(frame, TRUE);
    pump();
    auto e = shot("gallery-enabled");
    // the menu bar's text turns grey: its darkest pixel is no longer black
    RECTL b = screenRect(WinWindowFromID(frame, FID_MENU));
    // Looks at the first 40 columns of the bar, without its top and bottom lines. The lowest byte
    // is enough to tell black from grey.
    auto darkest = [&](const zel::gfx::Canvas& k) {
        uint32_t m = 0xFF;
        for (LONG y = b.yBottom + 1; y < b.yTop - 1; ++y)
            for (LONG x = b.xLeft; x < b.xLeft + 40; ++x) m = std::min<uint32_t>(m, at(k, x, y) & 0xFF);
        return m;
    };
    // The two limits lie well apart, 32 for enabled text and 96 for disabled, so small changes of
    // shade do not matter.
    EXPECT_LT(darkest(e), 0x20u);
    EXPECT_GE(darkest(c), 0x60u);
}

// Scroll bars beside the dialog: a vertical one with its thumb, one with an
// empty range (greyed, no thumb), a horizontal one, and the down arrow
// held down.
TEST_F(Gallery, ScrollBarStates) {
    WinSetActiveWindow(HWND_DESKTOP, frame);
    // Creates a bar in the client with the range 0 to `last`. The thumb size says that 20 of 60
    // units are in view, so the thumb takes a third of the track.
    auto make = [&](ULONG style, LONG x, LONG y, LONG cx, LONG cy, SHORT pos, SHORT last, USHORT id) {
        HWND b = WinCreateWindow(client, WC_SCROLLBAR, "", WS_VISIBLE | style, x, y, cx, cy, client, HWND_TOP, id,
                                 nullptr, nullptr);
        WinSendMsg(b, SBM_SETSCROLLBAR, MPFROMSHORT(pos), MPFROM2SHORT(0, last));
        WinSendMsg(b, SBM_SETTHUMBSIZE, MPFROM2SHORT(20, 60), nullptr);
        return b;
    };
    HWND v = make(SBS_VERT, 20, 60, 16, 200, 10, 40, 1);
    // A range from 0 to 0 leaves nothing to scroll, which is what makes this bar grey.
    HWND empty = make(SBS_VERT, 50, 60, 16, 200, 0, 0, 2);
    HWND h = make(SBS_HORZ, 80, 60, 100, 16, 30, 40, 3);
    auto c = shot("gallery-scroll-bars");
    RECTL r = screenRect(v);
    // a raised down arrow with its black glyph; the thumb's lit edge in the
    // track
    EXPECT_EQ(at(c, r.xLeft, r.yBottom + 8), sysColor(SYSCLR_BUTTONLIGHT));
    // Light on the left edge and shadow on the right make the button look raised; 8 is half the
    // height of the 16 pixel arrow.
    EXPECT_EQ(at(c, r.xRight - 1, r.yBottom + 8), sysColor(SYSCLR_BUTTONSHADOW));
    // black pixels inside an arrow button's edges: its glyph
    auto glyph = [](const zel::gfx::Canvas& k, const RECTL& bar) {
        // The area starts two pixels inside the button, so for a bar 16 wide it is 12 by 12 and
        // leaves the edges out.
        int n = 0;
        for (LONG y = bar.yBottom + 2; y < bar.yBottom + 14; ++y)
            for (LONG x = bar.xLeft + 2; x < bar.xRight - 2; ++x) n += at(k, x, y) == sysColor(SYSCLR_WINDOWTEXT);
        return n;
    };
    EXPECT_GE(glyph(c, r), 9);
    int run = 0, longest = 0;
    // the thumb's face: a run of face pixels down the track's halftone
    for (LONG y = r.yBottom + 16; y < r.yTop - 16; ++y) {
        // Any other colour starts the run again, so the mixed pixels of the track do not add up to
        // a long one.
        run = at(c, r.xLeft + 8, y) == sysColor(SYSCLR_BUTTONMIDDLE) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // The track is 200 - 2 * 16 = 168 high and a third of it is 56, so a thumb drawn in proportion
    // passes 40 even without its edges.
    EXPECT_GT(longest, 40);
    EXPECT_EQ(glyph(c, screenRect(empty)), 0);  // greyed
    // held down: the arrow pressed in
    zel::win::observe::postMouse(WM_BUTTON1DOWN, r.xLeft + 8, r.yBottom + 8);
    // No release has been posted yet, so the picture is taken with the button still held.
    auto p = shot("gallery-scroll-bars-pressed");
    EXPECT_EQ(at(p, r.xLeft, r.yBottom + 8), sysColor(SYSCLR_BUTTONDARK));
    // Ends the press before the bar under the mouse is destroyed.
    zel::win::observe::postMouse(WM_BUTTON1UP, r.xLeft + 8, r.yBottom + 8);
    pump();
    for (HWND b : {v, empty, h}) WinDestroyWindow(b);
    pump();
}

// Each icon of a message box, in its own colours, inside the box.
TEST_F(Gallery, MessageBoxesWithTheirIcons) {
    // The colour is compared with whole canvas pixels, so it must match exactly.
    struct Case {
        ULONG style;
        const char* shot;
        const char* text;
        uint32_t iconColour;
    };
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, "gallery-msgbox-question", "Do you want to replace the file?", 0x0000C0},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, "gallery-msgbox-warning",
         "The diskette in drive A: is not the one asked for. Insert the right diskette and press OK.", 0xFFE000},
        {MB_OK | MB_ICONHAND | MB_HELP, "gallery-msgbox-error", "The file could not be copied.", 0xE00000},
        {MB_OK | MB_ICONASTERISK, "gallery-msgbox-information", "The installation is complete.", 0x2050E0},
    };
    // Keeps the dialog out of the pictures; SetUp shows it again for the next case.
    WinShowWindow(dlg, FALSE);
    pump();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shot);
        boxShot = k.shot;
        // Cleared for each box, so that one whose picture was not taken fails the checks below
        // instead of passing with the picture of the box before.
        boxPicture = {};
        boxRect = {};
        // Posted, not sent: it waits in the queue until the box's own loop handles it, when the
        // box is already on the screen. A sent message would arrive before there was a box.
        WinPostMsg(client, WM_SHOOTBOX, nullptr, nullptr);
        ULONG r = WinMessageBox(HWND_DESKTOP, frame, k.text, "Message Box", 700, k.style | MB_MOVEABLE);
        EXPECT_NE(r, ULONG(MBID_ERROR));
        ASSERT_GT(boxPicture.width(), 0);
        ASSERT_LT(boxRect.xLeft, boxRect.xRight);
        // Counts inside the box alone, so the same colour elsewhere on the screen does not help.
        int n = 0;
        for (LONG y = boxRect.yBottom; y < boxRect.yTop; ++y)
            for (LONG x = boxRect.xLeft; x < boxRect.xRight; ++x) n += at(boxPicture, x, y) == k.iconColour;
        EXPECT_GE(n, 10) << "the icon's colour is not in the box";
    }
    pump();
}

// A program that links the display has its screen started by WinInitialize
// (the window system itself knows no display): a script's screenshot finds
// the screen's hook.
TEST(Start, WinInitializeStartedTheScreen) { EXPECT_NE(zel::win::observe::screenshotHook(), nullptr); }

TEST_F(Gallery, RepaintsOnlyWhatChanged) {
    // A screen of the test's own, so what it has drawn depends on the updates made here and not on
    // the display.
    zel::display::Screen s(640, 480);
    s.update(zel::win::observe::snapshot());
    // Nothing changed since the first update, so there must be nothing to repaint.
    EXPECT_TRUE(s.update(zel::win::observe::snapshot()).empty());
    HWND box = WinWindowFromID(dlg, ID_UNCHECKED);
    WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    auto damage = s.update(zel::win::observe::snapshot());
    // Restored before the checks, so a failed one does not leave the shared dialog changed.
    WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(0), nullptr);
    RECTL r = screenRect(box);
    // System rectangles count from the bottom left and canvas rectangles from the top left, so the
    // control's area is converted before it is compared.
    zel::gfx::Rect k = zel::display::canvasRect(r, 480);
    ASSERT_FALSE(damage.empty());
    for (const auto& d : damage) {
        EXPECT_GE(d.x0, k.x0);
        EXPECT_GE(d.y0, k.y0);
        EXPECT_LE(d.x1, k.x1);
        EXPECT_LE(d.y1, k.y1);
    }
    // and what was repainted equals a repaint of everything
    zel::display::Screen full(640, 480);
    // Brings the box back to the state `s` drew last, so its canvas still holds the result of the
    // partial repaint while `full` draws the same views from nothing.
    WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    // One snapshot serves both screens, so a difference can come only from the drawing.
    auto views = zel::win::observe::snapshot();
    s.update(views);
    full.repaintAll(views);
    WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(0), nullptr);
    EXPECT_TRUE(std::equal(s.canvas().pixels(), s.canvas().pixels() + 640 * 480, full.canvas().pixels()));
}

}  // namespace

// InitGoogleTest goes first to take its own flags from the arguments. The test library owns and
// deletes the environment, and runs its SetUp before any suite's, so the queue and the picture
// folder exist when Gallery creates its windows.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Env);
    return RUN_ALL_TESTS();
}
