// Controls: static texts and icons, push buttons and check boxes, and
// drop-down lists with their list.
#include "control/threads.h"
#include "graphics/font.h"
#include "internal.h"

#include <algorithm>
#include <cstring>

namespace zel::win {

namespace {

// Each list row adds 2 to the line height and the entry field adds 6. With a font whose
// lMaxBaselineExt is 16, a row is 18 high and the field 22. dropList(), listProc() and
// listEntryCentre() all have to measure rows with rowHeight(), or a click would land on another
// entry than the one aimed at.
LONG lineHeight() { return zel::gfx::systemFont().metrics.lMaxBaselineExt; }
LONG entryHeight() { return lineHeight() + 6; }
LONG rowHeight() { return lineHeight() + 2; }

bool isCheckBox(const Window* w) {
    ULONG p = w->style & BS_PRIMARYSTYLES;
    return p == BS_CHECKBOX || p == BS_AUTOCHECKBOX;
}

// A click on a button: a check box toggles (automatic ones) and tells its
// owner; a push button gives its owner the command.
void click(HWND hwnd, USHORT code, bool mouse) {
    // These are copied out under the lock because the messages below go out after it is released,
    // when the window may no longer exist.
    HWND owner;
    USHORT id;
    bool check;
    {
        Lock lk(S().m);
        Window* w = find(hwnd);
        if (!w) return;
        owner = w->owner;
        id = w->id;
        check = isCheckBox(w);
        // A plain BS_CHECKBOX is not toggled here: its owner only gets the WM_CONTROL and changes
        // the check itself with BM_SETCHECK.
        if ((w->style & BS_PRIMARYSTYLES) == BS_AUTOCHECKBOX) {
            w->check = w->check ? 0 : 1;
            markInvalid(w);
            noteChange();
        }
    }
    if (!owner) return;
    // The check box's message is sent, so the owner has handled it before click() returns. The
    // push button's command is posted, so it waits in the queue until the button's own message is
    // done.
    if (check)
        WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, code), MPFROMHWND(hwnd));
    else
        WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, mouse ? TRUE : FALSE));
}

// A handle whose window has gone counts as disabled, so callers need no separate test for it.
bool enabled(HWND hwnd) {
    Lock lk(S().m);
    Window* w = find(hwnd);
    return w && enabledChain(w);
}

}  // namespace

