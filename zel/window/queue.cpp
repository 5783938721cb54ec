// Anchor blocks, message queues, posting, sending (within and across
// threads), the input hook and the translation of accelerators.
#include "control/exitlist.h"
#include "control/threads.h"
#include "control/transcript.h"
#include "drive.h"
#include "internal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zel::win {

namespace {
thread_local Queue* tq = nullptr;
// How long a sender to another thread looks for the reply before it sleeps.
constexpr auto SEND_SPIN = std::chrono::microseconds(100);
thread_local std::condition_variable tcv;  // a queueless sender's wake-up

uint64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A sender waits on it until its reply is done, so it outlives every
// request that points at it.
std::condition_variable& threadCv() { return tcv; }

// Runs one incoming send on this thread. Lock held on entry and exit.
void runSend(Lock& lk, Queue* q) {
    SendRequest* r = q->sends.front();
    q->sends.pop_front();
    lk.unlock();
    MRESULT res = callProc(r->hwnd, r->msg, r->mp1, r->mp2);
    lk.lock();
    r->result = res;
    r->done = true;
    r->wake->notify_all();
}

bool matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    if (filter && m.hwnd != filter) {
        Window* w = find(m.hwnd);
        if (!w || !isDescendant(w, filter)) return false;
    }
    if (first == 0 && last == 0) return true;
    if (first <= last) return m.msg >= first && m.msg <= last;
    return m.msg >= first || m.msg <= last;  // an inverted range excludes the middle
}

// The next window of this queue that needs painting, parents first.
Window* nextToPaint(Queue* q) {
    Window* best = nullptr;
    for (auto& [h, w] : windowSystem().windows) {
        if (w->destroyed || w->q != q || !w->invalid) continue;
        if (!visibleChain(w.get())) continue;
        if (!best || w->serial < best->serial) best = w.get();
    }
    return best;
}

const std::vector<ACCEL>& systemAccels() {
    static const std::vector<ACCEL> table = {
        {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F10, SC_APPMENU},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F4, SC_CLOSE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F5, SC_RESTORE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F7, SC_MOVE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F8, SC_SIZE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F9, SC_MINIMIZE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F10, SC_MAXIMIZE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_SPACE, SC_SYSMENU},
        {AF_VIRTUALKEY | AF_HELP, VK_F1, 0},
    };
    return table;
}

