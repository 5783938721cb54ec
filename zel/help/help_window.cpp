/*
 * Shows help text or a selectable list in a Presentation Manager frame window. show() and
 * showList() have open() create or reuse the frame, layout() turn the content into rows, and
 * render() build static child windows for the rows in view. clientProc() passes keys, clicks,
 * scroll commands and size changes to the HelpWindow stored in the client's window words, which
 * changes top_ or sel_ and renders again. Whether entries_ is empty decides between panel and list
 * behaviour throughout. Rows depend on the client's width, so layout() must run before render()
 * whenever the content or the size changes.
 */
#include "help/help_window.h"

#include <zel/help.h>

#include "help/placement.h"
#include "window/query.h"

#include <algorithm>

namespace zel::help {
namespace {

constexpr const char* CLIENT_CLASS = "ZelHelpPanel";
constexpr USHORT TITLE_ID = 1;
// The first row shown gets this id, the next one 3, and so on; the cells of a table row share one
// id.
constexpr USHORT FIRST_LINE_ID = 2;
// Clear of the ids of the lines.
constexpr USHORT SCROLL_BAR_ID = 0x7F00;
// The margin around the text, and the gap between a table's columns, in
// dialog units.
constexpr LONG MARGIN_DLU = 6;
constexpr LONG COLUMN_GAP_DLU = 8;
// Esc, wherever the focus is inside the help window: the frame's
// accelerator table turns it into this command for the client.
constexpr USHORT CMD_CLOSE = 1;
const ACCEL CLOSE_KEYS[] = {{AF_VIRTUALKEY, VK_ESC, CMD_CLOSE}};

// open() stores the pointer only after the window is created, so messages sent during creation
// find none and callers must test the result.
HelpWindow* selfOf(HWND client) { return static_cast<HelpWindow*>(WinQueryWindowPtr(client, QWL_USER)); }

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT: {
            RECTL rc;
            HPS ps = WinBeginPaint(hwnd, 0, &rc);
            // Replaces the update rectangle with the whole client area, so all of the background
            // is filled; the text is drawn by the static children.
            WinQueryWindowRect(hwnd, &rc);
            WinFillRect(ps, &rc, SYSCLR_WINDOW);
            WinEndPaint(ps);
            return nullptr;
        }
        case WM_CHAR: {
            USHORT fl = SHORT1FROMMP(mp1);
            HelpWindow* self = selfOf(hwnd);
            // Only presses of virtual keys count; releases and keys that key() does not use go on
            // to the default procedure.
            if (self && !(fl & KC_KEYUP) && (fl & KC_VIRTUALKEY) && self->key(SHORT2FROMMP(mp2)))
                return MRFROMSHORT(TRUE);
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        case WM_BUTTON1DOWN:
        case WM_BUTTON1DBLCLK:
            if (HelpWindow* self = selfOf(hwnd)) {
                WinSetFocus(HWND_DESKTOP, hwnd);
                // The second press of a double click only takes the focus, so an entry is not
                // opened twice.
                if (msg == WM_BUTTON1DOWN) self->click(static_cast<SHORT>(SHORT2FROMMP(mp1)));
            }
            return MRFROMSHORT(TRUE);
        case WM_SIZE:
            // 0 serves as a pseudo key, so a size change takes the same path as a key press.
            if (HelpWindow* self = selfOf(hwnd)) self->key(0);  // lays the panel out again
            return nullptr;
        case WM_VSCROLL:
            if (HelpWindow* self = selfOf(hwnd))
                self->scrolled(SHORT2FROMMP(mp2), static_cast<SHORT>(SHORT1FROMMP(mp2)));
            return nullptr;
        case WM_COMMAND:
            if (SHORT1FROMMP(mp1) != CMD_CLOSE) return nullptr;
            [[fallthrough]];
        case WM_CLOSE:
            // Closing the help window ends nothing but the window.
            if (HelpWindow* self = selfOf(hwnd)) self->hide();
            return nullptr;
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Empty parts are kept: "a\n\nb" gives three parts, a trailing separator adds an empty one, and an
// empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t nl = text.find(sep, at);
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return out;
}

HWND createStatic(HWND client, const std::string& text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id) {
    return WinCreateWindow(client, WC_STATIC, text.c_str(), WS_VISIBLE | style, x, y, cx, cy, client, HWND_TOP, id,
                           nullptr, nullptr);
}

}  // namespace

LONG HelpWindow::lineHeight() const { return zel::win::query::lineHeight() + 1; }
LONG HelpWindow::margin() const { return zel::win::query::dialogUnitsX(MARGIN_DLU); }
// Window coordinates grow upwards from the bottom left, so going down the page means subtracting.
// At a line height of 16 the text begins 40 pixels below the top margin.
LONG HelpWindow::textTopY() const {
    RECTL rc{};
    WinQueryWindowRect(client_, &rc);
    return rc.yTop - margin() - lineHeight() * 5 / 2;  // below the title and a half line
}

// Room for the scroll bar is taken off whether or not it is needed, so the wrapping does not
// depend on the number of rows. The result is at least 1 even in a very narrow window.
LONG HelpWindow::textWidth() const {
    RECTL rc{};
    WinQueryWindowRect(client_, &rc);
    return std::max<LONG>(rc.xRight - WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL) - 2 * margin(), 1);
}