// An icon's number comes from its text at creation: "#230" sets iconId to 230. A text without the
// "#", or the "#" alone, leaves iconId as it was.
MRESULT EXPENTRY staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        Lock lk(S().m);
        Window* w = find(hwnd);
        if (w && (w->style & 0x000F) == SS_ICON && w->text.size() > 1 && w->text[0] == '#')
            w->iconId = static_cast<ULONG>(std::strtoul(w->text.c_str() + 1, nullptr, 10));
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Handlers that send messages or move the focus read and change the window inside an inner block
// first, then call click() or setFocus() with the lock released. Since the window can go away in
// between, each block looks it up again with find().
MRESULT EXPENTRY buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_BUTTON1DOWN:
        case WM_BUTTON1DBLCLK: {
            if (!enabled(hwnd)) return MRFROMSHORT(TRUE);
            bool takeFocus;
            bool checkBox;
            {
                Lock lk(S().m);
                Window* w = find(hwnd);
                if (!w) return nullptr;
                takeFocus = !(w->style & BS_NOPOINTERFOCUS);
                checkBox = isCheckBox(w);
                // The second press on a check box acts at once and leaves pressed false, so the
                // release that follows does nothing. Down, up, double click, up is therefore two
                // clicks on a check box. On a push button the second press holds it down again and
                // its release gives the second command.
                if (msg == WM_BUTTON1DOWN || !checkBox) {
                    w->pressed = true;
                    w->hilite = true;
                    markInvalid(w);
                }
            }
            if (takeFocus) setFocus(hwnd);
            if (msg == WM_BUTTON1DBLCLK && checkBox) click(hwnd, BN_DBLCLICKED, true);
            return MRFROMSHORT(TRUE);
        }
        case WM_BUTTON1UP: {
            bool was;
            {
                Lock lk(S().m);
                Window* w = find(hwnd);
                if (!w) return nullptr;
                // The casts to SHORT restore the sign: a pointer one pixel left of the button
                // arrives as 65535 and must be read as -1 for the test below to find it outside.
                LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
                bool inside = x >= 0 && y >= 0 && x < w->cx && y < w->cy;
                // The release counts only if this button took the press, so one that arrives
                // without a press before it clicks nothing.
                was = w->pressed && inside;  // released outside: not pushed
                w->pressed = false;
                w->hilite = false;
                markInvalid(w);
            }
            if (was) click(hwnd, BN_CLICKED, true);
            return MRFROMSHORT(TRUE);
        }
        case WM_CHAR: {
            USHORT kc = SHORT1FROMMP(mp1);
            bool space = ((kc & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_SPACE) ||
                         ((kc & KC_CHAR) && SHORT1FROMMP(mp2) == ' ');
            // The release of the space bar, and a space on a disabled button, are used up here
            // without a click rather than passed to the default procedure.
            if (space && !(kc & (KC_ALT | KC_CTRL))) {
                if (!(kc & KC_KEYUP) && enabled(hwnd)) click(hwnd, BN_CLICKED, false);
                return MRFROMSHORT(TRUE);
            }
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        case BM_CLICK: click(hwnd, BN_CLICKED, false); return nullptr;
        case BM_QUERYCHECK: {
            Lock lk(S().m);
            Window* w = find(hwnd);
            return w ? MRFROMSHORT(w->check) : nullptr;
        }
        case BM_SETCHECK: {
            Lock lk(S().m);
            Window* w = find(hwnd);
            if (!w) return nullptr;
            USHORT old = w->check;
            // The value is stored as given and the owner is not told; only click() notifies. A
            // later click on an automatic check box turns any nonzero value into 0.
            w->check = SHORT1FROMMP(mp1);
            markInvalid(w);
            return MRFROMSHORT(old);
        }
        case BM_QUERYHILITE: {
            Lock lk(S().m);
            Window* w = find(hwnd);
            return w ? MRFROMSHORT(w->hilite) : nullptr;
        }
        case BM_SETHILITE: {
            Lock lk(S().m);
            Window* w = find(hwnd);
            if (!w) return nullptr;
            bool old = w->hilite;
            w->hilite = SHORT1FROMMP(mp1) != 0;
            markInvalid(w);
            return MRFROMSHORT(old);
        }
        case BM_SETDEFAULT: {
            Lock lk(S().m);
            Window* w = find(hwnd);
            if (!w) return nullptr;
            if (SHORT1FROMMP(mp1))
                w->style |= BS_DEFAULT;
            else
                w->style &= ~static_cast<ULONG>(BS_DEFAULT);
            markInvalid(w);
            return MRFROMSHORT(TRUE);
        }
        case WM_SETFOCUS:
        case WM_ENABLE: {
            Lock lk(S().m);
            if (Window* w = find(hwnd)) markInvalid(w);
            return nullptr;
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// Drop-down lists. The control is the entry field at the top of the
// rectangle it was created with; the rest of that rectangle is where its list
// drops down. The dropped list is a window of its own, tall enough for every
// entry.

namespace {

// Compares byte by byte through toupper, so texts of different length never match.
bool ieq(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Makes entry i the selection (lock not held); tells the owner.
void selectEntry(HWND combo, LONG i, bool notify) {
    HWND owner = 0;
    USHORT id = 0;
    std::string text;
    {
        Lock lk(S().m);
        Window* w = find(combo);
        if (!w) return;
        // An index of -1 is valid and means no selection, which also empties the text. Anything
        // else outside the list is ignored.
        if (i < -1 || i >= static_cast<LONG>(w->items.size())) return;
        // Choosing the entry that is already selected stores its text again but tells the owner
        // nothing, for instance when Down is pressed on the last entry.
        if (w->sel == i) notify = false;
        w->sel = i;
        text = i >= 0 ? w->items[i] : std::string();
        owner = w->owner;
        id = w->id;
    }
    // The text is stored before the owner hears of the change, so an owner that queries it while
    // handling CBN_LBSELECT reads the new entry.
    storeText(combo, text);
    if (notify && owner) {
        WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, CBN_LBSELECT), MPFROMHWND(combo));
        WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, CBN_EFCHANGE), MPFROMHWND(combo));
    }
}

// Hides the list window but keeps it in popup for the next dropList(). The dropped flag is cleared
// before the window is hidden, so a nested call returns at once.
void closeList(HWND combo) {
    HWND popup = 0;
    {
        Lock lk(S().m);
        Window* w = find(combo);
        if (!w || !w->dropped) return;
        w->dropped = false;
        popup = w->popup;
    }
    if (popup) setVisible(popup, false);
}

// Creates the list window on first use, then sizes and places it for the current entries each time
// it drops. Entries inserted while the list is down do not change its size until it is dropped
// again.
void dropList(HWND combo) {
    HWND popup;
    {
        Lock lk(S().m);
        Window* w = find(combo);
        if (!w || w->dropped) return;
        popup = w->popup;
    }
    // The window is created with the lock released, so both windows are looked up again below
    // before anything is written to them.
    if (!popup) {
        popup = createWindow(HWND_DESKTOP, WC_LISTBOX, "", 0, 0, 0, 0, 0, combo, HWND_TOP, 0, nullptr);
        if (!popup) return;
    }
    {
        Lock lk(S().m);
        Window* w = find(combo);
        Window* p = find(popup);
        if (!w || !p) return;
        w->popup = popup;
        w->dropped = true;
        LONG sx, sy;
        screenOrigin(w, sx, sy);
        // An empty list still gets the height of one row.
        LONG rows = std::max<LONG>(1, static_cast<LONG>(w->items.size()));
        p->cx = w->cx;
        // Three rows of 18 give 56, the 2 being extra height beyond the rows. A list taller than
        // the screen is cut to the screen's height.
        p->cy = std::min<LONG>(rows * rowHeight() + 2, screenHeight());
        // The inner max keeps the upper bound from falling below 0 when the list is wider than the
        // screen; std::clamp needs its bounds in order.
        p->x = std::clamp<LONG>(sx, 0, std::max<LONG>(0, screenWidth() - p->cx));
        // Coordinates grow upwards from the bottom left, so subtracting the height puts the list
        // directly under the field: a field at 100 with a list 56 high gives 44. A field at 30
        // would give -26, so the list goes above it instead, at 52 for a field 22 high, or lower
        // if the screen's top requires it.
        p->y = sy - p->cy;
        if (p->y < 0) p->y = std::min<LONG>(sy + w->cy, screenHeight() - p->cy);
        auto& ch = desktop()->children;
        // Removing the handle before inserting it at the front keeps the list from standing twice
        // among the desktop's children.
        ch.erase(std::remove(ch.begin(), ch.end(), popup), ch.end());
        ch.insert(ch.begin(), popup);
    }
    setVisible(popup, true);
}

}  // namespace