USHORT upper(USHORT c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// exactShift: a virtual key's entry must name Shift exactly when it is held,
// so that of "F2" and "Shift+F2" in one table each gets its own key.
bool accelMatches(const ACCEL& a, USHORT kc, USHORT ch, USHORT vk, bool exactShift) {
    USHORT mods = 0;
    if (kc & KC_SHIFT) mods |= AF_SHIFT;
    if (kc & KC_CTRL) mods |= AF_CONTROL;
    if (kc & KC_ALT) mods |= AF_ALT;
    USHORT want = a.fs & (AF_SHIFT | AF_CONTROL | AF_ALT);
    if (a.fs & AF_VIRTUALKEY) {
        // Shift is part of some virtual keys (back-tab): only compare the
        // modifiers the table names, plus Ctrl and Alt always.
        if ((mods & (AF_CONTROL | AF_ALT)) != (want & (AF_CONTROL | AF_ALT))) return false;
        if ((want & AF_SHIFT) && !(mods & AF_SHIFT)) return false;
        if (exactShift && (want & AF_SHIFT) != (mods & AF_SHIFT)) return false;
        return (kc & KC_VIRTUALKEY) && vk == a.key;
    }
    if (a.fs & AF_CHAR) {
        if ((mods & (AF_CONTROL | AF_ALT)) != (want & (AF_CONTROL | AF_ALT))) return false;
        if (!(kc & KC_CHAR) && !(kc & (KC_CTRL | KC_ALT))) return false;
        return upper(ch) == upper(a.key) && ch != 0;
    }
    return false;
}

// Rewrites m when a of table matches; target is the window that receives the
// command. Lock held.
bool applyTable(const std::vector<ACCEL>& table, QMSG& m, HWND target) {
    USHORT kc = SHORT1FROMMP(m.mp1);
    USHORT ch = SHORT1FROMMP(m.mp2);
    USHORT vk = SHORT2FROMMP(m.mp2);
    // An entry that names the shift state as it is comes before one that
    // leaves Shift out (which also takes the shifted key).
    const ACCEL* found = nullptr;
    for (bool exact : {true, false}) {
        for (const ACCEL& a : table)
            if (!found && accelMatches(a, kc, ch, vk, exact)) found = &a;
    }
    if (found) {
        const ACCEL& a = *found;
        ULONG msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
        if (msg == WM_COMMAND) {
            // A command whose menu item is disabled is not given.
            Window* f = find(target);
            if (f) {
                for (HWND c : f->children) {
                    Window* cw = find(c);
                    if (cw && cw->menu() && cw->id == FID_MENU) {
                        MenuItem* it = findMenuItem(cw, a.cmd, true);
                        if (it && (it->attr & MIA_DISABLED)) {
                            m.msg = WM_NULL;
                            m.hwnd = 0;
                            return true;
                        }
                    }
                }
            }
        }
        m.hwnd = target;
        m.msg = msg;
        m.mp1 = MPFROMSHORT(a.cmd);
        m.mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
        return true;
    }
    return false;
}

// The system's processing of a message taken from the queue, before it is
// returned: accelerators for keys, closing an open menu on a click outside.
void preprocess(Lock& lk, Queue* q, QMSG& m) {
    WindowSystem& s = windowSystem();
    if (m.msg == WM_BUTTON1DOWN || m.msg == WM_BUTTON1DBLCLK) {
        if (s.openMenu) {
            Window* hit = find(m.hwnd);
            bool inside = false;
            // up from the window hit: a pull-down leads to the menu it drops
            // from, the top menu to its owner
            for (Window* w = hit; w; w = find(dropsFrom(w) ? dropsFrom(w) : w->owner)) {
                if (w->h == s.openMenu) {
                    inside = true;
                    break;
                }
                if (w->kind != Kind::Menu) break;
            }
            if (!inside) {
                // endMenuMode takes the lock itself (and gives the focus back)
                HWND open = s.openMenu;
                lk.unlock();
                endMenuMode(open);
                lk.lock();
            }
        }
        return;
    }
    if (m.msg != WM_CHAR) return;
    USHORT kc = SHORT1FROMMP(m.mp1);
    Window* w = find(m.hwnd);
    if (!w) return;
    if (w->menu() && w->menu()->menuMode) return;  // menus read their own keys
    if (kc & KC_KEYUP) {
        // Alt pressed and released alone activates the menu bar.
        if ((kc & KC_LONEKEY) && (kc & KC_VIRTUALKEY) && SHORT2FROMMP(m.mp2) == VK_ALT) {
            Window* t = topLevelOf(w);
            if (t && t->kind == Kind::Frame) {
                m.hwnd = t->h;
                m.msg = WM_SYSCOMMAND;
                m.mp1 = MPFROMSHORT(SC_APPMENU);
                m.mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
            }
        }
        return;
    }
    for (Window* f = w; f && f->kind != Kind::Desktop; f = find(f->parent)) {
        if (f->kind != Kind::Frame || !f->accel) continue;
        auto it = s.accels.find(f->accel);
        if (it != s.accels.end() && applyTable(it->second, m, f->h)) return;
    }
    Window* t = topLevelOf(w);
    HWND target = s.active ? s.active : (t ? t->h : 0);
    if (q->accel) {
        auto it = s.accels.find(q->accel);
        if (it != s.accels.end() && applyTable(it->second, m, target)) return;
    }
    // Alt + a mnemonic letter of the frame's menu bar opens that menu.
    if ((kc & KC_ALT) && (kc & KC_CHAR) && t && t->kind == Kind::Frame) {
        for (HWND c : t->children) {
            Window* cw = find(c);
            if (!cw || !cw->menu() || cw->id != FID_MENU) continue;
            USHORT ch = upper(SHORT1FROMMP(m.mp2));
            for (const MenuItem& it : cw->menu()->items) {
                size_t p = it.text.find('~');
                if (p != std::string::npos && p + 1 < it.text.size() &&
                    upper(static_cast<unsigned char>(it.text[p + 1])) == ch) {
                    m.hwnd = cw->h;  // the menu bar reads it as its mnemonic
                    return;
                }
            }
        }
    }
    if (t) applyTable(systemAccels(), m, t->h);
}

// Takes the next message; false when there is none and wait is false.
bool take(Queue* q, QMSG* out, HWND filter, ULONG first, ULONG last, bool remove, bool wait) {
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    for (;;) {
        while (!q->sends.empty()) runSend(lk, q);
        auto it = q->posted.begin();
        for (; it != q->posted.end(); ++it)
            if (it->msg == WM_QUIT || matches(*it, filter, first, last)) break;
        if (it != q->posted.end()) {
            QMSG m = *it;
            if (!remove) {
                *out = m;
                return true;
            }
            bool input = it->reserved != 0;
            q->posted.erase(it);
            if (input) q->inputTaken = std::max<uint64_t>(q->inputTaken, m.reserved);
            m.reserved = 0;
            std::vector<PFNINPUTHOOK> hooks = q->inputHooks;
            HAB hab = q->hab;
            lk.unlock();
            bool discard = false;
            for (auto h : hooks) {
                if (h(hab, &m, PM_REMOVE)) {
                    discard = true;
                    break;
                }
            }
            lk.lock();
            if (discard) continue;
            preprocess(lk, q, m);
            if (m.msg == WM_NULL && m.hwnd == 0) continue;
            q->msgPos = m.ptl;
            *out = m;
            return true;
        }
        if (Window* w = nextToPaint(q)) {
            QMSG m{};
            m.hwnd = w->h;
            m.msg = WM_PAINT;
            m.time = static_cast<ULONG>(nowMs() - s.startMs);
            *out = m;
            if (remove) w->invalid = false;  // a procedure that does not paint validates nothing
            return true;
        }
        if (!wait) return false;
        q->waiting = true;
        s.changed.notify_all();  // the robot waits for this; the screen does not change
        q->cv.wait(lk);
        q->waiting = false;
        if (q->destroyed) return false;
    }
}

}  // namespace

