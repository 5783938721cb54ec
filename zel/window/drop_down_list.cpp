// Drop-down lists. The control is the entry field at the top of the
// rectangle it was created with; the rest of that rectangle is where its list
// drops down. The dropped list is a window of its own (WC_LISTBOX, owned by
// the control), tall enough for every entry; the entries and the selection
// are the control's (DropDownState). The text of a drop-down list is always
// its selected entry, or empty.
#include "graphics/font.h"
#include "internal.h"

#include <algorithm>
#include <cctype>

namespace zel::win {

namespace {

// The entry field is a line of text with a border; each entry of the list
// a line with a little room.
constexpr LONG ENTRY_FIELD_PADDING = 6;
constexpr LONG ROW_PADDING = 2;
// The list's border, above and below its rows.
constexpr LONG LIST_BORDER_HEIGHT = 2;

LONG lineHeight() { return zel::gfx::systemFont().metrics.lMaxBaselineExt; }
LONG entryHeight() { return lineHeight() + ENTRY_FIELD_PADDING; }
LONG rowHeight() { return lineHeight() + ROW_PADDING; }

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
        Locked<DropDownState> d(combo);
        if (!d) return;
        if (i < -1 || i >= static_cast<LONG>(d->items.size())) return;
        if (d->sel == i) notify = false;
        d->sel = i;
        text = i >= 0 ? d->items[i] : std::string();
        owner = d.window().owner;
        id = d.window().id;
    }
    storeText(combo, text);
    if (notify && owner) {
        WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, CBN_LBSELECT), MPFROMHWND(combo));
        WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, CBN_EFCHANGE), MPFROMHWND(combo));
    }
}

void closeList(HWND combo) {
    HWND popup = 0;
    {
        Locked<DropDownState> d(combo);
        if (!d || !d->dropped) return;
        d->dropped = false;
        popup = d->popup;
    }
    if (popup) setVisible(popup, false);
}

// Drops the list below the entry field (above it when there is no room
// below), on top of everything.
void dropList(HWND combo) {
    HWND popup;
    {
        Locked<DropDownState> d(combo);
        if (!d || d->dropped) return;
        popup = d->popup;
    }
    if (!popup) {
        popup = createWindow(HWND_DESKTOP, WC_LISTBOX, "", 0, 0, 0, 0, 0, combo, HWND_TOP, 0, nullptr);
        if (!popup) return;
    }
    {
        Locked<DropDownState> d(combo);
        Window* p = find(popup);
        if (!d || !p) return;
        const Window& w = d.window();
        d->popup = popup;
        d->dropped = true;
        LONG sx, sy;
        screenOrigin(&w, sx, sy);
        LONG rows = std::max<LONG>(1, static_cast<LONG>(d->items.size()));
        p->cx = w.cx;
        p->cy = std::min<LONG>(rows * rowHeight() + LIST_BORDER_HEIGHT, screenHeight());
        p->x = std::clamp<LONG>(sx, 0, std::max<LONG>(0, screenWidth() - p->cx));
        p->y = sy - p->cy;
        if (p->y < 0) p->y = std::min<LONG>(sy + w.cy, screenHeight() - p->cy);
        bringToTop(popup);
    }
    setVisible(popup, true);
}

void toggleList(HWND combo, bool dropped) { dropped ? closeList(combo) : dropList(combo); }

// --- the control's messages, one handler each

// The control keeps only the entry field's height, at the top of the
// rectangle it was given.
MRESULT onCreate(HWND hwnd) {
    Locked<> w(hwnd);
    if (!w) return nullptr;
    LONG eh = entryHeight();
    if (w->cy > eh) {
        w->y += w->cy - eh;
        w->cy = eh;
    }
    return nullptr;
}

// A click takes the focus and drops the list, or closes it.
MRESULT onButtonDown(HWND hwnd) {
    if (!isEnabled(hwnd)) return MRFROMSHORT(TRUE);
    setFocus(hwnd);
    bool dropped;
    {
        Locked<DropDownState> d(hwnd);
        dropped = d && d->dropped;
    }
    toggleList(hwnd, dropped);
    return MRFROMSHORT(TRUE);
}

