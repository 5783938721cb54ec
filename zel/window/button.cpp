// Buttons: push buttons and check boxes. A press by the mouse holds the
// button down until the button comes up again, inside it (a click) or
// outside (nothing); the space bar clicks the focused button. A check box
// tells its owner with WM_CONTROL, a push button gives it WM_COMMAND.
#include "internal.h"

namespace zel::win {

namespace {

bool isCheckBox(const Window& w) {
    ULONG p = w.style & BS_PRIMARYSTYLES;
    return p == BS_CHECKBOX || p == BS_AUTOCHECKBOX;
}

// A click on a button: a check box toggles (automatic ones) and tells its
// owner; a push button gives its owner the command.
void click(HWND hwnd, USHORT code, bool mouse) {
    HWND owner;
    USHORT id;
    bool check;
    {
        Locked<ButtonState> b(hwnd);
        if (!b) return;
        const Window& w = b.window();
        owner = w.owner;
        id = w.id;
        check = isCheckBox(w);
        if ((w.style & BS_PRIMARYSTYLES) == BS_AUTOCHECKBOX) {
            b->check = b->check ? 0 : 1;
            markInvalid(&b.window());
            noteChange();
        }
    }
    if (!owner) return;
    if (check)
        WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, code), MPFROMHWND(hwnd));
    else
        WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, mouse ? TRUE : FALSE));
}

// The button goes down (a double click on a check box is a click of its
// own, its second press does not hold it down).
MRESULT onButtonDown(HWND hwnd, ULONG msg) {
    if (!isEnabled(hwnd)) return MRFROMSHORT(TRUE);
    bool takeFocus;
    bool checkBox;
    {
        Locked<ButtonState> b(hwnd);
        if (!b) return nullptr;
        takeFocus = !(b.window().style & BS_NOPOINTERFOCUS);
        checkBox = isCheckBox(b.window());
        if (msg == WM_BUTTON1DOWN || !checkBox) {
            b->pressed = true;
            b->hilite = true;
            markInvalid(&b.window());
        }
    }
    if (takeFocus) setFocus(hwnd);
    if (msg == WM_BUTTON1DBLCLK && checkBox) click(hwnd, BN_DBLCLICKED, true);
    return MRFROMSHORT(TRUE);
}

// Released inside a pressed button: a click; outside: nothing.
MRESULT onButtonUp(HWND hwnd, MPARAM mp1) {
    bool was;
    {
        Locked<ButtonState> b(hwnd);
        if (!b) return nullptr;
        const Window& w = b.window();
        LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        bool inside = x >= 0 && y >= 0 && x < w.cx && y < w.cy;
        was = b->pressed && inside;
        b->pressed = false;
        b->hilite = false;
        markInvalid(&b.window());
    }
    if (was) click(hwnd, BN_CLICKED, true);
    return MRFROMSHORT(TRUE);
}

// The space bar (without Alt or Ctrl) clicks; every other key goes on.
MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT kc = SHORT1FROMMP(mp1);
    bool space =
        ((kc & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_SPACE) || ((kc & KC_CHAR) && SHORT1FROMMP(mp2) == ' ');
    if (space && !(kc & (KC_ALT | KC_CTRL))) {
        if (!(kc & KC_KEYUP) && isEnabled(hwnd)) click(hwnd, BN_CLICKED, false);
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT onQueryCheck(HWND hwnd) {
    Locked<ButtonState> b(hwnd);
    return b ? MRFROMSHORT(b->check) : nullptr;
}

// Answers the check state it had.
MRESULT onSetCheck(HWND hwnd, MPARAM mp1) {
    Locked<ButtonState> b(hwnd);
    if (!b) return nullptr;
    USHORT old = b->check;
    b->check = SHORT1FROMMP(mp1);
    markInvalid(&b.window());
    return MRFROMSHORT(old);
}

MRESULT onQueryHilite(HWND hwnd) {
    Locked<ButtonState> b(hwnd);
    return b ? MRFROMSHORT(b->hilite) : nullptr;
}

// Answers the highlight it had.
MRESULT onSetHilite(HWND hwnd, MPARAM mp1) {
    Locked<ButtonState> b(hwnd);
    if (!b) return nullptr;
    bool old = b->hilite;
    b->hilite = SHORT1FROMMP(mp1) != 0;
    markInvalid(&b.window());
    return MRFROMSHORT(old);
}

MRESULT onSetDefault(HWND hwnd, MPARAM mp1) {
    Locked<> w(hwnd);
    if (!w) return nullptr;
    if (SHORT1FROMMP(mp1))
        w->style |= BS_DEFAULT;
    else
        w->style &= ~static_cast<ULONG>(BS_DEFAULT);
    markInvalid(w.get());
    return MRFROMSHORT(TRUE);
}

}  // namespace

MRESULT EXPENTRY buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_BUTTON1DOWN:
        case WM_BUTTON1DBLCLK: return onButtonDown(hwnd, msg);
        case WM_BUTTON1UP: return onButtonUp(hwnd, mp1);
        case WM_CHAR: return onChar(hwnd, mp1, mp2);
        case BM_CLICK: click(hwnd, BN_CLICKED, false); return nullptr;
        case BM_QUERYCHECK: return onQueryCheck(hwnd);
        case BM_SETCHECK: return onSetCheck(hwnd, mp1);
        case BM_QUERYHILITE: return onQueryHilite(hwnd);
        case BM_SETHILITE: return onSetHilite(hwnd, mp1);
        case BM_SETDEFAULT: return onSetDefault(hwnd, mp1);
        case WM_SETFOCUS:
        case WM_ENABLE: {
            // the focus and the enabled state show on the button
            Locked<> w(hwnd);
            if (w) markInvalid(w.get());
            return nullptr;
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace zel::win
