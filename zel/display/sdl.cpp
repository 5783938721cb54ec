/*
 * Shows the machine's screen in a host window with a changer strip to its right, and turns the
 * host's mouse, keys and text into window system input. One detached thread opens the window and
 * then loops: it handles queued events, copies the damaged screen pixels into its own canvas,
 * uploads them to a texture and presents it scaled. Other threads wake that loop with a registered
 * SDL event, and they read a finished picture through the probe variables under probeMutex. Input
 * first goes to the screen server, if there is one, and falls back to this process's own windows.
 * The window id is published last in opening, so a nonzero id means the rest is ready.
 */
#include "sdl.h"

#include "front_end.h"

#include "changer.h"
#include "screen.h"
#include "screen_server.h"
#include "window/observe.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zel::display {
namespace {

namespace ins = win::observe;

// Registered in Front::open before the listeners that call wake are installed, so they push an
// event type that already exists.
Uint32 wakeEvent = 0;
// True from the first wake until the next refresh begins, so a burst of changes puts one event in
// the queue instead of hundreds.
std::atomic<bool> wakePending{false};
std::atomic<uint32_t> windowId{0};
// Stays 0 when the host has no usable sound; alarmSound then returns without playing.
std::atomic<SDL_AudioDeviceID> audioDevice{0};

// A test asks for the window's pixels; the front end answers after its next
// present.
std::mutex probeMutex;
// Signalled after each answer, with probeServed already raised under probeMutex.
std::condition_variable probeCv;
bool probeWanted = false;
// A count rather than a flag: a waiter remembers the value at its request and waits for it to
// differ, so an older answer is not taken for its own.
uint64_t probeServed = 0;
// Sized 0x0 when the pixels could not be read back, which sdlWindowPixels reports as failure.
gfx::Canvas probePixels;

// Callable from other threads, as SDL_PushEvent is. The exchange lets just the caller that turned
// the flag from false to true push the event.
void wake(void*) {
    if (!wakePending.exchange(true)) {
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    }
}

// A person's input goes to the program whose window is there (or which has
// the keyboard) when others share the screen (screen_server.h), else to ours.
void mouseInput(ULONG msg, LONG x, LONG y) {
    ScreenServer* s = theServer();
    if (!(s && s->routeMouse(msg, x, y))) ins::postMouse(msg, x, y);
}

void keyInput(USHORT flags, USHORT ch, USHORT vk) {
    ScreenServer* s = theServer();
    if (!(s && s->routeKey(flags, ch, vk))) ins::postKey(flags, ch, vk);
}

// Queues a short tone and returns at once; SDL plays it in the background, and a second alarm
// sounds after the first. The samples must match the format that open insisted on: mono, signed
// 16-bit, 22050 Hz.
void alarmSound(ULONG type) {
    SDL_AudioDeviceID dev = audioDevice.load();
    if (!dev) return;
    const int rate = 22050;
    double freq = type == WA_ERROR ? 330 : type == WA_WARNING ? 660 : 880;
    // 0.15 seconds: 22050 * 15 / 100 gives 3307 samples.
    int n = rate * 15 / 100;
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Fades in over the first 10 ms (about 220 samples) and out over the last, since a tone
        // cut off at full level would click. Sample 0 has level 0, sample 110 about 0.5.
        double env = std::min(1.0, std::min(i, n - i) / (rate * 0.01));
        s[static_cast<size_t>(i)] = static_cast<int16_t>(9000 * env * std::sin(2 * M_PI * freq * i / rate));
    }
    SDL_QueueAudio(dev, s.data(), static_cast<Uint32>(s.size() * sizeof(int16_t)));
}

// Returns 0 for a key without a virtual key, which the callers then treat as a character or
// ignore. Shift changes the result for Tab alone.
USHORT virtualKey(SDL_Keycode k, bool shift) {
    switch (k) {
        case SDLK_RETURN: return VK_NEWLINE;
        case SDLK_KP_ENTER: return VK_ENTER;
        case SDLK_ESCAPE: return VK_ESC;
        case SDLK_TAB: return shift ? VK_BACKTAB : VK_TAB;
        case SDLK_BACKSPACE: return VK_BACKSPACE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_PAGEUP: return VK_PAGEUP;
        case SDLK_PAGEDOWN: return VK_PAGEDOWN;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CTRL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_ALT;
    }
    // Counts on both sets of function keys being numbered in sequence: F5 becomes VK_F1 + 4.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<USHORT>(VK_F1 + (k - SDLK_F1));
    return 0;
}

