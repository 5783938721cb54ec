// Dialogs from templates, the modal loop, the default dialog procedure with
// its keys, and message boxes built from their style.
#include "control/threads.h"
#include "control/transcript.h"
#include "graphics/font.h"
#include "internal.h"
#include "observe.h"

#include <algorithm>
#include <cstring>

namespace zel::win {

namespace {

bool focusable(const Window* w) {
    if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) return false;
    return w->kind == Kind::Button || w->kind == Kind::Combo || w->kind == Kind::List ||
           w->kind == Kind::Generic;
}

// The dialog's controls in template order (lock held).
std::vector<Window*> controlsOf(Window* dlg) {
    std::vector<Window*> out;
    for (HWND c : dlg->children) {
        Window* w = find(c);
        if (w && w->id < FIRST_FRAME_CONTROL_ID) out.push_back(w);
    }
    std::sort(out.begin(), out.end(), [](Window* a, Window* b) { return a->serial < b->serial; });
    return out;
}

HWND firstTabStop(Window* dlg) {
    std::vector<Window*> cs = controlsOf(dlg);
    for (Window* w : cs)
        if (focusable(w) && (w->style & WS_TABSTOP)) return w->h;
    for (Window* w : cs)
        if (focusable(w)) return w->h;
    return 0;
}

// The control of dlg that holds the focus, or -1 (lock held).
int focusIndex(const std::vector<Window*>& cs) {
    Window* f = find(windowSystem().focus);
    for (size_t i = 0; i < cs.size(); ++i)
        if (f && isDescendant(f, cs[i]->h)) return static_cast<int>(i);
    return -1;
}

HWND moveFocus(Window* dlg, USHORT vk) {
    std::vector<Window*> cs = controlsOf(dlg);
    int n = static_cast<int>(cs.size());
    if (n == 0) return 0;
    int cur = focusIndex(cs);
    if (vk == VK_TAB || vk == VK_BACKTAB) {
        int dir = vk == VK_TAB ? 1 : -1;
        int i = cur < 0 ? (dir > 0 ? -1 : n) : cur;
        for (int k = 0; k < n; ++k) {
            i = ((i + dir) % n + n) % n;
            if (focusable(cs[i]) && (cs[i]->style & WS_TABSTOP)) return cs[i]->h;
        }
        return 0;
    }
    if (cur < 0) return firstTabStop(dlg);
    int start = cur;
    while (start > 0 && !(cs[start]->style & WS_GROUP)) --start;
    int end = cur + 1;
    while (end < n && !(cs[end]->style & WS_GROUP)) ++end;
    int len = end - start;
    int dir = (vk == VK_DOWN || vk == VK_RIGHT) ? 1 : -1;
    int i = cur - start;
    for (int k = 0; k < len; ++k) {
        i = ((i + dir) % len + len) % len;
        if (focusable(cs[start + i])) return cs[start + i]->h;
    }
    return 0;
}

HWND defaultButton(Window* dlg) {
    std::vector<Window*> cs = controlsOf(dlg);
    Window* f = find(windowSystem().focus);
    if (f && f->kind == Kind::Button && (f->style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON && isDescendant(f, dlg->h))
        return f->h;
    for (Window* w : cs)
        if (w->kind == Kind::Button && (w->style & BS_DEFAULT) && focusable(w)) return w->h;
    return 0;
}

// The modal loop of dialogs and message boxes: shows the window, disables
// its owner, runs the thread's messages until the window is dismissed (or a
// WM_QUIT comes), then gives the focus back.
ULONG runModal(HWND dlg) {
    WindowSystem& s = windowSystem();
    HWND owner = 0, prevFocus;
    bool disabledOwner = false;
    HWND focusTo = 0;
    {
        // Any window may run the loop; only a frame can be dismissed.
        Locked<> w(dlg);
        if (!w || !currentQueue() || w->q != currentQueue()) return DID_ERROR;
        owner = w->owner;
        Window* o = find(owner);
        disabledOwner = o && o->kind != Kind::Desktop && !(o->style & WS_DISABLED);
        prevFocus = s.focus;
        if (FrameState* f = w->frame()) {
            f->dismissed = false;
            f->inModalLoop = true;
        }
    }
    // A modal dialog disables its owner while it runs.
    if (disabledOwner) WinEnableWindow(owner, FALSE);
    setVisible(dlg, true);
    {
        Locked<> w(dlg);
        // The focus goes to the first tab stop, unless the dialog procedure
        // chose a control at WM_INITDLG. A dialog that activated itself there
        // (moving and showing itself) holds the focus on its frame: that
        // counts as no choice.
        bool inside = s.focus && isDescendant(find(s.focus), dlg);
        bool chosen = w && w->frame() && w->frame()->focusChosen;
        if (w && (!inside || (s.focus == dlg && !chosen))) {
            focusTo = chosen ? 0 : firstTabStop(w.get());
            if (!focusTo && !inside) focusTo = dlg;
        }
    }
    setActive(dlg);
    if (focusTo) setFocus(focusTo);
    ULONG result = DID_ERROR;
    for (;;) {
        {
            Locked<> w(dlg);
            if (!w) break;
            if (const FrameState* f = w->frame(); f && f->dismissed) {
                result = f->result;
                break;
            }
        }
        QMSG m;
        if (!takeForModal(&m)) break;
        if (m.msg == WM_QUIT) {
            // The quit is for the loop outside this one: put it back.
            Lock lk(s.mutex);
            if (Queue* q = currentQueue()) q->posted.push_front(m);
            break;
        }
        WinDispatchMsg(0, &m);
    }
    {
        Locked<FrameState> f(dlg);
        if (f) f->inModalLoop = false;
    }
    // The owner is enabled again before it takes the activation back.
    setVisible(dlg, false, false);
    if (disabledOwner) WinEnableWindow(owner, TRUE);
    HWND back = 0;
    {
        Lock lk(s.mutex);
        Window* pf = find(prevFocus);
        if (pf && visibleChain(pf) && !isDescendant(pf, dlg)) back = prevFocus;
        else if (Window* o = find(owner); o && visibleChain(o)) back = owner;
        // A focus the dialog's procedure placed outside it stays; one that
        // only came to a frame with the activation settles as above.
        Window* f = find(s.focus);
        if (f && !isDescendant(f, dlg) && f->parent != HWND_DESKTOP) back = 0;
    }
    if (back)
        setFocus(back);
    else
        passActivationOn(dlg);
    return result;
}

}  // namespace

}  // namespace zel::win