Queue* currentQueue() { return tq; }

bool postLocked(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, bool input) {
    WindowSystem& s = windowSystem();
    Window* w = find(h);
    if (!w || !w->q || w->q->destroyed) return false;
    QMSG m{};
    m.hwnd = h;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    m.time = static_cast<ULONG>(nowMs() - s.startMs);
    if (msg >= WM_MOUSEMOVE && msg <= WM_BUTTON1DBLCLK) {
        // where the pointer was on the screen when it happened
        LONG ox, oy;
        screenOrigin(w, ox, oy);
        m.ptl.x = ox + static_cast<SHORT>(SHORT1FROMMP(mp1));
        m.ptl.y = oy + static_cast<SHORT>(SHORT2FROMMP(mp1));
    }
    if (input) m.reserved = static_cast<ULONG>(++w->q->inputPosted);
    w->q->posted.push_back(m);
    w->q->cv.notify_all();
    return true;
}

MRESULT callProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP proc = nullptr;
    {
        Locked<> w(h);
        if (!w) return nullptr;
        proc = w->proc;
    }
    return proc ? proc(h, msg, mp1, mp2) : nullptr;
}

bool takeForModal(QMSG* m) {
    Queue* q = tq;
    if (!q) return false;
    take(q, m, 0, 0, 0, true, true);
    return true;
}

}  // namespace zel::win

using namespace zel::win;

extern "C" {

namespace {

// `zel run` without a host display and without a script says so through
// ZEL_DISPLAY=none: nobody could see or drive this program's windows, so the
// first WinInitialize of the process ends it with code 126 and a message
// instead of leaving it waiting for input that never comes.
void refuseWithoutDisplayOrScript() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* mode = std::getenv("ZEL_DISPLAY");
        const char* script = std::getenv("ZEL_SCRIPT");
        if (!mode || std::strcmp(mode, "none") != 0 || (script && *script)) return;
        std::fprintf(stderr,
                     "%s: there is no display to show its windows in (DISPLAY is not set) and no script to "
                     "drive them; run it under a display, or give `zel run` --script FILE (with --headless "
                     "to say so)\n",
                     zel::transcript::program().c_str());
        zel::exitlist::endProcess(126);
    });
}

}  // namespace