// The character a virtual key also carries (as the robot's keys do).
USHORT charOfVirtual(USHORT vk) {
    // A result of 0 means no character, and the callers then leave KC_CHAR out of the flags.
    switch (vk) {
        case VK_NEWLINE:
        case VK_ENTER: return '\r';
        case VK_ESC: return 0x1B;
        case VK_TAB: return '\t';
        case VK_SPACE: return ' ';
        case VK_BACKSPACE: return 8;
    }
    return 0;
}

// Whether the host has anything to play the alarm on: a sound server's
// socket, or a sound card's playback device. Without one, opening audio
// only makes the sound library print its errors.
bool hostHasSound() {
    // a driver named by hand (SDL_AUDIODRIVER=dummy in tests) is taken as is
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    std::error_code ec;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        for (const char* sock : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(std::filesystem::path(run) / sock, ec)) return true;
    }
    // With the error code passed, a missing /dev/snd gives an empty range instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec)) {
        std::string n = e.path().filename().string();
        // ALSA names its playback nodes like pcmC0D0p; capture nodes end in c and do not count.
        if (n.rfind("pcmC", 0) == 0 && n.back() == 'p') return true;
    }
    return false;
}

// The window and all that is drawn into it. One thread calls open and then run, so the members
// need no lock; screenLock is taken just around the use of the shared screen, and probeMutex
// around the probe variables. Canvas coordinates start at the top left, while the window system's
// start at the bottom left.
class Front {
public:
    bool open(std::string& error) {
        // Otherwise SDL would turn SIGINT and SIGTERM into SDL_QUIT events, which handle ignores,
        // and Ctrl+C in the terminal would no longer end the process.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // Keeps SDL from asking an X11 desktop to switch its compositor off while this window is
        // open.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot open a window on this display (") + SDL_GetError() + ")";
            return false;
        }
        // When neither X nor Wayland can be reached, SDL settles for a window
        // in memory that nobody sees; only a caller who asks for that by name
        // (SDL_VIDEODRIVER) gets it.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
            !(asked && *asked)) {
            std::string set;
            for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
                if (const char* value = std::getenv(v); value && *value)
                    set += std::string(set.empty() ? "" : " ") + v + "=" + value;
            error = "cannot open a window: no display can be reached" + (set.empty() ? "" : " (" + set + ")");
            SDL_Quit();
            return false;
        }
        {
            // The size is read once; the canvas, the texture and the mouse mapping all rely on it
            // from here on.
            std::lock_guard<std::mutex> lk(screenLock());
            sw_ = theScreen().width();
            sh_ = theScreen().height();
        }
        cw_ = sw_ + STRIP_WIDTH;
        ch_ = sh_;
        double scale = 1;
        // Text that is not a number makes atof return 0, so it falls through to the automatic
        // size.
        if (const char* s = std::getenv("ZEL_SCALE"); s && std::atof(s) > 0) {
            scale = std::atof(s);
        } else {
            SDL_Rect usable;
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
                double fit = std::min(usable.w * 0.95 / cw_, usable.h * 0.9 / ch_);
                // Whole factors keep all pixels the same size. A fit of 2.7 gives 2, 1.6 gives 1,
                // 0.8 stays 0.8 so that the window still fits, and 4.2 gives 4, which the next
                // line cuts to 3.
                scale = fit >= 2 ? std::floor(fit) : fit >= 1 ? 1 : fit;
                scale = std::min(scale, 3.0);
            }
        }
        std::string title = "ZEL";
        if (const char* m = std::getenv("ZEL_MACHINE")) title += std::string(" - ") + m;
        win_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                static_cast<int>(std::lround(cw_ * scale)), static_cast<int>(std::lround(ch_ * scale)),
                                SDL_WINDOW_RESIZABLE);
        if (!win_) {
            error = std::string("cannot open a window (") + SDL_GetError() + ")";
            SDL_Quit();
            return false;
        }
        ren_ = SDL_CreateRenderer(win_, -1, 0);
        if (!ren_) ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_SOFTWARE);
        // Has the size of the canvas, not of the window; the scaling happens when it is presented.
        // A missing renderer also leaves this null, so the one check below covers both failures.
        tex_ = ren_ ? SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, cw_, ch_) : nullptr;
        if (!tex_) {
            error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
            SDL_Quit();
            return false;
        }
        canvas_.resize(cw_, ch_);
        if (!hostHasSound()) {
            // The sound library would fill the terminal with its complaints
            // about the missing card; the alarm is simply silent.
            if (const char* v = std::getenv("ZEL_VERBOSE"); v && *v && std::strcmp(v, "0") != 0)
                std::fprintf(stderr, "zel: no sound device on this host; the alarm is silent\n");
        } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{}, have{};
            want.freq = 22050;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 1024;
            // No callback is set in the wanted format, which selects SDL's queueing mode that
            // alarmSound uses. The 0 for allowed changes makes SDL convert to the wanted format
            // itself.
            SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (dev && have.format == AUDIO_S16SYS && have.channels == 1 && have.freq == 22050) {
                // SDL opens devices paused; nothing queued would be heard without this.
                SDL_PauseAudioDevice(dev, 0);
                // Stored before the hook is installed, so the first alarm already finds the
                // device.
                audioDevice = dev;
                ins::setAlarmHook(&alarmSound);
            }
        }
        wakeEvent = SDL_RegisterEvents(1);
        ins::setChangeListener(&wake, nullptr);
        setFrontWake([] { wake(nullptr); });
        SDL_StartTextInput();
        // Must come last: sdlWindowPixels takes a nonzero id as leave to send a wake event and
        // wait for an answer.
        windowId = SDL_GetWindowID(win_);
        return true;
    }

    // Never returns. All waiting events are handled before one refresh, so a burst of mouse moves
    // costs one redraw. The 200 ms limit makes refresh run on an idle machine too, which the
    // rereading of the changer depends on.
    void run() {
        for (;;) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 200)) {
                handle(e);
                while (SDL_PollEvent(&e)) handle(e);
            }
            refresh();
        }
    }