using namespace zel::win;

namespace {

// The low bits of a message box's style say which buttons it has (MB_OK ...).
constexpr ULONG MESSAGE_BOX_BUTTON_BITS = 0x000F;
// A message box's icon is this many pixels square.
constexpr LONG ICON_SIZE = 32;

ULONG frameStyleFor(ULONG fcf, ULONG style) {
    if (fcf & FCF_DLGBORDER) style |= FS_DLGBORDER;
    if (fcf & FCF_SIZEBORDER) style |= FS_SIZEBORDER;
    if (fcf & FCF_BORDER) style |= FS_BORDER;
    return style;
}

const char* mbidName(ULONG id) {
    switch (id) {
        case MBID_OK: return "OK";
        case MBID_CANCEL: return "CANCEL";
        case MBID_ABORT: return "ABORT";
        case MBID_RETRY: return "RETRY";
        case MBID_IGNORE: return "IGNORE";
        case MBID_YES: return "YES";
        case MBID_NO: return "NO";
        case MBID_HELP: return "HELP";
        case MBID_ENTER: return "ENTER";
    }
    return "ERROR";
}

bool hasChild(HWND parent, USHORT id) { return WinWindowFromID(parent, id) != 0; }

MRESULT EXPENTRY msgBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) {
        USHORT id = SHORT1FROMMP(mp1);
        USHORT boxId;
        {
            Locked<> w(hwnd);
            if (!w) return nullptr;
            boxId = w->id;
        }
        if (id == MBID_HELP) {
            // The help manager answers for the box by its id; without one
            // the request goes nowhere.
            askHelp(hwnd, HLPM_WINDOW, static_cast<SHORT>(boxId), static_cast<SHORT>(boxId));
            return nullptr;
        }
        if (!hasChild(hwnd, id)) return nullptr;  // Esc without a Cancel button
        zel::transcript::line("answer msgbox " + std::to_string(boxId) + " " + mbidName(id));
        WinDismissDlg(hwnd, id);
        return nullptr;
    }
    if (msg == WM_CLOSE) {
        if (hasChild(hwnd, MBID_CANCEL)) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(MBID_CANCEL), nullptr);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

