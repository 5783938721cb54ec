// Entry fields (WC_ENTRYFIELD): one line of text the user edits.
//
// The text is the window's own (WinSetWindowText / WinQueryWindowText, and
// what the transcript and the robot see); the field keeps beside it the
// cursor, the anchor of the selection (the selection runs between the two),
// the first character shown, the most characters it takes and whether the
// text changed since EM_QUERYCHANGED last asked. Keys: characters replace
// the selection; Backspace and Delete remove it or the character before or
// after the cursor; Left, Right, Home and End move the cursor, with Shift
// they stretch the selection. Every other key goes on to the owner (Tab,
// Enter and Esc to the dialog). A change tells the owner with WM_CONTROL
// EN_CHANGE.
//
// The field paints itself, like a program's window: a white box (framed
// with ES_MARGIN), its text, the selection in reverse and, while it has the
// focus, the cursor as a line.
#include "graphics/font.h"
#include "internal.h"

#include <zel/dos.h>
#include <zel/paint.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace zel::win {

namespace {

constexpr size_t DEFAULT_LIMIT = 32;

struct Field {
    size_t cursor = 0, anchor = 0;
    size_t first = 0;  // the first character shown
    size_t limit = DEFAULT_LIMIT;
    bool changed = false;
    bool focus = false;
};

std::mutex fieldsMutex;
std::map<HWND, Field>& fields() {
    static auto* f = new std::map<HWND, Field>;  // never destroyed, as the window system
    return *f;
}

// The field's state, copied out and written back: a field is only used on
// its window's thread, but the map is the process's.
Field load(HWND h) {
    std::lock_guard<std::mutex> lk(fieldsMutex);
    return fields()[h];
}
void save(HWND h, const Field& f) {
    std::lock_guard<std::mutex> lk(fieldsMutex);
    fields()[h] = f;
}

ULONG styleOf(HWND h) {
    Locked<> w(h);
    return w ? w->style : 0;
}

void repaint(HWND h) {
    Locked<> w(h);
    if (w) {
        markInvalid(w.get());
        noteChange();
    }
}

void notify(HWND h, USHORT code) {
    HWND owner;
    USHORT id;
    {
        Locked<> w(h);
        if (!w) return;
        owner = w->owner ? w->owner : w->parent;
        id = w->id;
    }
    if (owner && owner != HWND_DESKTOP) WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, code), MPFROMHWND(h));
}

// The text as the field shows it.
std::string shown(const std::string& text, ULONG style) {
    return (style & ES_UNREADABLE) ? std::string(text.size(), '*') : text;
}

LONG insetOf(ULONG style) { return (style & ES_MARGIN) ? 3 : 1; }

// Keeps the cursor inside the part of the text the field shows.
void scrollToCursor(HWND h, Field& f, const std::string& text) {
    LONG width;
    {
        Locked<> w(h);
        if (!w) return;
        width = w->cx - 2 * insetOf(w->style);
    }
    std::string s = shown(text, styleOf(h));
    f.first = std::min(f.first, f.cursor);
    while (f.first < f.cursor && gfx::textWidth(std::string_view(s).substr(f.first, f.cursor - f.first)) > width)
        ++f.first;
}

// Replaces the selection with text (nothing for a plain deletion); false
// when the field is full or read-only.
bool replaceSelection(HWND h, Field& f, const std::string& with) {
    if (styleOf(h) & ES_READONLY) return false;
    std::string text = textOf(h);
    size_t a = std::min(f.anchor, f.cursor), b = std::max(f.anchor, f.cursor);
    a = std::min(a, text.size());
    b = std::min(b, text.size());
    if (text.size() - (b - a) + with.size() > f.limit) {
        notify(h, EN_OVERFLOW);
        return false;
    }
    text.replace(a, b - a, with);
    f.cursor = f.anchor = a + with.size();
    f.changed = true;
    scrollToCursor(h, f, text);
    save(h, f);
    storeText(h, text);
    notify(h, EN_CHANGE);
    return true;
}

void copySelection(HWND h, const Field& f) {
    std::string text = textOf(h);
    size_t a = std::min({f.anchor, f.cursor, text.size()}),
           b = std::min(std::max(f.anchor, f.cursor), text.size());
    if (a == b || (styleOf(h) & ES_UNREADABLE)) return;
    HAB hab = WinQueryAnchorBlock(h);
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(b - a + 1), PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE))
        return;
    text.copy(static_cast<char*>(p), b - a, a);
    static_cast<char*>(p)[b - a] = 0;
    if (!WinOpenClipbrd(hab)) {
        DosFreeMem(p);
        return;
    }
    WinEmptyClipbrd(hab);
    if (!WinSetClipbrdData(hab, static_cast<ULONG>(reinterpret_cast<uintptr_t>(p)), CF_TEXT, CFI_POINTER))
        DosFreeMem(p);
    WinCloseClipbrd(hab);
}