// Up and Down move the selection; Alt+Down and F4 drop or close the list;
// Enter and Esc close a dropped list. Other keys go on.
MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT kc = SHORT1FROMMP(mp1);
    USHORT vk = SHORT2FROMMP(mp2);
    if (!(kc & KC_VIRTUALKEY)) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    LONG sel, n;
    bool dropped;
    {
        Locked<DropDownState> d(hwnd);
        if (!d) return nullptr;
        sel = d->sel;
        n = static_cast<LONG>(d->items.size());
        dropped = d->dropped;
    }
    bool down = !(kc & KC_KEYUP);
    if (vk == VK_UP || vk == VK_DOWN) {
        if (!down) return MRFROMSHORT(TRUE);
        if (vk == VK_DOWN && (kc & KC_ALT)) {
            toggleList(hwnd, dropped);
        } else {
            LONG ni = vk == VK_DOWN ? std::min(sel + 1, n - 1) : std::max<LONG>(sel - 1, 0);
            if (n > 0) selectEntry(hwnd, ni, true);
        }
        return MRFROMSHORT(TRUE);
    }
    if (vk == VK_F4) {
        if (down) toggleList(hwnd, dropped);
        return MRFROMSHORT(TRUE);
    }
    if ((vk == VK_ENTER || vk == VK_NEWLINE || vk == VK_ESC) && dropped) {
        if (down) closeList(hwnd);
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// The list closes when the focus leaves, unless it went to the list.
MRESULT onSetFocus(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (SHORT1FROMMP(mp2)) return nullptr;
    HWND to = HWNDFROMMP(mp1);
    HWND popup;
    {
        Locked<DropDownState> d(hwnd);
        popup = d ? d->popup : 0;
    }
    if (!to || to != popup) closeList(hwnd);
    return nullptr;
}

// A text is set by selecting the entry that has it (without regard to
// case); a text that is no entry is refused.
MRESULT onSetWindowParams(HWND hwnd, MPARAM mp1) {
    auto* wp = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
    if (!wp || !(wp->fsStatus & WPM_TEXT)) return nullptr;
    std::string t = wp->pszText ? wp->pszText : "";
    LONG found = -1;
    {
        Locked<DropDownState> d(hwnd);
        if (!d) return nullptr;
        for (size_t i = 0; i < d->items.size(); ++i)
            if (ieq(d->items[i], t)) {
                found = static_cast<LONG>(i);
                break;
            }
    }
    if (found < 0) return MRFROMSHORT(FALSE);
    selectEntry(hwnd, found, false);
    return MRFROMSHORT(TRUE);
}

// mp1: where (an index, LIT_END, or a sorted place); mp2: the text. Answers
// the new entry's index.
MRESULT onInsertItem(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SHORT where = static_cast<SHORT>(SHORT1FROMMP(mp1));
    std::string t = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
    Locked<DropDownState> d(hwnd);
    if (!d) return MRFROMSHORT(LIT_ERROR);
    auto& items = d->items;
    size_t pos = items.size();
    if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
        pos = 0;
        while (pos < items.size() && (where == LIT_SORTASCENDING ? items[pos] <= t : items[pos] >= t)) ++pos;
    } else if (where >= 0 && static_cast<size_t>(where) < items.size()) {
        pos = static_cast<size_t>(where);
    }
    items.insert(items.begin() + static_cast<long>(pos), t);
    if (d->sel >= static_cast<LONG>(pos)) ++d->sel;
    return MRFROMSHORT(pos);
}

// Answers the number of entries left; deleting the selection empties the
// text.
MRESULT onDeleteItem(HWND hwnd, MPARAM mp1) {
    SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
    bool wasSel;
    {
        Locked<DropDownState> d(hwnd);
        if (!d || i < 0 || i >= static_cast<SHORT>(d->items.size())) return MRFROMSHORT(0);
        d->items.erase(d->items.begin() + i);
        wasSel = d->sel == i;
        if (d->sel > i) --d->sel;
        if (wasSel) d->sel = -1;
    }
    if (wasSel) storeText(hwnd, "");
    Locked<DropDownState> d(hwnd);
    return MRFROMSHORT(d ? d->items.size() : 0);
}

MRESULT onDeleteAll(HWND hwnd) {
    {
        Locked<DropDownState> d(hwnd);
        if (!d) return nullptr;
        d->items.clear();
        d->sel = -1;
    }
    storeText(hwnd, "");
    return MRFROMSHORT(TRUE);
}

MRESULT onQueryItemCount(HWND hwnd) {
    Locked<DropDownState> d(hwnd);
    return MRFROMSHORT(d ? d->items.size() : 0);
}

