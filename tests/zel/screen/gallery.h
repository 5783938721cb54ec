// The screen tests' fixture: the window system on the test thread, helpers
// to let it handle what is queued, to click and to take screenshots into
// the build folder (ZEL_SHOT_DIR), and the pixels of what was taken.
#ifndef TESTS_ZEL_SCREEN_GALLERY_H
#define TESTS_ZEL_SCREEN_GALLERY_H

#include "display/screen.h"
#include "graphics/colors.h"
#include "graphics/png.h"
#include "window/observe.h"

#include <zel/gpi.h>
#include <zel/win.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace screentest {

inline HAB hab = 0;
inline HMQ hmq = 0;

class Env : public ::testing::Environment {
public:
    void SetUp() override {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ::mkdir(ZEL_SHOT_DIR, 0755);
    }
};

// Handles everything queued for this thread (paints included).
inline void pump() {
    QMSG q;
    for (int i = 0; i < 1000 && WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE); ++i) WinDispatchMsg(hab, &q);
}

inline RECTL screenRect(HWND h) {
    for (const auto& v : zel::win::observe::snapshot())
        if (v.hwnd == h) return v.rc;
    return {};
}

// A click at the centre of a window, through the display's input path.
inline void click(HWND h) {
    RECTL r = screenRect(h);
    LONG x = (r.xLeft + r.xRight) / 2, y = (r.yBottom + r.yTop) / 2;
    zel::win::observe::postMouse(WM_BUTTON1DOWN, x, y);
    zel::win::observe::postMouse(WM_BUTTON1UP, x, y);
    pump();
}

// Takes a screenshot into the build folder and reads it back.
inline zel::gfx::Canvas shot(const std::string& name) {
    pump();
    std::string path = std::string(ZEL_SHOT_DIR) + "/" + name + ".png";
    std::string err;
    EXPECT_TRUE(zel::display::writeScreenshot(path, err)) << err;
    zel::gfx::Canvas c;
    EXPECT_TRUE(zel::gfx::readPng(path, c, err)) << err;
    return c;
}

// The pixel at system coordinates (origin bottom left) of a canvas.
inline uint32_t at(const zel::gfx::Canvas& c, LONG x, LONG y) { return c.at(x, c.height() - 1 - y); }

}  // namespace screentest

#endif