void paste(HWND h, Field& f) {
    HAB hab = WinQueryAnchorBlock(h);
    if (!WinOpenClipbrd(hab)) return;
    std::string text;
    if (ULONG d = WinQueryClipbrdData(hab, CF_TEXT))
        text = reinterpret_cast<const char*>(static_cast<uintptr_t>(d));
    WinCloseClipbrd(hab);
    text = text.substr(0, text.find_first_of("\r\n"));  // one line
    if (!text.empty()) replaceSelection(h, f, text);
}

MRESULT onChar(HWND h, MPARAM mp1, MPARAM mp2) {
    USHORT kc = SHORT1FROMMP(mp1);
    USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
    if (kc & KC_KEYUP) return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
    Field f = load(h);
    std::string text = textOf(h);
    bool shift = kc & KC_SHIFT;
    auto move = [&](size_t to) {
        f.cursor = std::min(to, text.size());
        if (!shift) f.anchor = f.cursor;
        scrollToCursor(h, f, text);
        save(h, f);
        repaint(h);
        return MRFROMSHORT(TRUE);
    };
    if ((kc & KC_VIRTUALKEY) && !(kc & (KC_ALT | KC_CTRL))) {
        switch (vk) {
            case VK_LEFT: return move(f.cursor > 0 ? f.cursor - 1 : 0);
            case VK_RIGHT: return move(f.cursor + 1);
            case VK_HOME: return move(0);
            case VK_END: return move(text.size());
            case VK_BACKSPACE:
                if (f.anchor == f.cursor && f.cursor > 0) f.anchor = f.cursor - 1;
                replaceSelection(h, f, "");
                return MRFROMSHORT(TRUE);
            case VK_DELETE:
                if (shift) {
                    copySelection(h, f);
                } else if (f.anchor == f.cursor) {
                    f.anchor = std::min(f.cursor + 1, text.size());
                }
                replaceSelection(h, f, "");
                return MRFROMSHORT(TRUE);
            case VK_INSERT:
                if (shift) paste(h, f);
                return MRFROMSHORT(TRUE);
        }
    }
    if ((kc & KC_VIRTUALKEY) && (kc & KC_CTRL) && vk == VK_INSERT) {
        copySelection(h, f);
        return MRFROMSHORT(TRUE);
    }
    if ((kc & KC_CHAR) && !(kc & (KC_ALT | KC_CTRL)) && ch >= 0x20 && ch < 0x100 &&
        !((kc & KC_VIRTUALKEY) &&
          (vk == VK_TAB || vk == VK_BACKTAB || vk == VK_NEWLINE || vk == VK_ENTER || vk == VK_ESC))) {
        if (!replaceSelection(h, f, std::string(1, static_cast<char>(ch)))) WinAlarm(HWND_DESKTOP, WA_WARNING);
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(h, WM_CHAR, mp1, mp2);
}

// A click puts the cursor before the character under the pointer.
MRESULT onButtonDown(HWND h, MPARAM mp1) {
    if (!isEnabled(h)) return MRFROMSHORT(TRUE);
    setFocus(h);
    Field f = load(h);
    ULONG style = styleOf(h);
    std::string s = shown(textOf(h), style);
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)) - insetOf(style);
    size_t i = f.first;
    while (i < s.size()) {
        LONG left = gfx::textWidth(std::string_view(s).substr(f.first, i - f.first));
        LONG right = gfx::textWidth(std::string_view(s).substr(f.first, i + 1 - f.first));
        if (x < (left + right) / 2) break;
        ++i;
    }
    f.cursor = f.anchor = i;
    save(h, f);
    repaint(h);
    return MRFROMSHORT(TRUE);
}

MRESULT onPaint(HWND h) {
    RECTL paint;
    HPS hps = WinBeginPaint(h, 0, &paint);
    Field f = load(h);
    ULONG style;
    LONG cx, cy;
    bool enabled = isEnabled(h);
    {
        Locked<> w(h);
        if (!w) {
            WinEndPaint(hps);
            return nullptr;
        }
        style = w->style;
        cx = w->cx;
        cy = w->cy;
    }
    RECTL all{0, 0, cx, cy};
    WinFillRect(hps, &all, CLR_WHITE);
    if (style & ES_MARGIN) {
        POINTL from{0, 0}, to{cx - 1, cy - 1};
        GpiSetColor(hps, CLR_DARKGRAY);
        GpiMove(hps, &from);
        GpiBox(hps, DRO_OUTLINE, &to, 0, 0);
    }
    std::string s = shown(textOf(h), style);
    LONG inset = insetOf(style);
    size_t first = std::min(f.first, s.size());
    size_t a = std::clamp(std::min(f.anchor, f.cursor), first, s.size());
    size_t b = std::clamp(std::max(f.anchor, f.cursor), first, s.size());
    LONG fg = enabled ? CLR_BLACK : CLR_DARKGRAY;
    // Three runs: before the selection, the selection (reversed), after it.
    const struct {
        size_t from, to;
        bool selected;
    } runs[] = {{first, a, false}, {a, b, true}, {b, s.size(), false}};
    for (const auto& r : runs) {
        if (r.from >= r.to) continue;
        LONG left = inset + gfx::textWidth(std::string_view(s).substr(first, r.from - first));
        LONG right = inset + gfx::textWidth(std::string_view(s).substr(first, r.to - first));
        if (left >= cx - inset) break;
        RECTL rc{left, inset, std::min(right, cx - inset), cy - inset};
        if (r.selected && f.focus) WinFillRect(hps, &rc, CLR_DARKBLUE);
        std::string part = s.substr(r.from, r.to - r.from);
        WinDrawText(hps, static_cast<LONG>(part.size()), part.c_str(), &rc, r.selected && f.focus ? CLR_WHITE : fg,
                    r.selected && f.focus ? CLR_DARKBLUE : CLR_WHITE, DT_LEFT | DT_VCENTER);
    }
    if (f.focus && !(style & ES_READONLY)) {
        LONG x = inset + gfx::textWidth(std::string_view(s).substr(first, std::min(f.cursor, s.size()) - first));
        POINTL top{x, cy - inset - 1}, bottom{x, inset};
        GpiSetColor(hps, CLR_BLACK);
        GpiMove(hps, &bottom);
        GpiLine(hps, &top);
    }
    WinEndPaint(hps);
    return nullptr;
}

}  // namespace