// One line of the old page stays in view after a page move, and a tiny window still moves by one
// line.
long HelpWindow::page() const { return std::max<long>(static_cast<long>(linesShown()) - 1, 1); }

// Counts whole lines only: 100 pixels at a line height of 16 hold 6. A window too low for text
// gives 0.
size_t HelpWindow::linesShown() const {
    LONG h = textTopY() - margin();
    return h > 0 ? static_cast<size_t>(h / lineHeight()) : 0;
}

// Gets the frame ready and placed but leaves filling and showing it to show(). The asking window
// and the focus must be read here, before help becomes active.
void HelpWindow::open(const std::string& windowTitle) {
    // The frame may have been destroyed without destroy(); its handles are then dropped and the
    // window is created again below.
    if (frame_ && !WinIsWindow(0, frame_)) frame_ = client_ = bar_ = 0;
    // The window that asks: the active one, unless that is help itself.
    HWND asker = WinQueryActiveWindow(HWND_DESKTOP);
    if (asker == frame_) asker = 0;
    // Where the focus belongs once help is closed (past a menu in menu mode).
    HWND focus = zel::win::query::settledFocus();
    // When help is asked for from inside help, such as by choosing a list entry, the earlier
    // return window is kept.
    if (!inside(focus)) returnFocus_ = focus;
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG cx = sw * 5 / 8, cy = sh * 5 / 8;
    if (!frame_) {
        // The extra window bytes have room for the one pointer that selfOf() reads.
        WinRegisterClass(0, CLIENT_CLASS, clientProc, CS_SIZEREDRAW, sizeof(void*));
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, CLIENT_CLASS, windowTitle.c_str(), 0, 0,
                                    HELPWINDOW_ID, &client_);
        if (!frame_) return;
        // The window keeps this address, so the object must neither move nor end while the window
        // exists.
        WinSetWindowPtr(client_, QWL_USER, this);
        // placed and set by render()
        bar_ = WinCreateWindow(client_, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, client_, HWND_TOP,
                               SCROLL_BAR_ID, nullptr, nullptr);
        accel_ = WinCreateAccelTable(0, CLOSE_KEYS, 1);
        WinSetAccelTable(0, accel_, frame_);
    } else {
        WinSetWindowText(frame_, windowTitle.c_str());
    }
    RECTL screen{0, 0, sw, sh}, askerRc{0, 0, 0, 0};
    std::vector<RECTL> buttons;
    if (asker && !WinIsWindowVisible(frame_)) {
        SWP a{};
        WinQueryWindowPos(asker, &a);
        askerRc = RECTL{a.x, a.y, a.x + a.cx, a.y + a.cy};
        buttons = zel::win::query::controlRects(asker);
    }
    // A window already on screen stays where the user put it; only a hidden or new one is placed.
    if (!WinIsWindowVisible(frame_)) {
        RECTL at = placeBeside(screen, askerRc, buttons, cx, cy);
        WinSetWindowPos(frame_, HWND_TOP, at.xLeft, at.yBottom, at.xRight - at.xLeft, at.yTop - at.yBottom,
                        SWP_SIZE | SWP_MOVE);
    }
}

