// The help window: a frame (id HELPWINDOW_ID) titled with the instance's help
// window title; its client shows the panel's title and then its text,
// wrapped to the window's width, from the line it is scrolled to. It
// scrolls by the keys (arrows, Page Up/Down, Home/End) and by the scroll bar
// at its right (a WC_SCROLLBAR child, kept at the line shown; disabled while
// the whole panel fits). A panel line with tab characters is a table row:
// the cells between the tabs of consecutive rows line up in columns.
//
// The window opens active, with the focus, beside the window that asked
// for help where the screen allows, else where it covers fewest of that
// window's buttons. Esc or Close hides it and gives the activation and the
// focus back to that window.
//
// The index is a list of the library's panels (each title once), one of
// them selected: the arrows move the selection, Enter or a click on an
// entry opens its panel.
#ifndef ZEL_HELP_HELP_WINDOW_H
#define ZEL_HELP_HELP_WINDOW_H

#include <zel/win.h>

#include <functional>
#include <string>
#include <vector>

namespace zel::help {

class HelpWindow {
public:
    HelpWindow() = default;
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;
    ~HelpWindow() = default;  // windows live in the window system; destroy() ends them

    // Creates the window on first use (on the calling thread), fills it
    // with the panel and shows it on top, active.
    void show(const std::string& windowTitle, const std::string& panelTitle, const std::string& text);
    // The same with a list of entries (the index); open(i) is called for
    // the entry chosen.
    void showList(const std::string& windowTitle, const std::string& listTitle,
                  const std::vector<std::string>& entries, std::function<void(size_t)> open);
    // Hides the window; the activation and a focus inside it go back to the
    // window that had them when help was last shown.
    void hide();
    void destroy();
    HWND frame() const { return frame_; }
    HWND scrollBar() const { return bar_; }

    // What the client does with a key (true when it used it; 0 lays the
    // panel out again), a click at height y (client coordinates), and a
    // WM_VSCROLL command of its scroll bar.
    bool key(USHORT vk);
    void click(LONG y);
    void scrolled(USHORT cmd, SHORT pos);
    // The first line shown, the lines of the panel and how many fit; the
    // selected index entry (-1 outside the index).
    size_t top() const { return top_; }
    size_t lineCount() const { return rows_.size(); }
    size_t linesShown() const;
    long selected() const { return entries_.empty() ? -1 : static_cast<long>(sel_); }

private:
    // One row of the window: its cells (one, or a table row's columns).
    struct Row {
        std::vector<std::string> cells;
        bool table = false;
        std::vector<LONG> xs;  // a table row: where each cell begins, from the text's left
    };

    HWND frame_ = 0;
    HWND client_ = 0;
    HWND bar_ = 0;
    HACCEL accel_ = 0;
    HWND returnFocus_ = 0;
    std::string panelTitle_;
    std::string text_;
    std::vector<Row> rows_;
    size_t top_ = 0;
    std::vector<std::string> entries_;
    size_t sel_ = 0;
    std::function<void(size_t)> open_;

    bool inside(HWND h) const;
    void open(const std::string& windowTitle);
    void layout();
    void render();
    void scrollTo(long line);
    LONG lineHeight() const;
    LONG margin() const;
    LONG textWidth() const;  // the width the text wraps to: left of the scroll bar, within the margins
    long page() const;       // the lines a page moves: one fewer than are shown
    LONG textTopY() const;  // client y of the top of the first text line
};

}  // namespace zel::help

#endif
