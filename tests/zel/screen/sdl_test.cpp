// The screen with other threads: message boxes with their icons (each runs
// its modal loop on a thread of its own while the test takes the picture),
// and the SDL front end under SDL's offscreen driver: the screen reaches the
// host window, and mouse, keys, text and the window's close button reach
// the program through the window system's input path.
#include "display/changer.h"
#include "display/sdl.h"
#include "gallery.h"

#include <SDL.h>

#include <chrono>
#include <thread>

using namespace screentest;

namespace {

using Clock = std::chrono::steady_clock;

template <class Pred>
bool pumpUntil(Pred pred, int ms = 60000) {  // generous: sanitizer builds on a loaded machine
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (Clock::now() > until) return false;
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool msgBoxShown() {
    for (const auto& v : zel::win::observe::snapshot())
        if (v.top == zel::win::observe::Top::MsgBox && v.visible) return true;
    return false;
}

TEST(MessageBoxes, EveryIcon) {
    struct Case {
        ULONG style;
        const char* name;
    } cases[] = {
        {MB_OK | MB_ICONASTERISK, "msgbox-information"},
        {MB_YESNO | MB_ICONQUESTION, "msgbox-question"},
        {MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, "msgbox-warning"},
        {MB_RETRYCANCEL | MB_ICONHAND | MB_HELP, "msgbox-error"},
        {MB_ENTER | MB_NOICON, "msgbox-noicon"},
    };
    for (const Case& k : cases) {
        std::thread t([&] {
            HAB h = WinInitialize(0);
            HMQ q = WinCreateMsgQueue(h, 0);
            WinMessageBox(HWND_DESKTOP, 0, "The diskette in drive A: is not the one asked for. Insert it and try again.",
                          "Toolkit Installation", 630, k.style | MB_MOVEABLE);
            WinDestroyMsgQueue(q);
            WinTerminate(h);
        });
        ASSERT_TRUE(pumpUntil(msgBoxShown)) << k.name;
        // the box's thread has laid it out once it waits for input
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto c = shot(k.name);
        EXPECT_EQ(c.width(), 640) << k.name;
        zel::win::observe::postKey(KC_VIRTUALKEY | KC_CHAR, 0x1B, VK_ESC);
        zel::win::observe::postKey(KC_VIRTUALKEY | KC_CHAR, '\r', VK_NEWLINE);
        t.join();
    }
}

std::vector<std::string> clientLog;

MRESULT EXPENTRY recorder(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CLOSE) {
        clientLog.push_back("WM_CLOSE");
        return nullptr;
    }
    if (msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_CHAR))
        clientLog.push_back("WM_CHAR " + std::to_string(SHORT1FROMMP(mp2)));
    return WinDefWindowProc(h, msg, mp1, mp2);
}

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

void pushClick(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = zel::display::sdlWindowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    push(e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    push(e);
}

void pushKey(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = zel::display::sdlWindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = k;
    push(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    push(e);
}

TEST(SdlFrontEnd, ShowsTheScreenAndFeedsInput) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("ZEL_SCALE", "1", 1);
    WinRegisterClass(hab, "Recorder", recorder, 0, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Recorder", "Front end", 0, 0, 7, &client);
    WinSetWindowPos(frame, HWND_TOP, 40, 40, 360, 240, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    HWND box = WinCreateWindow(client, WC_BUTTON, "~Apples", WS_VISIBLE | BS_AUTOCHECKBOX, 20, 100, 120, 20, client,
                               HWND_TOP, 5, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, box);
    pump();

    zel::display::startSdl();
    zel::gfx::Canvas win;
    ASSERT_TRUE(zel::display::sdlWindowPixels(win, 60000)) << "no SDL window";
    ASSERT_EQ(win.width(), 640 + zel::display::STRIP_WIDTH);
    ASSERT_EQ(win.height(), 480);
    {
        // what the window shows is the screen
        std::lock_guard<std::mutex> lk(zel::display::screenLock());
        const auto& s = zel::display::theScreen().canvas();
        int differ = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) differ += win.at(x, y) != s.at(x, y);
        EXPECT_EQ(differ, 0);
    }

    // a click on the check box (window rows run from the top)
    RECTL r = screenRect(box);
    pushClick((r.xLeft + r.xRight) / 2, 480 - 1 - (r.yBottom + r.yTop) / 2);
    EXPECT_TRUE(pumpUntil([&] { return SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)) == 1; }));
    // the space bar toggles it back
    pushKey(SDLK_SPACE);
    EXPECT_TRUE(pumpUntil([&] { return SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)) == 0; }));
    // host text, in Latin-1
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = zel::display::sdlWindowId();
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "\xC3\xA9");
    push(t);
    EXPECT_TRUE(pumpUntil([&] { return !clientLog.empty(); }));
    ASSERT_FALSE(clientLog.empty());
    EXPECT_EQ(clientLog[0], "WM_CHAR 233");
    // a drag of the title bar moves the frame by the pointer's travel
    // (window rows run down, the system's y up)
    RECTL before = screenRect(frame), bar = screenRect(WinWindowFromID(frame, FID_TITLEBAR));
    int bx = (bar.xLeft + bar.xRight) / 2, by = 480 - 1 - (bar.yBottom + bar.yTop) / 2;
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.windowID = zel::display::sdlWindowId();
    m.button.button = SDL_BUTTON_LEFT;
    m.button.state = SDL_PRESSED;
    m.button.clicks = 1;
    m.button.x = bx;
    m.button.y = by;
    push(m);
    SDL_Event mv{};
    mv.type = SDL_MOUSEMOTION;
    mv.motion.windowID = zel::display::sdlWindowId();
    mv.motion.state = SDL_BUTTON_LMASK;
    mv.motion.x = bx + 30;
    mv.motion.y = by + 20;
    push(mv);
    m.type = SDL_MOUSEBUTTONUP;
    m.button.state = SDL_RELEASED;
    m.button.x = bx + 30;
    m.button.y = by + 20;
    push(m);
    EXPECT_TRUE(pumpUntil([&] {
        RECTL now = screenRect(frame);
        return now.xLeft == before.xLeft + 30 && now.yBottom == before.yBottom - 20;
    })) << "the frame is at " << screenRect(frame).xLeft << "," << screenRect(frame).yBottom;

    // the host window's close button asks the program to close
    SDL_Event c{};
    c.type = SDL_WINDOWEVENT;
    c.window.windowID = zel::display::sdlWindowId();
    c.window.event = SDL_WINDOWEVENT_CLOSE;
    push(c);
    EXPECT_TRUE(pumpUntil([&] { return clientLog.back() == "WM_CLOSE"; }));

    // and the checked box shows in the window too
    WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    pump();
    // The window shows what the screen holds once the front end has
    // presented the last change; under a slow sanitizer build a repaint may
    // still be on its way when the window is first read, so it is read
    // again until it agrees (or the wait ends).
    int differ = -1;
    EXPECT_TRUE(pumpUntil([&] {
        if (!zel::display::sdlWindowPixels(win, 60000)) return false;
        std::lock_guard<std::mutex> lk(zel::display::screenLock());
        const auto& s = zel::display::theScreen().canvas();
        differ = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) differ += win.at(x, y) != s.at(x, y);
        return differ == 0;
    })) << differ << " pixels differ";
    std::string err;
    EXPECT_TRUE(zel::gfx::writePng(win, std::string(ZEL_SHOT_DIR) + "/sdl-window.png", err)) << err;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Env);
    return RUN_ALL_TESTS();
}