// Clearing entries_ switches to panel behaviour. The rows are made after open(), since wrapping
// needs the client's size, and before the window is shown.
void HelpWindow::show(const std::string& windowTitle, const std::string& panelTitle, const std::string& text) {
    open(windowTitle);
    if (!frame_) return;
    panelTitle_ = panelTitle;
    text_ = text;
    entries_.clear();
    open_ = nullptr;
    top_ = 0;
    layout();
    render();
    WinSetWindowPos(frame_, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, client_);
}

// show() clears the entries and the callback, so both are set after it and the rows are then built
// again as a list. open is taken by value and so survives that clearing. With no entries the
// window behaves as an empty panel.
void HelpWindow::showList(const std::string& windowTitle, const std::string& listTitle,
                          const std::vector<std::string>& entries, std::function<void(size_t)> open) {
    open_ = nullptr;
    std::string text;
    for (const std::string& e : entries) text += (text.empty() ? "" : "\n") + e;
    show(windowTitle, listTitle, text);
    entries_ = entries;
    open_ = std::move(open);
    sel_ = 0;
    layout();
    render();
}

// Rebuilds rows_ from entries_ or text_ but leaves top_ alone; render() brings it back into range
// if there are now fewer rows.
void HelpWindow::layout() {
    rows_.clear();
    LONG width = textWidth();
    if (!entries_.empty()) {
        // one entry a row, never wrapped
        for (const std::string& e : entries_) rows_.push_back(Row{{e}, false, {}});
        return;
    }
    std::vector<std::string> lines = split(text_, '\n');
    for (size_t i = 0; i < lines.size();) {
        if (lines[i].find('\t') == std::string::npos) {
            std::vector<std::string> wrapped = zel::win::query::wrapText(lines[i], width);
            // A blank line must still take up a row, or paragraphs would run together.
            if (wrapped.empty()) wrapped.push_back("");
            for (std::string& w : wrapped) rows_.push_back(Row{{std::move(w)}, false, {}});
            ++i;
            continue;
        }
        // A table: the run of lines with tabs, each column as wide as its
        // widest cell.
        size_t end = i;
        std::vector<std::vector<std::string>> cells;
        std::vector<LONG> widths;
        for (; end < lines.size() && lines[end].find('\t') != std::string::npos; ++end) {
            cells.push_back(split(lines[end], '\t'));
            for (size_t c = 0; c < cells.back().size(); ++c) {
                // Rows of one table may have different numbers of cells; a column is added when
                // the first row that reaches it appears.
                if (widths.size() <= c) widths.push_back(0);
                widths[c] = std::max(widths[c], zel::win::query::textWidth(cells.back()[c]));
            }
        }
        // With widths 40, 60 and 30 and a gap of 10, the columns begin at 0, 50 and 120.
        std::vector<LONG> xs(widths.size(), 0);
        for (size_t c = 1; c < xs.size(); ++c)
            xs[c] = xs[c - 1] + widths[c - 1] + zel::win::query::dialogUnitsX(COLUMN_GAP_DLU);
        // xs has a start for the longest row of the run, so render() can index it with any cell of
        // these rows.
        for (auto& row : cells) rows_.push_back(Row{std::move(row), true, xs});
        i = end;
    }
}

