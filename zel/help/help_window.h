// The help window: a frame (id HELPWINDOW_ID) titled with the instance's help
// window title; its client shows the panel's title and then its text, one
// line of the panel a line of the window. Esc or Close hides it and gives
// the focus back. It is
// shown without taking the focus, so that the window the user asked help
// in keeps it (Enter in a message box still gives its default answer).
#ifndef ZEL_HELP_HELP_WINDOW_H
#define ZEL_HELP_HELP_WINDOW_H

#include <zel/win.h>

#include <string>

namespace zel::help {

class HelpWindow {
public:
    HelpWindow() = default;
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;
    ~HelpWindow() = default;  // windows live in the window system; destroy() ends them

    // Creates the window on first use (on the calling thread), fills it
    // with the panel and shows it on top.
    void show(const std::string& windowTitle, const std::string& panelTitle, const std::string& text);
    // Hides the window; a focus inside it goes back to the window that had
    // it when help was last shown.
    void hide();
    void destroy();
    HWND frame() const { return frame_; }

private:
    HWND frame_ = 0;
    HWND client_ = 0;
    HACCEL accel_ = 0;
    HWND returnFocus_ = 0;

    bool inside(HWND h) const;
};

}  // namespace zel::help

#endif
