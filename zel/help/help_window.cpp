#include "help/help_window.h"

#include <zel/help.h>

#include "window/query.h"

#include <vector>

namespace zel::help {
namespace {

constexpr const char* CLIENT_CLASS = "ZelHelpPanel";
constexpr USHORT TITLE_ID = 1;
constexpr USHORT FIRST_LINE_ID = 2;
// A line of the panel, and the margin around the text, in dialog units.
constexpr LONG LINE_HEIGHT_DLU = 10;
constexpr LONG MARGIN_DLU = 6;
// Esc, wherever the focus is inside the help window: the frame's
// accelerator table turns it into this command for the client.
constexpr USHORT CMD_CLOSE = 1;
const ACCEL CLOSE_KEYS[] = {{AF_VIRTUALKEY, VK_ESC, CMD_CLOSE}};

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT: {
            RECTL rc;
            HPS ps = WinBeginPaint(hwnd, 0, &rc);
            WinQueryWindowRect(hwnd, &rc);
            WinFillRect(ps, &rc, SYSCLR_WINDOW);
            WinEndPaint(ps);
            return nullptr;
        }
        case WM_COMMAND:
            if (SHORT1FROMMP(mp1) != CMD_CLOSE) return nullptr;
            [[fallthrough]];
        case WM_CLOSE:
            // Closing the help window ends nothing but the window.
            if (auto* self = static_cast<HelpWindow*>(WinQueryWindowPtr(hwnd, QWL_USER))) self->hide();
            return nullptr;
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return out;
}

}  // namespace

void HelpWindow::show(const std::string& windowTitle, const std::string& panelTitle, const std::string& text) {
    if (frame_ && !WinIsWindow(0, frame_)) frame_ = client_ = 0;
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    if (!frame_) {
        WinRegisterClass(0, CLIENT_CLASS, clientProc, CS_SIZEREDRAW, sizeof(void*));
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, CLIENT_CLASS, windowTitle.c_str(), 0, 0,
                                    HELPWINDOW_ID, &client_);
        if (!frame_) return;
        WinSetWindowPtr(client_, QWL_USER, this);
        // Low and to the right, so that the menu bar and the top left of the
        // program's window stay in view.
        accel_ = WinCreateAccelTable(0, CLOSE_KEYS, 1);
        WinSetAccelTable(0, accel_, frame_);
        WinSetWindowPos(frame_, HWND_TOP, sw / 3, sh / 16, sw * 5 / 8, sh * 5 / 8, SWP_SIZE | SWP_MOVE);
    } else {
        WinSetWindowText(frame_, windowTitle.c_str());
    }
    // Where the focus belongs once help is closed (past a menu in menu mode).
    HWND focus = zel::win::query::settledFocus();
    if (!inside(focus)) returnFocus_ = focus;
    // The panel replaces whatever the window showed before.
    for (HWND c; (c = WinQueryWindow(client_, QW_TOP)) != 0;) WinDestroyWindow(c);
    RECTL rc;
    WinQueryWindowRect(client_, &rc);
    LONG lineH = zel::win::query::dialogUnitsY(LINE_HEIGHT_DLU), margin = zel::win::query::dialogUnitsX(MARGIN_DLU);
    LONG width = rc.xRight - rc.xLeft - 2 * margin;
    LONG y = rc.yTop - margin - lineH;
    WinCreateWindow(client_, WC_STATIC, panelTitle.c_str(), WS_VISIBLE | SS_TEXT, margin, y, width, lineH, client_,
                    HWND_TOP, TITLE_ID, nullptr, nullptr);
    y -= lineH * 3 / 2;
    USHORT id = FIRST_LINE_ID;
    for (const std::string& line : linesOf(text)) {
        // Lines below the window's bottom are still created, so that a
        // larger window shows them; they are simply clipped.
        WinCreateWindow(client_, WC_STATIC, line.c_str(), WS_VISIBLE | SS_TEXT, margin, y, width, lineH, client_,
                        HWND_TOP, id++, nullptr, nullptr);
        y -= lineH;
    }
    WinSetWindowPos(frame_, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
    WinInvalidateRect(frame_, nullptr, TRUE);
}

bool HelpWindow::inside(HWND h) const {
    for (; h && h != HWND_DESKTOP; h = WinQueryWindow(h, QW_PARENT))
        if (h == frame_) return true;
    return false;
}

void HelpWindow::hide() {
    bool hadFocus = inside(WinQueryFocus(HWND_DESKTOP));
    WinShowWindow(frame_, FALSE);
    // The focus goes back where it was when help was asked for.
    if ((hadFocus || !WinQueryFocus(HWND_DESKTOP)) && returnFocus_ && WinIsWindow(0, returnFocus_))
        WinSetFocus(HWND_DESKTOP, returnFocus_);
}

void HelpWindow::destroy() {
    if (frame_ && WinIsWindow(0, frame_)) WinDestroyWindow(frame_);
    if (accel_) WinDestroyAccelTable(accel_);
    frame_ = client_ = 0;
    accel_ = 0;
}

}  // namespace zel::help