// Replaces every child except the scroll bar, so it serves any change of content, position,
// selection or size.
void HelpWindow::render() {
    // The children are collected first, because a destroyed window can no longer lead to its next
    // sibling.
    std::vector<HWND> old;
    for (HWND c = WinQueryWindow(client_, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT))
        if (c != bar_) old.push_back(c);
    for (HWND c : old) WinDestroyWindow(c);
    RECTL rc{};
    WinQueryWindowRect(client_, &rc);
    LONG lh = lineHeight(), m = margin();
    LONG width = textWidth();
    createStatic(client_, panelTitle_, SS_TEXT, m, rc.yTop - m - lh, width, lh, TITLE_ID);
    size_t shown = linesShown();
    // Keeps the last page full: with 30 rows and 12 shown, top_ is at most 18.
    top_ = std::min(top_, rows_.size() > shown ? rows_.size() - shown : 0);
    USHORT id = FIRST_LINE_ID;
    LONG y = textTopY() - lh;
    for (size_t r = top_; r < rows_.size() && r < top_ + shown; ++r, y -= lh) {
        const Row& row = rows_[r];
        for (size_t c = 0; c < row.cells.size(); ++c) {
            LONG x = row.table ? row.xs[c] : 0;
            // Each cell's window reaches to the right edge of the text and is at least 1 pixel
            // wide, even for a column that begins beyond that edge.
            createStatic(client_, row.cells[c], SS_TEXT, m + x, y, std::max<LONG>(width - x, 1), lh, id);
        }
        ++id;
        if (!entries_.empty() && r == sel_) {
            // the selection: a box around the entry
            LONG w = zel::win::query::textWidth(row.cells[0]) + 6;
            // Four one-pixel bars form the box, 3 pixels clear of the text on the left and right,
            // which is why w is the text's width plus 6. Their id 0 keeps them apart from the
            // lines.
            createStatic(client_, "", SS_FGNDRECT, m - 3, y, w, 1, 0);
            createStatic(client_, "", SS_FGNDRECT, m - 3, y + lh - 1, w, 1, 0);
            createStatic(client_, "", SS_FGNDRECT, m - 3, y, 1, lh, 0);
            createStatic(client_, "", SS_FGNDRECT, m - 3 + w - 1, y, 1, lh, 0);
        }
    }
    // The bar along the right edge: a position for each first line there
    // can be, the thumb the share of the rows shown.
    LONG bw = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    WinSetWindowPos(bar_, HWND_TOP, rc.xRight - bw, 0, bw, rc.yTop, SWP_MOVE | SWP_SIZE);
    // The scroll bar's messages carry 16-bit signed values, so larger numbers are held at 32767.
    auto clip = [](size_t n) { return static_cast<SHORT>(std::min<size_t>(n, 0x7FFF)); };
    size_t last = rows_.size() > shown ? rows_.size() - shown : 0;
    WinSendMsg(bar_, SBM_SETSCROLLBAR, MPFROMSHORT(clip(top_)), MPFROM2SHORT(0, clip(last)));
    WinSendMsg(bar_, SBM_SETTHUMBSIZE, MPFROM2SHORT(clip(shown), clip(rows_.size())), nullptr);
    WinInvalidateRect(frame_, nullptr, TRUE);
}

// Callers may pass a line outside the range, such as -1 or the row count for End; it is clamped to
// the valid first lines. When nothing moves, the children are not rebuilt.
void HelpWindow::scrollTo(long line) {
    size_t shown = linesShown();
    long last = rows_.size() > shown ? static_cast<long>(rows_.size() - shown) : 0;
    size_t to = static_cast<size_t>(std::clamp(line, 0L, last));
    if (to == top_) return;
    top_ = to;
    render();
}