private:
    // --- drawing ------------------------------------------------------------
    void refresh() {
        // Cleared before the damage is read: a change that comes during this pass then pushes a
        // new event. Cleared afterwards, it would leave that change unseen until the next event or
        // timeout.
        wakePending = false;
        std::vector<gfx::Rect> damage;
        {
            // Held for the copy alone. Uploading and presenting work on the front end's own
            // canvas, so a slow present does not hold up threads that need the screen.
            std::lock_guard<std::mutex> lk(screenLock());
            Screen& s = theScreen();
            s.update();
            damage = s.takeFrontDamage();
            for (const gfx::Rect& r : damage) copyScreen(s.canvas(), r);
        }
        // the changer: reread now and then (`zel insert` changes the machine from outside)
        uint32_t now = SDL_GetTicks();
        // The unsigned difference stays right when the tick counter wraps. With nothing but 200 ms
        // timeouts, the reread comes about every 600 ms, on the third pass.
        if (stripDirty_ || now - lastStripRead_ > 500) {
            lastStripRead_ = now;
            Changer c = readChanger();
            // An unchanged changer adds no damage, so an idle window is not presented again.
            if (stripDirty_ || !(c == changer_)) {
                changer_ = c;
                // With no drives at all the index stays 0 and is still out of range, which is why
                // change checks it again.
                if (selected_ >= changer_.drives.size()) selected_ = 0;
                // The hit areas are replaced together with changer_, so the drive and disk numbers
                // in them fit the lists that stripClick looks them up in.
                hits_ = drawStrip(canvas_, {sw_, 0, cw_, ch_}, changer_, selected_);
                addDamage(damage, {sw_, 0, cw_, ch_});
                stripDirty_ = false;
            }
        }
        bool probe;
        {
            // A request that arrives after this point is served by a later pass, which its own
            // wake brings about.
            std::lock_guard<std::mutex> lk(probeMutex);
            probe = probeWanted;
        }
        if (damage.empty() && !resized_ && !probe) return;
        for (const gfx::Rect& r : damage) {
            SDL_Rect sr{r.x0, r.y0, r.width(), r.height()};
            // Points at the rectangle's first pixel inside the full canvas; the pitch of cw_ * 4
            // bytes then steps over whole canvas rows.
            const uint32_t* src = canvas_.pixels() + static_cast<size_t>(r.y0) * cw_ + r.x0;
            SDL_UpdateTexture(tex_, &sr, src, cw_ * 4);
        }
        resized_ = false;
        present();
        if (probe) answerProbe();
    }

    // The screen fills the left part of the window's canvas.
    void copyScreen(const gfx::Canvas& screen, const gfx::Rect& r) {
        // Goes row by row because the rows differ in length: the screen's width in the source, cw_
        // with the strip in the destination.
        gfx::Rect k = gfx::intersect(r, {0, 0, screen.width(), screen.height()});
        for (int y = k.y0; y < k.y1; ++y)
            std::copy(screen.pixels() + static_cast<size_t>(y) * screen.width() + k.x0,
                      screen.pixels() + static_cast<size_t>(y) * screen.width() + k.x1,
                      canvas_.pixels() + static_cast<size_t>(y) * cw_ + k.x0);
    }

    // The largest centred rectangle with the canvas's proportions, in renderer pixels. An 800x600
    // canvas in a 1000x600 output gets scale min(1.25, 1) = 1 and so {100, 0, 800, 600}, with bars
    // of 100 pixels at the sides.
    SDL_Rect target() {
        int ww, wh;
        SDL_GetRendererOutputSize(ren_, &ww, &wh);
        double s = std::min(static_cast<double>(ww) / cw_, static_cast<double>(wh) / ch_);
        int dw = static_cast<int>(std::lround(cw_ * s)), dh = static_cast<int>(std::lround(ch_ * s));
        return {(ww - dw) / 2, (wh - dh) / 2, dw, dh};
    }

    void present() {
        // The whole output is cleared each time, as the picture may not cover it and SDL does not
        // keep the old contents after a present.
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
        SDL_RenderClear(ren_);
        SDL_Rect dst = target();
        SDL_RenderCopy(ren_, tex_, nullptr, &dst);
        SDL_RenderPresent(ren_);
    }

    // Reads back what the window shows, scaling included, so the result has the size of the target
    // rectangle and not of the screen. The slow reading is done before the lock is taken.
    void answerProbe() {
        SDL_Rect dst = target();
        std::vector<uint32_t> buf(static_cast<size_t>(dst.w) * dst.h);
        // what was presented is still in the back buffer of the software
        // and offscreen renderers; draw it again to read it back
        SDL_RenderClear(ren_);
        SDL_RenderCopy(ren_, tex_, nullptr, &dst);
        bool ok = SDL_RenderReadPixels(ren_, &dst, SDL_PIXELFORMAT_ARGB8888, buf.data(), dst.w * 4) == 0;
        SDL_RenderPresent(ren_);
        std::lock_guard<std::mutex> lk(probeMutex);
        probePixels.resize(ok ? dst.w : 0, ok ? dst.h : 0);
        // Drops the alpha byte: 0xFF336699 becomes 0x336699.
        if (ok)
            for (size_t i = 0; i < buf.size(); ++i) probePixels.pixels()[i] = buf[i] & 0xFFFFFF;
        // One answer serves everyone waiting; the flag, the count and the pixels change under the
        // same lock, so a waiter sees them together.
        probeWanted = false;
        ++probeServed;
        probeCv.notify_all();
    }

    // --- input ----------------------------------------------------------------
    // Window pixels to canvas pixels; false outside the picture.
    bool toCanvas(int wx, int wy, int& x, int& y) {
        int ww, wh, ow, oh;
        SDL_GetWindowSize(win_, &ww, &wh);
        SDL_GetRendererOutputSize(ren_, &ow, &oh);
        // Mouse events count in window units, the target in renderer pixels. On a high-density
        // display an 800-unit window may have 1600 pixels, which makes the factor 2.
        double fx = ww ? static_cast<double>(ow) / ww : 1, fy = wh ? static_cast<double>(oh) / wh : 1;
        SDL_Rect dst = target();
        // Here x and y keep the caller's values. Below they are set even when the result is false,
        // and the release and the moves use them after clamping.
        if (dst.w <= 0 || dst.h <= 0) return false;
        // Rounding down keeps a point just left of the picture outside it: -0.5 becomes -1, where
        // plain truncation would give 0.
        x = static_cast<int>(std::floor((wx * fx - dst.x) * cw_ / dst.w));
        y = static_cast<int>(std::floor((wy * fy - dst.y) * ch_ / dst.h));
        return x >= 0 && y >= 0 && x < cw_ && y < ch_;
    }

    // The window system routes the moves and the release to the window the
    // button went down on (a title bar moves its frame by the pointer's
    // travel; a button released outside itself is not pushed).
    void mouseDown(int x, int y, int clicks) {
        // A press on the strip leaves down_ false, so its moves and release are not sent to the
        // window system.
        if (x >= sw_) return stripClick(x, y);
        down_ = true;
        // Flips y to the bottom-left origin: on a screen 480 high, row 0 becomes 479. A third
        // quick click also counts as a double click.
        mouseInput(clicks >= 2 ? WM_BUTTON1DBLCLK : WM_BUTTON1DOWN, x, sh_ - 1 - y);
    }

    void mouseUp(int x, int y) {
        // A release without a press on the screen part is dropped, for example one that belongs to
        // the strip.
        if (!down_) return;
        down_ = false;
        // A release outside the screen is moved to the nearest edge rather than lost, so the
        // pressed window still gets its button-up. On a screen 640 wide, x = 700 becomes 639.
        mouseInput(WM_BUTTON1UP, std::clamp(x, 0, sw_ - 1), sh_ - 1 - std::clamp(y, 0, sh_ - 1));
    }

    void mouseMove(int x, int y) {
        // Moves are passed on during a drag only; the window system hears nothing of a pointer
        // that merely passes over.
        if (!down_) return;
        mouseInput(WM_MOUSEMOVE, std::clamp(x, 0, sw_ - 1), sh_ - 1 - std::clamp(y, 0, sh_ - 1));
    }

    void stripClick(int x, int y) {
        for (const StripHit& h : hits_) {
            // The right and bottom edges are exclusive, so rectangles that touch do not both
            // match.
            if (x < h.rect.x0 || x >= h.rect.x1 || y < h.rect.y0 || y >= h.rect.y1) continue;
            if (h.kind == StripHit::SelectDrive) {
                selected_ = h.drive;
                stripDirty_ = true;
                continue;  // a button inside the panel may follow
            }
            // Every kind other than Insert passes an empty folder, the same request as
            // Ctrl+Shift+0.
            change(h.drive, h.kind == StripHit::Insert ? changer_.shelf[h.disk].folder : std::string());
            return;
        }
    }

    void change(size_t drive, const std::string& folder) {
        // Also catches the case of no drives, where selected_ is 0.
        if (drive >= changer_.drives.size()) return;
        std::string err;
        if (!changeDiskette(changer_.drives[drive].letter, folder, err))
            std::fprintf(stderr, "zel: %s\n", err.c_str());
        // Set after a failure too, so the next refresh rereads the changer and the strip shows its
        // real state.
        stripDirty_ = true;
    }

    // Ctrl+Shift keys of the changer; true when the key was one.
    bool changerKey(const SDL_Keysym& k) {
        // Alt excludes the combination, leaving Ctrl+Alt+Shift keys to the program.
        if ((k.mod & KMOD_CTRL) == 0 || (k.mod & KMOD_SHIFT) == 0 || (k.mod & KMOD_ALT)) return false;
        if (k.sym >= SDLK_1 && k.sym <= SDLK_9) {
            size_t n = static_cast<size_t>(k.sym - SDLK_1);
            if (n < changer_.shelf.size()) change(selected_, changer_.shelf[n].folder);
            // The key counts as used even when the shelf has no such diskette, so the program does
            // not receive a stray Ctrl+Shift digit.
            return true;
        }
        if (k.sym == SDLK_0) {
            change(selected_, "");
            return true;
        }
        if (k.sym == SDLK_d) {
            // Steps round the drives: with two of them, 0, 1, 0. The check avoids a division by
            // zero.
            if (!changer_.drives.empty()) selected_ = (selected_ + 1) % changer_.drives.size();
            stripDirty_ = true;
            return true;
        }
        return false;
    }

    static USHORT modFlags(Uint16 mod) {
        USHORT f = 0;
        if (mod & KMOD_SHIFT) f |= KC_SHIFT;
        if (mod & KMOD_CTRL) f |= KC_CTRL;
        if (mod & KMOD_ALT) f |= KC_ALT;
        return f;
    }

    // Sends virtual keys, and characters typed with Ctrl or Alt. A plain character is left alone
    // here because it arrives as text input in the host's layout; sending it here as well would
    // type it twice.
    void keyDown(const SDL_KeyboardEvent& e) {
        if (changerKey(e.keysym)) return;
        SDL_Keycode k = e.keysym.sym;
        USHORT mods = modFlags(e.keysym.mod);
        USHORT prev = e.repeat ? KC_PREVDOWN : 0;
        USHORT vk = virtualKey(k, (mods & KC_SHIFT) != 0);
        if (vk == VK_ALT) {
            // Nothing is sent yet: whether Alt was pressed alone shows at its release. Alt held
            // long enough to repeat no longer counts.
            loneAlt_ = !e.repeat;
            return;
        }
        loneAlt_ = false;
        // Shift and Ctrl are not sent as keys of their own; they travel as flags on the keys
        // pressed with them.
        if (vk == VK_SHIFT || vk == VK_CTRL) return;
        if (vk) {
            // Ctrl or Alt takes the character away: Ctrl+Enter goes as VK_NEWLINE with character 0
            // and without KC_CHAR.
            USHORT ch = (mods & (KC_ALT | KC_CTRL)) ? 0 : charOfVirtual(vk);
            keyInput(static_cast<USHORT>(KC_VIRTUALKEY | (ch ? KC_CHAR : 0) | mods | prev), ch, vk);
            return;
        }
        // A character with Alt or Ctrl gives no text input: its key's own
        // character (in the host's layout) goes with the shift state.
        if ((mods & (KC_ALT | KC_CTRL)) && k > 0 && k < 256) {
            keyInput(static_cast<USHORT>(KC_CHAR | mods | prev), static_cast<USHORT>(k), 0);
        }
    }

    void keyUp(const SDL_KeyboardEvent& e) {
        SDL_Keycode k = e.keysym.sym;
        USHORT mods = modFlags(e.keysym.mod);
        USHORT vk = virtualKey(k, (mods & KC_SHIFT) != 0);
        if (vk == VK_ALT) {
            // Alt went down and up with no other key between: press and release are now sent
            // together, the release marked KC_LONEKEY.
            if (loneAlt_) {
                keyInput(KC_VIRTUALKEY | KC_ALT, 0, VK_ALT);
                keyInput(KC_VIRTUALKEY | KC_KEYUP | KC_PREVDOWN | KC_LONEKEY, 0, VK_ALT);
            }
            loneAlt_ = false;
            return;
        }
        // The release of a plain character was already sent by textInput.
        if (vk == VK_SHIFT || vk == VK_CTRL || !vk) return;
        USHORT ch = (mods & (KC_ALT | KC_CTRL)) ? 0 : charOfVirtual(vk);
        keyInput(static_cast<USHORT>(KC_VIRTUALKEY | (ch ? KC_CHAR : 0) | mods | KC_KEYUP | KC_PREVDOWN), ch, vk);
    }

    // Text in the host's layout: UTF-8, passed on as Latin-1 characters.
    void textInput(const char* utf8) {
        const auto* p = reinterpret_cast<const unsigned char*>(utf8);
        while (*p) {
            uint32_t cp;
            int n;
            // The lead byte gives the length and the first bits. For é (C3 A9) it is 2 bytes and
            // the value 3; the loop below makes that 3 * 64 + 0x29 = 0xE9.
            if (*p < 0x80) cp = *p, n = 1;
            else if ((*p >> 5) == 6) cp = *p & 0x1F, n = 2;
            else if ((*p >> 4) == 14) cp = *p & 0x0F, n = 3;
            else cp = *p & 0x07, n = 4;
            int i = 1;
            // Stops at the first byte that is not a continuation, the closing zero included, so a
            // cut-off sequence is not read past its end. At least one byte is consumed each time.
            for (; i < n && (p[i] & 0xC0) == 0x80; ++i) cp = (cp << 6) | (p[i] & 0x3F);
            p += i;
            // Characters beyond Latin-1, such as the euro sign U+20AC, are dropped.
            if (cp == ' ' || cp < 0x20 || cp > 0xFF) continue;  // the space bar goes as a virtual key
            SDL_Keymod m = SDL_GetModState();
            USHORT f = static_cast<USHORT>(KC_CHAR | ((m & KMOD_SHIFT) ? KC_SHIFT : 0));
            keyInput(f, static_cast<USHORT>(cp), 0);
            // A text event has no matching release, so one is sent right away.
            keyInput(static_cast<USHORT>(f | KC_KEYUP | KC_PREVDOWN), static_cast<USHORT>(cp), 0);
        }
    }

    void handle(const SDL_Event& e) {
        int x = 0, y = 0;
        switch (e.type) {
            // SDL follows a close of its last window with SDL_QUIT; the
            // close itself is the one request (two would ask the program
            // twice).
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) ins::requestClose();
                // An uncovered or resized window needs a present even when no screen pixel
                // changed.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    resized_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && toCanvas(e.button.x, e.button.y, x, y))
                    mouseDown(x, y, e.button.clicks);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    // The result is ignored on purpose: a release outside the picture must still
                    // end the drag, and mouseUp clamps the point.
                    toCanvas(e.button.x, e.button.y, x, y);
                    mouseUp(x, y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (down_) {
                    toCanvas(e.motion.x, e.motion.y, x, y);
                    mouseMove(x, y);
                }
                break;
            case SDL_KEYDOWN: keyDown(e.key); break;
            case SDL_KEYUP: keyUp(e.key); break;
            case SDL_TEXTINPUT:
                // With Ctrl or Alt held, keyDown has already sent the character.
                if (!(SDL_GetModState() & (KMOD_CTRL | KMOD_ALT))) textInput(e.text.text);
                break;
        }
    }

    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    // The screen's size, then the canvas's: cw_ is wider by the strip, ch_ equals sh_.
    int sw_ = 0, sh_ = 0, cw_ = 0, ch_ = 0;
    gfx::Canvas canvas_;
    // Starts true so that the first refresh presents.
    bool resized_ = true;
    bool down_ = false;
    bool loneAlt_ = false;
    Changer changer_;
    size_t selected_ = 0;
    std::vector<StripHit> hits_;
    bool stripDirty_ = true;
    uint32_t lastStripRead_ = 0;
};

}  // namespace

