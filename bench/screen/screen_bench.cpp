// Full repaints of the screen from a snapshot of a typical window tree: a
// standard frame with menu bar, client and check boxes, and a dialog over
// it with static texts, a group box, check boxes, a drop-down list and push
// buttons, the list dropped.
#include "display/screen.h"
#include "display/screen_link.h"
#include "window/observe.h"

#include <zel/win.h>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// Resource tables feed a window tree that is built once through the Win calls and then read as a
// snapshot; the repaint benchmarks draw only from that snapshot, so no window work falls into
// their timed loops. The last benchmark uses no windows and moves pixels from one canvas to
// another through a socket pair.
const RESMENUITEM bar[] = {{"~File", 10, MIS_TEXT, 0, 0}, {"~Options", 20, MIS_TEXT, 0, 0}, {"~Help", 30, MIS_TEXT, 0, 0}};
// Menu 1 has the three entries of bar; the 1 is the resource id that views() passes to
// WinCreateStdWindow, where FCF_MENU asks for it.
const RESMENU menus[] = {{1, 3, bar}};
// Two ids are used again below: 106 is the list that views() fills and drops, 103 the check box
// that BM_CheckBoxChange alters. Renumbering an item means changing those places too.
const DLGITEM items[] = {
    {WC_STATIC, 101, "Choose the drive for each group you install.", WS_VISIBLE | SS_TEXT | DT_WORDBREAK, 8, 90, 120, 24},
    {WC_STATIC, 102, "Groups", WS_VISIBLE | SS_GROUPBOX, 8, 36, 120, 50},
    {WC_BUTTON, 103, "~Sample Programs", WS_VISIBLE | BS_AUTOCHECKBOX, 14, 66, 100, 10},
    {WC_BUTTON, 104, "~Online Information", WS_VISIBLE | BS_AUTOCHECKBOX, 14, 54, 100, 10},
    {WC_BUTTON, 105, "~Development Tools", WS_VISIBLE | BS_AUTOCHECKBOX, 14, 42, 100, 10},
    {WC_COMBOBOX, 106, "", WS_VISIBLE | CBS_DROPDOWNLIST, 140, 40, 60, 60},
    {WC_BUTTON, 107, "OK", WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT, 8, 8, 44, 14},
    {WC_BUTTON, 108, "Cancel", WS_VISIBLE | BS_PUSHBUTTON, 58, 8, 44, 14},
    {WC_BUTTON, 109, "Help", WS_VISIBLE | BS_PUSHBUTTON | BS_HELP, 108, 8, 44, 14},
};
// The 9 before items is the number of entries in that array and must follow it when an item is
// added or removed. views() loads the template by its id, 100.
const DLGTEMPLATE dialogs[] = {
    {100, "Set Target Drives", FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, FS_DLGBORDER, 0, 0, 210, 140, 9, items}};
const RESOURCES res = {0, nullptr, 1, menus, 0, nullptr, 1, dialogs, 0, nullptr, 0, nullptr, 0, nullptr};

// Set on the first call of views(); pump() relies on it, so it may run only after WinInitialize.
HAB hab;

// Dispatches what is queued and returns once the queue is empty. WinPeekMsg doesn't wait, so setup
// can't hang here.
void pump() {
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
}

// The static makes the windows on the first call only; later calls return the same snapshot, so
// all sizes repaint identical content.
const zel::display::Views& views() {
    static zel::display::Views v = [] {
        hab = WinInitialize(0);
        // The message queue has to exist before the first window is created.
        WinCreateMsgQueue(hab, 0);
        WinRegisterResources(0, &res);
        WinRegisterClass(hab, "BenchClient", nullptr, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX;
        HWND client;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "BenchClient", "Toolkit Installation", 0, 0, 1, &client);
        WinSetWindowPos(frame, HWND_TOP, 20, 20, 560, 420, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        HWND dlg = WinLoadDlg(HWND_DESKTOP, frame, WinDefDlgProc, 0, 100, nullptr);
        HWND list = WinWindowFromID(dlg, 106);
        for (const char* d : {"C", "D", "E", "F"}) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(d));
        // Without SWP_SIZE the two zeros are ignored and the dialog keeps the size from its
        // template.
        WinSetWindowPos(dlg, HWND_TOP, 150, 100, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        pump();
        // The list's rectangle is taken from a snapshot after the move, so the click below hits
        // its middle wherever the dialog's layout has put it.
        RECTL r{};
        for (const auto& w : zel::win::observe::snapshot())
            if (w.hwnd == list) r = w.rc;
        zel::win::observe::postMouse(WM_BUTTON1DOWN, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
        // The click is only posted; the list reacts when this pump dispatches it, which must come
        // before the final snapshot.
        pump();
        return zel::win::observe::snapshot();
    }();
    return v;
}

void BM_FullRepaint(benchmark::State& state) {
    const auto& v = views();
    // Made outside the loop, so constructing the screen isn't timed.
    zel::display::Screen screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        screen.repaintAll(v);
        benchmark::DoNotOptimize(screen.canvas().pixels());
    }
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}
BENCHMARK(BM_FullRepaint)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond);

// A change of one check box: only its rectangle is repainted.
void BM_CheckBoxChange(benchmark::State& state) {
    const auto& v = views();
    zel::display::Screen screen(640, 480);
    screen.repaintAll(v);
    // The change is made in a copy of the snapshot; the real window and the shared views stay as
    // they were.
    auto changed = v;
    for (auto& w : changed)
        if (w.id == 103 && w.cls == zel::win::observe::Class::Button) w.checked = 1;
    // The screen already shows v, so the first update gets changed and the next one v again. Every
    // round thus has a real difference to paint.
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen.update(flip ? v : changed));
        flip = !flip;
    }
}
BENCHMARK(BM_CheckBoxChange)->Unit(benchmark::kMicrosecond);

}  // namespace

// A guest's whole screen to the desktop's screen (screen_server.h): the
// pixels cut into packets, sent through a socket pair, received and copied
// into the server's picture of the guest, as for a guest's first frame.
void BM_SharedScreenFrame(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    zel::gfx::Canvas guest(w, h, 0x123456), server(w, h);
    // SOCK_SEQPACKET keeps message boundaries, so one recv returns exactly one packet.
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv) != 0) return state.SkipWithError("no socket pair");
    std::vector<char> buf(zel::display::link::PACKET_LIMIT);
    for (auto _ : state) {
        // Built anew each round, so cutting the picture into packets is part of the measured time.
        std::vector<std::string> packets;
        zel::display::link::pixelPackets(guest, {0, 0, w, h}, packets);
        // Each packet is received before the next is sent. One thread does both, and sending them
        // all first could block on a full socket buffer.
        for (const std::string& p : packets) {
            ::send(sv[0], p.data(), p.size(), 0);
            ssize_t n = ::recv(sv[1], buf.data(), buf.size(), 0);
            zel::gfx::Rect where;
            zel::display::link::applyPixels(buf.data(), static_cast<size_t>(n), server, where);
        }
        benchmark::DoNotOptimize(server.pixels());
    }
    ::close(sv[0]);
    ::close(sv[1]);
}
BENCHMARK(BM_SharedScreenFrame)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