bool HelpWindow::key(USHORT vk) {
    if (!client_) return false;
    long page = this->page();
    long top = static_cast<long>(top_);
    if (!entries_.empty()) {
        // Signed copies let a move go below zero before it is clamped, where size_t would wrap
        // around.
        long n = static_cast<long>(entries_.size()), sel = static_cast<long>(sel_);
        switch (vk) {
            case VK_UP: sel -= 1; break;
            case VK_DOWN: sel += 1; break;
            case VK_PAGEUP: sel -= page; break;
            case VK_PAGEDOWN: sel += page; break;
            case VK_HOME: sel = 0; break;
            case VK_END: sel = n - 1; break;
            case VK_ENTER:
            case VK_NEWLINE:
                if (open_) {
                    // The callback may call show(), which clears open_; running a copy keeps the
                    // function alive until it returns.
                    auto open = open_;
                    open(sel_);
                }
                return true;
            case 0: layout(); render(); return true;
            default: return false;
        }
        // There is at least one entry here, so the upper bound is never below 0. Up on the first
        // entry gives -1 and stays at 0.
        sel_ = static_cast<size_t>(std::clamp(sel, 0L, n - 1));
        long shown = static_cast<long>(linesShown());
        if (static_cast<long>(sel_) < top) top_ = sel_;
        // Scrolls just far enough to make the selection the last row in view: with 10 rows shown
        // from 0, selecting 12 sets top_ to 3.
        if (shown > 0 && static_cast<long>(sel_) >= top + shown) top_ = sel_ - static_cast<size_t>(shown) + 1;
        render();
        return true;
    }
    switch (vk) {
        case VK_UP: scrollTo(top - 1); return true;
        case VK_DOWN: scrollTo(top + 1); return true;
        case VK_PAGEUP: scrollTo(top - page); return true;
        case VK_PAGEDOWN: scrollTo(top + page); return true;
        case VK_HOME: scrollTo(0); return true;
        case VK_END: scrollTo(static_cast<long>(rows_.size())); return true;
        case 0: layout(); render(); return true;
        default: return false;
    }
}

// The bar asks; the panel scrolls (in the index too, where the selection
// stays), and render() moves the thumb to the line it shows.
void HelpWindow::scrolled(USHORT cmd, SHORT pos) {
    long top = static_cast<long>(top_);
    switch (cmd) {
        case SB_LINEUP: scrollTo(top - 1); break;
        case SB_LINEDOWN: scrollTo(top + 1); break;
        case SB_PAGEUP: scrollTo(top - page()); break;
        case SB_PAGEDOWN: scrollTo(top + page()); break;
        case SB_SLIDERTRACK:
        // render() sets the bar's range in lines, so the slider position is itself the first line
        // to show.
        case SB_SLIDERPOSITION: scrollTo(pos); break;
        default: break;
    }
}

// Finds the row from the distance below the text's top: with the top at 300 and lines of 16, a
// click at 265 is 35 down, the third row in view. Clicks in the title area, or below the last
// entry or whole line shown, do nothing.
void HelpWindow::click(LONG y) {
    size_t shown = linesShown();
    if (entries_.empty()) return;
    LONG below = textTopY() - y;
    if (below < 0) return;
    size_t row = top_ + static_cast<size_t>(below / lineHeight());
    if (row >= entries_.size() || row >= top_ + shown) return;
    sel_ = row;
    render();
    // A click opens the entry (and so does the double click that begins
    // with it).
    if (open_) {
        auto open = open_;
        open(sel_);
    }
}

// Climbs the parent chain, so the frame itself, its client and any control within them count as
// inside.
bool HelpWindow::inside(HWND h) const {
    for (; h && h != HWND_DESKTOP; h = WinQueryWindow(h, QW_PARENT))
        if (h == frame_) return true;
    return false;
}

// The frame, its content and its handles are kept, so the next open() can use them again.
void HelpWindow::hide() {
    WinShowWindow(frame_, FALSE);
    // The activation and the focus go back where they were when help was
    // asked for.
    if (returnFocus_ && WinIsWindow(0, returnFocus_) && WinIsWindowVisible(returnFocus_))
        WinSetFocus(HWND_DESKTOP, returnFocus_);
}

// Destroying the frame also destroys the client and the scroll bar, its descendants; the
// accelerator table is no window and is freed separately. With the handles zeroed, a later show()
// creates everything anew.
void HelpWindow::destroy() {
    if (frame_ && WinIsWindow(0, frame_)) WinDestroyWindow(frame_);
    if (accel_) WinDestroyAccelTable(accel_);
    frame_ = client_ = bar_ = 0;
    accel_ = 0;
}

}  // namespace zel::help