// Blocks until the window is open or has failed. An empty string from the thread means success.
bool startSdl(std::string* error) {
    // The window is opened on its own thread, which goes on to serve it; the
    // caller waits only for whether it opened.
    auto opened = std::make_shared<std::promise<std::string>>();
    std::future<std::string> why = opened->get_future();
    std::thread([opened] {
        auto* f = new Front;  // lives as long as the process
        std::string e;
        bool ok = f->open(e);
        // An error without text is replaced, as an empty string would read as success.
        opened->set_value(ok ? "" : e.empty() ? "no window" : e);
        if (ok)
            f->run();
        else
            delete f;
    }).detach();
    std::string e = why.get();
    if (error) *error = e;
    return e.empty();
}

// Asks the front end for a picture of its window and waits for it; false on timeout or when the
// pixels could not be read. The one deadline covers both the wait for the window and the wait for
// the answer.
bool sdlWindowPixels(gfx::Canvas& out, int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!windowId.load()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::unique_lock<std::mutex> lk(probeMutex);
    // Noted under the same lock that sets the request, so no answer can slip in between.
    uint64_t served = probeServed;
    probeWanted = true;
    lk.unlock();
    wake(nullptr);
    lk.lock();
    // The condition is tested before sleeping, so an answer given while the lock was released is
    // not missed.
    if (!probeCv.wait_until(lk, until, [&] { return probeServed != served; })) return false;
    out = probePixels;
    return out.width() > 0;
}

uint32_t sdlWindowId() { return windowId.load(); }

}  // namespace zel::display

// Startup with C linkage, callable by its plain name. The message is cut to size and terminated,
// and is empty on success; with size 0 the buffer is not touched.
extern "C" bool zel_sdl_start(char* error, size_t size) {
    std::string e;
    bool ok = zel::display::startSdl(&e);
    if (size) std::snprintf(error, size, "%s", e.c_str());
    return ok;
}
