// Shared pieces of the window-system tests: one anchor block and queue for
// the test thread, a recording window class, and key and mouse input posted
// the way the display posts it.
#ifndef TESTS_ZEL_WINDOW_SUPPORT_H
#define TESTS_ZEL_WINDOW_SUPPORT_H

#include <zel/gpi.h>
#include <zel/win.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wintest {

// Keeps the anchor block, queue and log that the tests share, with a window procedure that writes
// to the log and helpers that post input. Env fills hab and hmq once, before the first test runs.
// Posting delivers nothing by itself: a test posts keys or clicks, calls pump() or runs its own
// loop, and then compares the strings in log. Since log is shared, a test that compares it has to
// start from an empty one.
inline HAB hab = 0;
inline HMQ hmq = 0;
inline std::vector<std::string> log;

class Env : public ::testing::Environment {
public:
    void SetUp() override {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
    }
};

inline std::string name(ULONG msg) {
    switch (msg) {
        case WM_CREATE: return "WM_CREATE";
        case WM_DESTROY: return "WM_DESTROY";
        case WM_COMMAND: return "WM_COMMAND";
        case WM_SYSCOMMAND: return "WM_SYSCOMMAND";
        case WM_CONTROL: return "WM_CONTROL";
        case WM_CHAR: return "WM_CHAR";
        case WM_CLOSE: return "WM_CLOSE";
        case WM_QUIT: return "WM_QUIT";
        case WM_INITDLG: return "WM_INITDLG";
        case WM_HELP: return "WM_HELP";
        case WM_USER: return "WM_USER";
    }
    return "0x" + std::to_string(msg);
}

// "WM_COMMAND 230", "WM_CONTROL 0 1" (id, code), "WM_CHAR vk"
inline std::string describe(ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::string s = name(msg);
    switch (msg) {
        case WM_COMMAND:
        case WM_SYSCOMMAND: s += " " + std::to_string(SHORT1FROMMP(mp1)); break;
        case WM_CONTROL:
            s += " " + std::to_string(SHORT1FROMMP(mp1)) + " " + std::to_string(SHORT2FROMMP(mp1));
            break;
        case WM_CHAR:
            // The key flags are in the low word of mp1 and the virtual key in the high word of
            // mp2; F6 reads "WM_CHAR 37".
            if (!(SHORT1FROMMP(mp1) & KC_KEYUP)) s += " " + std::to_string(SHORT2FROMMP(mp2));
            else s += " up";
            break;
    }
    return s;
}

// A client that records what it is told (no key-ups, no paints).
inline MRESULT EXPENTRY RecProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_COMMAND:
        case WM_SYSCOMMAND:
        case WM_CONTROL:
        case WM_HELP:
        case WM_USER: log.push_back(describe(msg, mp1, mp2)); return nullptr;
        // Recorded but passed on: the default procedure answers WM_CLOSE by posting WM_QUIT, so
        // returning here would keep a window from ending its loop.
        case WM_CLOSE: log.push_back(describe(msg, mp1, mp2)); break;
        case WM_CHAR:
            if (!(SHORT1FROMMP(mp1) & KC_KEYUP)) log.push_back(describe(msg, mp1, mp2));
            return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Runs the queue until it waits for input, dispatching everything.
inline void pump() {
    QMSG q;
    // WinPeekMsg reports WM_QUIT like any other message, so the loop runs on past it. Messages
    // posted by a handler during dispatch are taken in the same call.
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
        if (q.msg == WM_QUIT) {
            log.push_back("WM_QUIT");
            continue;
        }
        WinDispatchMsg(hab, &q);
    }
}

inline void postKey(HWND to, USHORT vk, USHORT ch = 0, USHORT mods = 0) {
    USHORT fl = static_cast<USHORT>(mods | (vk ? KC_VIRTUALKEY : 0) | (ch ? KC_CHAR : 0));
    if (vk == VK_BACKTAB) fl |= KC_SHIFT;
    WinPostMsg(to, WM_CHAR, MPFROMSH2CH(fl, 1, 0), MPFROM2SHORT(ch, vk));
    // The release repeats the key with KC_KEYUP, which RecProc leaves out of the log.
    WinPostMsg(to, WM_CHAR, MPFROMSH2CH(fl | KC_KEYUP | KC_PREVDOWN, 1, 0), MPFROM2SHORT(ch, vk));
}

inline void postKeyToFocus(USHORT vk, USHORT ch = 0, USHORT mods = 0) {
    // The focus is read when posting, not at dispatch; pump first if an earlier key moves it.
    postKey(WinQueryFocus(HWND_DESKTOP), vk, ch, mods);
}

inline void postClick(HWND to, bool dbl = false) {
    RECTL r;
    WinQueryWindowRect(to, &r);
    // Window coordinates: a 100 x 20 box is clicked at (50, 10).
    MPARAM pt = MPFROM2SHORT(r.xRight / 2, r.yTop / 2);
    WinPostMsg(to, WM_BUTTON1DOWN, pt, nullptr);
    WinPostMsg(to, WM_BUTTON1UP, pt, nullptr);
    if (dbl) {
        WinPostMsg(to, WM_BUTTON1DBLCLK, pt, nullptr);
        WinPostMsg(to, WM_BUTTON1UP, pt, nullptr);
    }
}

}  // namespace wintest

#endif