MRESULT EXPENTRY comboProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            Lock lk(S().m);
            Window* w = find(hwnd);
            if (!w) return nullptr;
            LONG eh = entryHeight();
            // Shrinks the control to its entry field while its top edge stays put. Created at y 50
            // with height 100, and a field height of 22, it ends at y 128 with height 22, the top
            // still at 150.
            if (w->cy > eh) {
                w->y += w->cy - eh;
                w->cy = eh;
            }
            return nullptr;
        }
        case WM_BUTTON1DOWN: {
            if (!enabled(hwnd)) return MRFROMSHORT(TRUE);
            setFocus(hwnd);
            bool dropped;
            {
                Lock lk(S().m);
                Window* w = find(hwnd);
                dropped = w && w->dropped;
            }
            if (dropped)
                closeList(hwnd);
            else
                dropList(hwnd);
            return MRFROMSHORT(TRUE);
        }
        case WM_CHAR: {
            USHORT kc = SHORT1FROMMP(mp1);
            USHORT vk = SHORT2FROMMP(mp2);
            if (!(kc & KC_VIRTUALKEY)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
            LONG sel, n;
            bool dropped;
            {
                Lock lk(S().m);
                Window* w = find(hwnd);
                if (!w) return nullptr;
                sel = w->sel;
                n = static_cast<LONG>(w->items.size());
                dropped = w->dropped;
            }
            bool used = true;
            if (vk == VK_UP || vk == VK_DOWN) {
                // Releases of the keys handled here are used up without acting, so that one stroke
                // does not act twice.
                if (!(kc & KC_KEYUP)) {
                    if (vk == VK_DOWN && (kc & KC_ALT)) {
                        dropped ? closeList(hwnd) : dropList(hwnd);
                    } else {
                        // With nothing selected sel is -1, and both Down and Up choose entry 0. At
                        // either end the index stays put. In an empty list n - 1 would be -1,
                        // hence the test of n below.
                        LONG ni = vk == VK_DOWN ? std::min(sel + 1, n - 1) : std::max<LONG>(sel - 1, 0);
                        if (n > 0) selectEntry(hwnd, ni, true);
                    }
                }
            } else if (vk == VK_F4) {
                // These keys belong to the list only while it is down. Otherwise Enter and Esc go
                // on to the default procedure.
                if (!(kc & KC_KEYUP)) dropped ? closeList(hwnd) : dropList(hwnd);
            } else if ((vk == VK_ENTER || vk == VK_NEWLINE || vk == VK_ESC) && dropped) {
                if (!(kc & KC_KEYUP)) closeList(hwnd);
            } else {
                used = false;
            }
            return used ? MRFROMSHORT(TRUE) : WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        case WM_SETFOCUS:
            // A zero in mp2 means the focus is being lost, and mp1 then names the window that
            // receives it.
            if (!SHORT1FROMMP(mp2)) {
                // the list closes when the focus leaves, unless it went to the list
                HWND to = HWNDFROMMP(mp1);
                HWND popup;
                {
                    Lock lk(S().m);
                    Window* w = find(hwnd);
                    popup = w ? w->popup : 0;
                }
                if (!to || to != popup) closeList(hwnd);
            }
            return nullptr;
        case WM_SHOW:
            // The list is a window on the desktop, not inside the control, so it has to be hidden
            // along with it.
            if (!SHORT1FROMMP(mp1)) closeList(hwnd);
            return nullptr;
        case WM_SETWINDOWPARAMS: {
            auto* wp = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
            if (!wp || !(wp->fsStatus & WPM_TEXT)) return nullptr;
            std::string t = wp->pszText ? wp->pszText : "";
            LONG found = -1;
            {
                Lock lk(S().m);
                Window* w = find(hwnd);
                if (!w) return nullptr;
                for (size_t i = 0; i < w->items.size(); ++i)
                    if (ieq(w->items[i], t)) {
                        found = static_cast<LONG>(i);
                        break;
                    }
            }
            // The text of a drop-down list is always one of its entries.
            if (found < 0) return MRFROMSHORT(FALSE);
            selectEntry(hwnd, found, false);
            return MRFROMSHORT(TRUE);
        }
        case LM_INSERTITEM: {
            SHORT where = static_cast<SHORT>(SHORT1FROMMP(mp1));
            std::string t = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
            Lock lk(S().m);
            Window* w = find(hwnd);
            if (!w) return MRFROMSHORT(LIT_ERROR);
            size_t pos = w->items.size();
            // The sorted search walks past equal entries, so a duplicate goes after those already
            // there: "b" into "a", "b", "c" gets position 2. It relies on the entries already
            // being in that order. Any other position that is negative or past the end appends.
            if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
                pos = 0;
                while (pos < w->items.size() &&
                       (where == LIT_SORTASCENDING ? w->items[pos] <= t : w->items[pos] >= t))
                    ++pos;
            } else if (where >= 0 && static_cast<size_t>(where) < w->items.size()) {
                pos = static_cast<size_t>(where);
            }
            w->items.insert(w->items.begin() + static_cast<long>(pos), t);
            // Keeps the same entry selected when one goes in at or before it: with sel 1,
            // inserting at 0 makes it 2. No selection, -1, is never moved.
            if (w->sel >= static_cast<LONG>(pos)) ++w->sel;
            return MRFROMSHORT(pos);
        }
        case LM_DELETEITEM: {
            SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
            bool wasSel;
            {
                Lock lk(S().m);
                Window* w = find(hwnd);
                if (!w || i < 0 || i >= static_cast<SHORT>(w->items.size())) return MRFROMSHORT(0);
                w->items.erase(w->items.begin() + i);
                // The selection is compared before it is shifted. Deleting entry 0 with sel 2
                // leaves sel 1; deleting entry 2 itself leaves none and clears the text.
                wasSel = w->sel == i;
                if (w->sel > i) --w->sel;
                if (wasSel) w->sel = -1;
            }
            if (wasSel) storeText(hwnd, "");
            // The lock was released for storeText(), so the window is looked up afresh before the
            // remaining entries are counted.
            Lock lk(S().m);
            Window* w = find(hwnd);
            return MRFROMSHORT(w ? w->items.size() : 0);
        }
        case LM_DELETEALL: {
            {
                Lock lk(S().m);
                Window* w = find(hwnd);
                if (!w) return nullptr;
                w->items.clear();
                w->sel = -1;
            }
            storeText(hwnd, "");
            return MRFROMSHORT(TRUE);
        }
        case LM_QUERYITEMCOUNT: {
            Lock lk(S().m);
            Window* w = find(hwnd);
            return MRFROMSHORT(w ? w->items.size() : 0);
        }
        case LM_SELECTITEM: {
            SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
            bool on = SHORT1FROMMP(mp2) != 0;
            // Deselecting clears whatever is selected, whichever index the message names.
            selectEntry(hwnd, on ? i : -1, true);
            return MRFROMSHORT(TRUE);
        }
        case LM_QUERYSELECTION: {
            Lock lk(S().m);
            Window* w = find(hwnd);
            return MRFROMSHORT(w && w->sel >= 0 ? w->sel : LIT_NONE);
        }
        case LM_QUERYITEMTEXT:
        case LM_QUERYITEMTEXTLENGTH: {
            SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
            Lock lk(S().m);
            Window* w = find(hwnd);
            if (!w || i < 0 || i >= static_cast<SHORT>(w->items.size())) return MRFROMSHORT(0);
            const std::string& t = w->items[i];
            if (msg == LM_QUERYITEMTEXTLENGTH) return MRFROMSHORT(t.size());
            USHORT max = SHORT2FROMMP(mp1);
            char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
            if (!buf || !max) return MRFROMSHORT(0);
            // One byte is kept for the terminating zero, and max is nonzero by now. A buffer of 5
            // for "Folder" receives "Fold" and the answer is 4, the length copied without the
            // zero.
            size_t n = std::min<size_t>(t.size(), max - 1);
            t.copy(buf, n);
            buf[n] = 0;
            return MRFROMSHORT(n);
        }
        case LM_SETITEMTEXT: {
            SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
            std::string t = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
            bool isSel;
            {
                Lock lk(S().m);
                Window* w = find(hwnd);
                if (!w || i < 0 || i >= static_cast<SHORT>(w->items.size())) return MRFROMSHORT(FALSE);
                w->items[i] = t;
                // If the changed entry is the selected one, the control's text must follow it.
                isSel = w->sel == i;
            }
            if (isSel) storeText(hwnd, t);
            return MRFROMSHORT(TRUE);
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The dropped list of a drop-down list: a click on an entry chooses it.
MRESULT EXPENTRY listProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The press is only used up; the choice is made where the button is released.
    if (msg == WM_BUTTON1DOWN) return MRFROMSHORT(TRUE);
    if (msg == WM_BUTTON1UP) {
        HWND combo;
        LONG index;
        {
            Lock lk(S().m);
            Window* w = find(hwnd);
            if (!w) return nullptr;
            combo = w->owner;
            LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
            // Rows count from the top while y counts from the bottom. In a list 56 high with rows
            // of 18, y 38 gives 17 / 18 = 0 and y 37 gives 18 / 18 = 1. With three entries, y 0
            // gives 3, which is no entry and leaves the list open.
            index = (w->cy - 1 - y) / rowHeight();
            Window* c = find(combo);
            if (!c || index < 0 || index >= static_cast<LONG>(c->items.size())) return MRFROMSHORT(TRUE);
        }
        // The owner is told of the choice while the list is still down. Its handler may destroy
        // the control, which closeList() allows for by looking it up again.
        selectEntry(combo, index, true);
        closeList(combo);
        setFocus(combo);
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Where entry i of a dropped list lies, in screen coordinates (for the
// robot): false when the list is not dropped or has no such entry.
bool listEntryCentre(HWND combo, LONG i, LONG& x, LONG& y) {
    // No lock is taken here, so the caller has to hold it while the windows are looked up and
    // read.
    Window* c = find(combo);
    if (!c || !c->dropped) return false;
    Window* p = find(c->popup);
    if (!p || i < 0 || i >= static_cast<LONG>(c->items.size())) return false;
    LONG sx, sy;
    screenOrigin(p, sx, sy);
    x = sx + p->cx / 2;
    // The inverse of the row calculation in listProc(). In a list 56 high with rows of 18, entry 1
    // gives 56 - 1 - 18 - 9 = 28 above the list's bottom, which listProc() turns back into 27 / 18
    // = 1.
    y = sy + p->cy - 1 - i * rowHeight() - rowHeight() / 2;
    return true;
}

}  // namespace zel::win