extern "C" {

HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams) {
    zel::threads::checkpoint();
    const DLGTEMPLATE* t = findDialogRes(hmod, idDlg);
    if (!t) return 0;
    ULONG fcf = t->flCreateFlags;
    ULONG style = frameStyleFor(fcf, t->flStyle & ~WS_VISIBLE);
    std::string title = (fcf & FCF_TITLEBAR) && t->pszTitle ? t->pszTitle : "";
    // The template's height is what lies below the title bar: our system font
    // makes a dialog unit smaller than the title bar's share of it, so a
    // control at the template's top would otherwise sit under the title. The
    // frame grows upwards by the title bar; every control keeps its place
    // from the lower left.
    LONG titleRoom = (fcf & FCF_TITLEBAR) ? titleBarHeight() : 0;
    HWND dlg = createWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, title, style, dluX(t->x),
                            dluY(t->y), dluX(t->cx), dluY(t->cy) + titleRoom, hwndOwner, HWND_TOP, t->id,
                            nullptr, TopKind::Dialog, hmod);
    if (!dlg) return 0;
    {
        Locked<FrameState> d(dlg);
        d->fcf = fcf;
        d.window().proc = pfnDlgProc ? pfnDlgProc : WinDefDlgProc;
    }
    addDialogFrameControls(dlg, fcf, title);
    for (ULONG i = 0; i < t->cItems; ++i) {
        const DLGITEM& it = t->items[i];
        createWindow(dlg, it.pszClass ? it.pszClass : WC_STATIC, it.pszText ? it.pszText : "", it.flStyle,
                     dluX(it.x), dluY(it.y), dluX(it.cx), dluY(it.cy), dlg, HWND_BOTTOM, it.id, nullptr);
    }
    layoutFrame(dlg);
    HWND candidate;
    {
        Locked<> w(dlg);
        candidate = w ? firstTabStop(w.get()) : 0;
    }
    MRESULT chose = WinSendMsg(dlg, WM_INITDLG, MPFROMHWND(candidate), pCreateParams);
    {
        Locked<FrameState> d(dlg);
        if (d) d->focusChosen = chose != nullptr;
    }
    if (t->flStyle & WS_VISIBLE) setVisible(dlg, true);
    return dlg;
}

ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
    zel::threads::checkpoint();
    return runModal(hwndDlg);
}

ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams) {
    zel::threads::checkpoint();
    HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (!dlg) return DID_ERROR;
    ULONG r = runModal(dlg);
    WinDestroyWindow(dlg);
    return r;
}

BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    zel::threads::checkpoint();
    bool otherThread, inLoop;
    {
        Locked<FrameState> d(hwndDlg);
        if (!d) return FALSE;
        d->dismissed = true;
        d->result = usResult;
        otherThread = d.window().q != currentQueue();
        inLoop = d->inModalLoop;
    }
    setVisible(hwndDlg, false, !inLoop);
    if (otherThread) WinPostMsg(hwndDlg, WM_NULL, nullptr, nullptr);  // wakes its loop
    return TRUE;
}

MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    zel::threads::checkpoint();
    switch (msg) {
        case WM_INITDLG: return nullptr;
        case WM_COMMAND: WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1)); return nullptr;
        case WM_CLOSE:
            WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return nullptr;
        case WM_CHAR: {
            USHORT kc = SHORT1FROMMP(mp1);
            USHORT vk = SHORT2FROMMP(mp2);
            if ((kc & KC_KEYUP) || !(kc & KC_VIRTUALKEY)) return nullptr;
            switch (vk) {
                case VK_ENTER:
                case VK_NEWLINE: {
                    HWND b;
                    {
                        Locked<> w(hwndDlg);
                        b = w ? defaultButton(w.get()) : 0;
                    }
                    if (b)
                        WinSendMsg(b, BM_CLICK, nullptr, nullptr);
                    else
                        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
                    return MRFROMSHORT(TRUE);
                }
                case VK_ESC:
                    WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
                    return MRFROMSHORT(TRUE);
                case VK_TAB:
                case VK_BACKTAB:
                case VK_UP:
                case VK_DOWN:
                case VK_LEFT:
                case VK_RIGHT: {
                    HWND to;
                    {
                        Locked<> w(hwndDlg);
                        to = w ? moveFocus(w.get(), vk) : 0;
                    }
                    if (to) setFocus(to);
                    return MRFROMSHORT(TRUE);
                }
            }
            return nullptr;
        }
    }
    return frameProc(hwndDlg, msg, mp1, mp2);
}

MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    zel::threads::checkpoint();
    HWND c = WinWindowFromID(hwndDlg, idItem);
    return c ? WinSendMsg(c, msg, mp1, mp2) : nullptr;
}

BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    zel::threads::checkpoint();
    HWND c = WinWindowFromID(hwndDlg, idItem);
    return c ? WinSetWindowText(c, pszText) : FALSE;
}

ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) {
    zel::threads::checkpoint();
    HWND c = WinWindowFromID(hwndDlg, idItem);
    if (!c) {
        if (pszText && lMaxText > 0) pszText[0] = 0;
        return 0;
    }
    return static_cast<ULONG>(WinQueryWindowText(c, lMaxText, pszText));
}

ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                             ULONG flStyle) {
    zel::threads::checkpoint();
    if (!currentQueue()) return MBID_ERROR;
    struct Btn {
        ULONG id;
        const char* label;
    };
    std::vector<Btn> btns;
    switch (flStyle & MESSAGE_BOX_BUTTON_BITS) {
        case MB_OK: btns = {{MBID_OK, "OK"}}; break;
        case MB_OKCANCEL: btns = {{MBID_OK, "OK"}, {MBID_CANCEL, "Cancel"}}; break;
        case MB_RETRYCANCEL: btns = {{MBID_RETRY, "Retry"}, {MBID_CANCEL, "Cancel"}}; break;
        case MB_ABORTRETRYIGNORE: btns = {{MBID_ABORT, "Abort"}, {MBID_RETRY, "Retry"}, {MBID_IGNORE, "Ignore"}}; break;
        case MB_YESNO: btns = {{MBID_YES, "Yes"}, {MBID_NO, "No"}}; break;
        case MB_YESNOCANCEL: btns = {{MBID_YES, "Yes"}, {MBID_NO, "No"}, {MBID_CANCEL, "Cancel"}}; break;
        case MB_CANCEL: btns = {{MBID_CANCEL, "Cancel"}}; break;
        case MB_ENTER: btns = {{MBID_ENTER, "Enter"}}; break;
        case MB_ENTERCANCEL: btns = {{MBID_ENTER, "Enter"}, {MBID_CANCEL, "Cancel"}}; break;
        default: return MBID_ERROR;
    }
    size_t defIndex = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
    if (defIndex >= btns.size()) defIndex = 0;
    if (flStyle & MB_HELP) btns.push_back({MBID_HELP, "Help"});
    ULONG icon = flStyle & observe::MESSAGE_BOX_ICON_BITS;

    // Layout in pixels: icon and word-wrapped text above a row of buttons.
    const auto& fm = zel::gfx::systemFont().metrics;
    LONG lineH = fm.lMaxBaselineExt;
    LONG margin = 10, border = DIALOG_BORDER, title = titleBarHeight();
    LONG iconW = icon ? ICON_SIZE + margin : 0;
    LONG maxText = screenWidth() * 3 / 5;
    std::string text = pszText ? pszText : "";
    std::vector<std::string> lines = zel::gfx::wrapText(text, maxText);
    LONG textW = 0;
    for (auto& l : lines) textW = std::max<LONG>(textW, zel::gfx::textWidth(l));
    LONG textH = std::max<LONG>(1, static_cast<LONG>(lines.size())) * lineH;
    // the buttons are as high as a dialog's (13 dialog units)
    LONG bh = dluY(13), gap = 8, rowW = 0;
    std::vector<LONG> bw;
    for (auto& b : btns) {
        bw.push_back(std::max<LONG>(zel::gfx::textWidth(b.label) + 20, fm.lAveCharWidth * 10));
        rowW += bw.back();
    }
    rowW += gap * static_cast<LONG>(btns.size() - 1);
    LONG innerW = std::max(iconW + textW, rowW);
    LONG cx = std::min<LONG>(innerW + 2 * margin + 2 * border, screenWidth());
    LONG bodyH = std::max<LONG>(textH, icon ? ICON_SIZE : 0);
    LONG cy = std::min<LONG>(title + 3 * margin + bodyH + bh + 2 * border, screenHeight());
    LONG x = (screenWidth() - cx) / 2, y = (screenHeight() - cy) / 2;

    HWND box = createWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, pszCaption ? pszCaption : "",
                            FS_DLGBORDER, x, y, cx, cy, hwndOwner, HWND_TOP, idWindow, nullptr, TopKind::MsgBox);
    if (!box) return MBID_ERROR;
    {
        Locked<FrameState> b(box);
        b->fcf = FCF_TITLEBAR | FCF_DLGBORDER;
        b->mbStyle = flStyle;
        b.window().proc = msgBoxProc;
    }
    addDialogFrameControls(box, FCF_TITLEBAR, pszCaption ? pszCaption : "");
    if (flStyle & MB_MOVEABLE) addMessageBoxSystemMenu(box);
    LONG bodyY = border + 2 * margin + bh;
    if (icon) {
        char t[8];
        std::snprintf(t, sizeof t, "#%u", static_cast<unsigned>(icon));
        HWND ic = createWindow(box, WC_STATIC, t, WS_VISIBLE | SS_ICON, border + margin, bodyY + bodyH - ICON_SIZE,
                               ICON_SIZE, ICON_SIZE, box, HWND_BOTTOM, MSGBOX_ICON_ID, nullptr);
        Locked<StaticState> st(ic);
        if (st) st->iconId = observe::SYSTEM_ICON | icon;
    }
    createWindow(box, WC_STATIC, text, WS_VISIBLE | SS_TEXT | DT_LEFT | DT_WORDBREAK, border + margin + iconW,
                 bodyY + bodyH - textH, textW, textH, box, HWND_BOTTOM, MSGBOX_TEXT_ID, nullptr);
    LONG bx = (cx - rowW) / 2;
    for (size_t i = 0; i < btns.size(); ++i) {
        ULONG st = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        if (i == 0) st |= WS_GROUP;
        if (i == defIndex) st |= BS_DEFAULT;
        // Clicking Help leaves the focus where it was, so that Enter still
        // gives the default answer after help was shown.
        if (btns[i].id == MBID_HELP) st |= BS_HELP | BS_NOPOINTERFOCUS;
        createWindow(box, WC_BUTTON, btns[i].label, st, bx, border + margin, bw[i], bh, box, HWND_BOTTOM, btns[i].id,
                     nullptr);
        bx += bw[i] + gap;
    }
    layoutFrame(box);
    // The default button has the focus.
    HWND def = WinWindowFromID(box, btns[defIndex].id);
    setVisible(box, true);
    setActive(box);
    if (def) setFocus(def);
    ULONG r = runModal(box);
    WinDestroyWindow(box);
    return r;
}

}  // extern "C"