HAB APIENTRY WinInitialize(ULONG) {
    zel::threads::checkpoint();
    HAB hab;
    {
        WindowSystem& s = windowSystem();
        Lock lk(s.mutex);
        hab = s.nextHab++;
        s.habs[hab] = 1;
    }
    refuseWithoutDisplayOrScript();
    registerSystemClasses();
    startScreen();  // first: the robot's screenshots need its hook
    drive::startRobotIfScripted();
    return hab;
}

BOOL APIENTRY WinTerminate(HAB hab) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    return s.habs.erase(hab) ? TRUE : FALSE;
}

HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    if (!s.habs.count(hab)) return 0;
    if (tq) return 0;  // one queue per thread
    Queue* q = new Queue;
    q->h = s.nextQueue++;
    q->hab = hab;
    q->tid = zel::threads::current();
    s.queues[q->h] = q;
    tq = q;
    return q->h;
}

BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    std::vector<HWND> mine;
    {
        Lock lk(s.mutex);
        auto it = s.queues.find(hmq);
        if (it == s.queues.end() || it->second != tq) return FALSE;
        // Every window of this thread goes: the roots of its trees are the
        // ones whose parent is not its own (the desktop, the object window,
        // or a window of another thread).
        for (auto& [h, w] : s.windows) {
            if (w->q != tq || w->destroyed) continue;
            Window* p = find(w->parent);
            if (!p || p->q != tq) mine.push_back(h);
        }
    }
    for (HWND h : mine) WinDestroyWindow(h);
    Lock lk(s.mutex);
    Queue* q = tq;
    q->destroyed = true;
    for (SendRequest* r : q->sends) {
        r->done = true;
        r->wake->notify_all();
    }
    q->sends.clear();
    q->posted.clear();
    s.queues.erase(hmq);
    tq = nullptr;
    // The record stays allocated, kept with the state: the script robot (and
    // a window record another thread still holds) may still point at it.
    s.retiredQueues.emplace_back(q);
    return TRUE;
}

BOOL APIENTRY WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
    zel::threads::checkpoint();
    Queue* q = tq;
    if (!q || !pqmsg) return FALSE;
    if (!take(q, pqmsg, hwndFilter, first, last, true, true)) {
        pqmsg->msg = WM_QUIT;
        return FALSE;
    }
    zel::threads::checkpoint();
    return pqmsg->msg != WM_QUIT;
}

BOOL APIENTRY WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
    zel::threads::checkpoint();
    Queue* q = tq;
    if (!q || !pqmsg) return FALSE;
    return take(q, pqmsg, hwndFilter, first, last, (fl & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
    zel::threads::checkpoint();
    if (!pqmsg || !pqmsg->hwnd) return nullptr;
    return callProc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    zel::threads::checkpoint();
    Lock lk(windowSystem().mutex);
    return postLocked(hwnd, msg, mp1, mp2) ? TRUE : FALSE;
}

BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    auto it = s.queues.find(hmq);
    if (it == s.queues.end()) return FALSE;
    QMSG m{};
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    m.time = static_cast<ULONG>(nowMs() - s.startMs);
    it->second->posted.push_back(m);
    it->second->cv.notify_all();
    return TRUE;
}

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    Window* w = find(hwnd);
    if (!w) return nullptr;
    if (w->q == tq || !w->q) {
        lk.unlock();
        return callProc(hwnd, msg, mp1, mp2);
    }
    if (w->q->destroyed) return nullptr;
    SendRequest r;
    r.hwnd = hwnd;
    r.msg = msg;
    r.mp1 = mp1;
    r.mp2 = mp2;
    r.wake = tq ? &tq->cv : &threadCv();
    Queue* target = w->q;
    target->sends.push_back(&r);
    // The reply mostly comes within some tens of microseconds: the sender
    // looks for it that long before it sleeps, which saves its own wake-up
    // (on a virtual machine as dear as the message itself). It spins
    // without the lock, so a send to one of its own windows waits at most
    // that long before the loop below answers it. The receiver is woken
    // once the lock is free: woken under it, it would wake only to wait for
    // the lock and be woken a second time. (A queue's record outlives the
    // queue, so it is there to be told.)
    if (!tq || tq->sends.empty()) {
        lk.unlock();
        target->cv.notify_all();
        const auto until = std::chrono::steady_clock::now() + SEND_SPIN;
        while (!r.done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            __builtin_ia32_pause();
        lk.lock();
    } else {
        target->cv.notify_all();
    }
    // Wait for the reply; meanwhile this thread answers sends to its own
    // windows, so two threads sending to each other do not lock up.
    while (!r.done) {
        if (tq && !tq->sends.empty()) {
            runSend(lk, tq);
            continue;
        }
        r.wake->wait(lk);
    }
    lk.unlock();
    zel::threads::checkpoint();
    return r.result;
}