// mp1: the entry; mp2: TRUE selects it, FALSE leaves nothing selected.
MRESULT onSelectItem(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
    bool on = SHORT1FROMMP(mp2) != 0;
    selectEntry(hwnd, on ? i : -1, true);
    return MRFROMSHORT(TRUE);
}

MRESULT onQuerySelection(HWND hwnd) {
    Locked<DropDownState> d(hwnd);
    return MRFROMSHORT(d && d->sel >= 0 ? d->sel : LIT_NONE);
}

// LM_QUERYITEMTEXTLENGTH answers the length of entry mp1; LM_QUERYITEMTEXT
// copies it into mp2, a buffer of SHORT2 of mp1 bytes, and answers the
// length copied.
MRESULT onQueryItemText(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
    Locked<DropDownState> d(hwnd);
    if (!d || i < 0 || i >= static_cast<SHORT>(d->items.size())) return MRFROMSHORT(0);
    const std::string& t = d->items[i];
    if (msg == LM_QUERYITEMTEXTLENGTH) return MRFROMSHORT(t.size());
    USHORT max = SHORT2FROMMP(mp1);
    char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
    if (!buf || !max) return MRFROMSHORT(0);
    size_t n = std::min<size_t>(t.size(), max - 1);
    t.copy(buf, n);
    buf[n] = 0;
    return MRFROMSHORT(n);
}

// mp1: the entry; mp2: its new text (the control's text too when it is the
// selection).
MRESULT onSetItemText(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
    std::string t = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
    bool isSel;
    {
        Locked<DropDownState> d(hwnd);
        if (!d || i < 0 || i >= static_cast<SHORT>(d->items.size())) return MRFROMSHORT(FALSE);
        d->items[i] = t;
        isSel = d->sel == i;
    }
    if (isSel) storeText(hwnd, t);
    return MRFROMSHORT(TRUE);
}

}  // namespace

MRESULT EXPENTRY comboProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: return onCreate(hwnd);
        case WM_BUTTON1DOWN: return onButtonDown(hwnd);
        case WM_CHAR: return onChar(hwnd, mp1, mp2);
        case WM_SETFOCUS: return onSetFocus(hwnd, mp1, mp2);
        case WM_SHOW:
            if (!SHORT1FROMMP(mp1)) closeList(hwnd);
            return nullptr;
        case WM_SETWINDOWPARAMS: return onSetWindowParams(hwnd, mp1);
        case LM_INSERTITEM: return onInsertItem(hwnd, mp1, mp2);
        case LM_DELETEITEM: return onDeleteItem(hwnd, mp1);
        case LM_DELETEALL: return onDeleteAll(hwnd);
        case LM_QUERYITEMCOUNT: return onQueryItemCount(hwnd);
        case LM_SELECTITEM: return onSelectItem(hwnd, mp1, mp2);
        case LM_QUERYSELECTION: return onQuerySelection(hwnd);
        case LM_QUERYITEMTEXT:
        case LM_QUERYITEMTEXTLENGTH: return onQueryItemText(hwnd, msg, mp1, mp2);
        case LM_SETITEMTEXT: return onSetItemText(hwnd, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The dropped list of a drop-down list: a click on an entry chooses it.
MRESULT EXPENTRY listProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_BUTTON1DOWN) return MRFROMSHORT(TRUE);
    if (msg == WM_BUTTON1UP) {
        HWND combo;
        LONG index;
        {
            Locked<> w(hwnd);
            if (!w) return nullptr;
            combo = w->owner;
            LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
            index = (w->cy - 1 - y) / rowHeight();
            Window* c = find(combo);
            const DropDownState* d = c ? c->dropDown() : nullptr;
            if (!d || index < 0 || index >= static_cast<LONG>(d->items.size())) return MRFROMSHORT(TRUE);
        }
        selectEntry(combo, index, true);
        closeList(combo);
        setFocus(combo);
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool listEntryCentre(HWND combo, LONG i, LONG& x, LONG& y) {
    Window* c = find(combo);
    const DropDownState* d = c ? c->dropDown() : nullptr;
    if (!d || !d->dropped) return false;
    Window* p = find(d->popup);
    if (!p || i < 0 || i >= static_cast<LONG>(d->items.size())) return false;
    LONG sx, sy;
    screenOrigin(p, sx, sy);
    x = sx + p->cx / 2;
    y = sy + p->cy - 1 - i * rowHeight() - rowHeight() / 2;
    return true;
}

}  // namespace zel::win