MRESULT EXPENTRY entryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: {
            Field f;
            f.limit = std::max(DEFAULT_LIMIT, textOf(hwnd).size());
            f.cursor = f.anchor = textOf(hwnd).size();
            save(hwnd, f);
            return nullptr;
        }
        case WM_DESTROY: {
            std::lock_guard<std::mutex> lk(fieldsMutex);
            fields().erase(hwnd);
            return nullptr;
        }
        case WM_PAINT: return onPaint(hwnd);
        case WM_CHAR: return onChar(hwnd, mp1, mp2);
        case WM_BUTTON1DOWN:
        case WM_BUTTON1DBLCLK: return onButtonDown(hwnd, mp1);
        case WM_BUTTON1UP: return MRFROMSHORT(TRUE);
        case WM_SETFOCUS: {
            Field f = load(hwnd);
            f.focus = SHORT1FROMMP(mp2) != 0;
            if (f.focus) {  // a field that gets the focus selects its text
                f.anchor = 0;
                f.cursor = textOf(hwnd).size();
            }
            save(hwnd, f);
            repaint(hwnd);
            notify(hwnd, f.focus ? EN_SETFOCUS : EN_KILLFOCUS);
            return nullptr;
        }
        case WM_SETWINDOWPARAMS: {
            auto* wp = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
            if (!wp || !(wp->fsStatus & WPM_TEXT)) return nullptr;
            Field f = load(hwnd);
            std::string text = wp->pszText ? wp->pszText : "";
            if (text.size() > f.limit) text.resize(f.limit);
            f.cursor = f.anchor = text.size();
            f.first = 0;
            f.changed = true;
            scrollToCursor(hwnd, f, text);
            save(hwnd, f);
            storeText(hwnd, text);
            notify(hwnd, EN_CHANGE);
            return MRFROMSHORT(TRUE);
        }
        case EM_QUERYCHANGED: {
            Field f = load(hwnd);
            bool was = f.changed;
            f.changed = false;
            save(hwnd, f);
            return MRFROMSHORT(was);
        }
        case EM_QUERYSEL: {
            Field f = load(hwnd);
            return MRFROM2SHORT(std::min(f.anchor, f.cursor), std::max(f.anchor, f.cursor));
        }
        case EM_SETSEL: {
            Field f = load(hwnd);
            size_t n = textOf(hwnd).size();
            f.anchor = std::min<size_t>(SHORT1FROMMP(mp1), n);
            f.cursor = std::min<size_t>(SHORT2FROMMP(mp1), n);
            scrollToCursor(hwnd, f, textOf(hwnd));
            save(hwnd, f);
            repaint(hwnd);
            return MRFROMSHORT(TRUE);
        }
        case EM_SETTEXTLIMIT: {
            Field f = load(hwnd);
            f.limit = SHORT1FROMMP(mp1);
            save(hwnd, f);
            return MRFROMSHORT(TRUE);
        }
        case EM_QUERYREADONLY: return MRFROMSHORT((styleOf(hwnd) & ES_READONLY) != 0);
        case EM_SETREADONLY: {
            Locked<> w(hwnd);
            if (!w) return nullptr;
            bool was = (w->style & ES_READONLY) != 0;
            if (SHORT1FROMMP(mp1))
                w->style |= ES_READONLY;
            else
                w->style &= ~static_cast<ULONG>(ES_READONLY);
            markInvalid(w.get());
            return MRFROMSHORT(was);
        }
        case EM_CLEAR:
        case EM_CUT:
        case EM_COPY:
        case EM_PASTE: {
            Field f = load(hwnd);
            if (msg == EM_COPY || msg == EM_CUT) copySelection(hwnd, f);
            if (msg == EM_CLEAR || msg == EM_CUT) replaceSelection(hwnd, f, "");
            if (msg == EM_PASTE) paste(hwnd, f);
            return MRFROMSHORT(TRUE);
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace zel::win