BOOL APIENTRY WinSetHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    Queue* q = nullptr;
    if (hmq == HMQ_CURRENT) {
        q = tq;
    } else {
        auto it = s.queues.find(hmq);
        if (it != s.queues.end()) q = it->second;
    }
    if (!q || !pfnHook) return FALSE;
    if (iHook == HK_INPUT)
        q->inputHooks.insert(q->inputHooks.begin(), reinterpret_cast<PFNINPUTHOOK>(pfnHook));
    else if (iHook == HK_HELP)
        q->helpHooks.insert(q->helpHooks.begin(), reinterpret_cast<PFNHELPHOOK>(pfnHook));
    else
        return FALSE;
    return TRUE;
}

BOOL APIENTRY WinReleaseHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    Queue* q = nullptr;
    if (hmq == HMQ_CURRENT) {
        q = tq;
    } else {
        auto it = s.queues.find(hmq);
        if (it != s.queues.end()) q = it->second;
    }
    if (!q) return FALSE;
    auto drop = [&](auto& v, auto fn) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (*it == fn) {
                v.erase(it);
                return true;
            }
        return false;
    };
    if (iHook == HK_INPUT) return drop(q->inputHooks, reinterpret_cast<PFNINPUTHOOK>(pfnHook));
    if (iHook == HK_HELP) return drop(q->helpHooks, reinterpret_cast<PFNHELPHOOK>(pfnHook));
    return FALSE;
}

HACCEL APIENTRY WinCreateAccelTable(HAB, const ACCEL* aaccel, ULONG cAccel) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    HACCEL h = s.nextAccel++;
    s.accels[h] = std::vector<ACCEL>(aaccel, aaccel + cAccel);
    return h;
}

BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    return s.accels.erase(haccel) ? TRUE : FALSE;
}

BOOL APIENTRY WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    if (haccel && !s.accels.count(haccel)) return FALSE;
    if (!hwndFrame) {
        if (!tq) return FALSE;
        tq->accel = haccel;
        return TRUE;
    }
    Window* w = find(hwndFrame);
    if (!w) return FALSE;
    w->accel = haccel;
    return TRUE;
}

HACCEL APIENTRY WinQueryAccelTable(HAB, HWND hwndFrame) {
    zel::threads::checkpoint();
    if (!hwndFrame) {
        Lock lk(windowSystem().mutex);
        return tq ? tq->accel : 0;
    }
    Locked<> w(hwndFrame);
    return w ? w->accel : 0;
}

BOOL APIENTRY WinTranslateAccel(HAB, HWND hwnd, HACCEL haccel, PQMSG pqmsg) {
    zel::threads::checkpoint();
    if (!pqmsg || pqmsg->msg != WM_CHAR || (SHORT1FROMMP(pqmsg->mp1) & KC_KEYUP)) return FALSE;
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    auto it = s.accels.find(haccel);
    if (it == s.accels.end()) return FALSE;
    return applyTable(it->second, *pqmsg, hwnd) ? TRUE : FALSE;
}

}  // extern "C"
