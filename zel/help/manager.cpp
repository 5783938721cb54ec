// The help manager: instances, the help table lookups, the help hook through
// which the window system passes F1 and the Help buttons, and the help
// messages an instance window answers.
#include <zel/dos.h>
#include <zel/help.h>

#include "control/transcript.h"
#include "help/help_window.h"
#include "help/library.h"
#include "window/query.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zel::help {
namespace {

constexpr const char* INSTANCE_CLASS = "ZelHelpInstance";
constexpr ULONG MAX_LIBRARY_BYTES = 16u << 20;  // far beyond any real library
// A help table given by resource id (HELPTABLE_FROM_ID): this in the high
// word of the pointer, the id in the low word.
constexpr uintptr_t TABLE_BY_ID = 0xFFFF;

// What the help table says about one application window: the subtable that maps its items to
// panels, and the panel to fall back on.
struct WindowEntry {
    USHORT subTable = 0;
    USHORT extPanel = 0;
};

// Everything one help instance owns. It is held by shared_ptr: the list has one reference and a
// running message or hook call takes another, so an instance destroyed during that call is not
// freed under it.
struct Instance {
    HWND h = 0;
    std::thread::id thread;
    HMQ queue = 0;  // where the help hook is set
    Library lib;
    std::map<USHORT, WindowEntry> windows;                   // help table
    std::map<USHORT, std::map<USHORT, USHORT>> subTables;    // item id -> panel
    std::string windowTitle;
    bool showPanelId = false;
    // Zero until WinAssociateHelpInstance sets it; until then ofThisThread passes the instance
    // over and F1 does not reach it.
    HWND assoc = 0;
    HelpWindow window;
};

// Guards the list of instances. The lookups copy out a shared_ptr and let go of the lock before
// the caller acts on it, because a std::mutex must not be locked again by the thread that holds
// it.
std::mutex mu;
std::vector<std::shared_ptr<Instance>> instances;  // in order of creation

std::shared_ptr<Instance> byHandle(HWND h) {
    std::lock_guard lk(mu);
    for (auto& i : instances)
        if (i->h == h) return i;
    return nullptr;
}

// The newest associated instance of the calling thread: the one that
// answers its windows' help requests.
std::shared_ptr<Instance> ofThisThread() {
    std::lock_guard lk(mu);
    for (auto it = instances.rbegin(); it != instances.rend(); ++it)
        if ((*it)->thread == std::this_thread::get_id() && (*it)->assoc) return *it;
    return nullptr;
}

// Where the help manager talks to the application: the associated frame's
// client, else the frame.
HWND appWindow(const Instance& in) {
    if (!in.assoc) return 0;
    HWND client = WinWindowFromID(in.assoc, FID_CLIENT);
    return client ? client : in.assoc;
}

// Sends the code to the application as HM_ERROR. With no associated frame there is no window to
// tell, and the code is dropped.
void reportError(const Instance& in, ULONG code) {
    if (HWND app = appWindow(in)) WinSendMsg(app, HM_ERROR, MPFROMLONG(code), MPVOID);
}

void showPanel(Instance& in, USHORT id) {
    const Panel* p = in.lib.find(id);
    if (!p) {
        reportError(in, HMERR_PANEL_NOT_FOUND);
        return;
    }
    // With ids shown, panel 12 titled "Saving" is headed "12  Saving".
    std::string title = in.showPanelId ? std::to_string(id) + "  " + p->title : p->title;
    in.window.show(in.windowTitle, title, p->text);
    zel::transcript::line("help " + std::to_string(id));
}

void showUsingHelp(Instance& in) {
    in.window.show(in.windowTitle, "Using help",
                   "Help shows information about the window or the item you are working with.\n"
                   "\n"
                   "Press F1 on a highlighted menu item to see what the item does.\n"
                   "Press F1 in a window or a dialog to see help for that window.\n"
                   "Choose Help in a message box to see why the message is shown.\n"
                   "\n"
                   "From the Help menu of a program:\n"
                   "  General help shows help for the program's main window.\n"
                   "  Keys help lists the keys the program uses.\n"
                   "  Help index lists every help topic of the program.\n"
                   "In the index, select a topic with the mouse, or with the arrow keys and Enter.\n"
                   "\n"
                   "A long topic scrolls with the arrow keys, Page Up, Page Down, Home and End, or "
                   "a click above or below the bar at the right.\n"
                   "\n"
                   "Press Esc or close this window to return to the program.");
    zel::transcript::line("help using");
}

void showIndex(Instance& in) {
    // Every title once, in order; a title that several panels share opens
    // the first of them.
    std::vector<const Panel*> sorted;
    for (const Panel& p : in.lib.panels) sorted.push_back(&p);
    // The stable sort keeps panels of equal title in id order, so the one kept below has the
    // lowest id. Panels 5 "Open", 9 "Copy" and 12 "Open" give the titles Copy, Open and the ids 9,
    // 5. Titles compare by character code, so capitals come before small letters.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Panel* a, const Panel* b) { return a->title < b->title; });
    std::vector<std::string> titles;
    std::vector<USHORT> ids;
    for (const Panel* p : sorted) {
        if (!titles.empty() && titles.back() == p->title) continue;
        titles.push_back(p->title);
        ids.push_back(p->id);
    }
    Instance* self = &in;
    // titles and ids grow in step, so the index of the chosen row finds its panel. The callback
    // holds its own copy of ids because the local vector ends with this function, and a plain
    // pointer to the instance that owns the window.
    in.window.showList(in.windowTitle, "Help index: " + in.lib.title, titles,
                       [self, ids](size_t i) { showPanel(*self, ids[i]); });
    zel::transcript::line("help index");
}

// Help for item itemId of window windowId: the item's panel from the
// window's subtable, else the window's extended help panel.
void helpFor(Instance& in, USHORT windowId, USHORT itemId, bool item) {
    // A window without an entry is an error, but an item without one is not. If window 100 has
    // subtable 7 and extended panel 20, and subtable 7 maps item 3 to panel 31, then item 3 shows
    // 31 and item 4 shows 20. A panel number of 0 ends in HMERR_PANEL_NOT_FOUND, since no loaded
    // library holds that id.
    auto w = in.windows.find(windowId);
    if (w == in.windows.end()) {
        reportError(in, HMERR_HELPITEM_NOT_FOUND);
        return;
    }
    if (item) {
        auto sub = in.subTables.find(w->second.subTable);
        if (sub != in.subTables.end()) {
            auto it = sub->second.find(itemId);
            if (it != sub->second.end()) {
                showPanel(in, it->second);
                return;
            }
        }
    }
    showPanel(in, w->second.extPanel);
}

USHORT idOf(HWND h) { return h ? WinQueryWindowUShort(h, QWS_ID) : 0; }

void extendedHelp(Instance& in) {
    // The active window's extended help when it has an entry, else the
    // associated frame's.
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    USHORT id = idOf(active);
    // The help window itself may be the active one; its frame is ruled out so that its own id is
    // not looked up among the application's windows.
    if (active && active != in.window.frame() && in.windows.count(id))
        helpFor(in, id, 0, false);
    else if (in.assoc)
        helpFor(in, idOf(in.assoc), 0, false);
    else
        reportError(in, HMERR_NO_ASSOCIATION);
}

// Called by the window system with ids as signed SHORTs; the casts restore large ones, so -25536
// becomes 40000 again. In menu mode the window id arrives in subTopic and the item in topic, in
// other modes the reverse. FALSE means no associated instance on this thread took the request;
// TRUE is returned even when the lookup ended in an error message to the application.
BOOL EXPENTRY helpHook(HAB, SHORT mode, SHORT topic, SHORT subTopic, PRECTL) {
    std::shared_ptr<Instance> in = ofThisThread();
    if (!in) return FALSE;
    if (mode == HLPM_MENU)
        helpFor(*in, static_cast<USHORT>(subTopic), static_cast<USHORT>(topic), true);
    else
        helpFor(*in, static_cast<USHORT>(topic), static_cast<USHORT>(subTopic), true);
    return TRUE;
}

// Window procedure of the hidden instance window. A reply of 0 means the request was taken up, not
// that a panel appeared: a missing panel is reported through HM_ERROR instead.
MRESULT EXPENTRY instanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case HM_DISPLAY_HELP:
        case HM_EXT_HELP:
        case HM_KEYS_HELP:
        case HM_HELP_INDEX: {
            std::shared_ptr<Instance> in = byHandle(hwnd);
            // The window exists before its instance enters the list and after it leaves it, so a
            // lookup can fail for a real window.
            if (!in) return MRFROMLONG(HMERR_INVALID_INIT);
            if (msg == HM_DISPLAY_HELP) {
                USHORT panel = SHORT1FROMMP(mp1);
                if (panel == 0)
                    showUsingHelp(*in);
                else
                    showPanel(*in, panel);
            } else if (msg == HM_EXT_HELP) {
                extendedHelp(*in);
            } else if (msg == HM_KEYS_HELP) {
                HWND app = appWindow(*in);
                if (!app) {
                    reportError(*in, HMERR_NO_ASSOCIATION);
                    return MRFROMLONG(HMERR_NO_ASSOCIATION);
                }
                // The application, not the library, knows which panel describes its keys. An
                // answer of 0 shows nothing and counts as success.
                USHORT panel = SHORT1FROMMR(WinSendMsg(app, HM_QUERY_KEYS_HELP, MPVOID, MPVOID));
                if (panel) showPanel(*in, panel);
            } else {
                showIndex(*in);
            }
            return MRFROMLONG(0);
        }
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Reads the whole library through the control program, so that the path is
// a ZEL path with its drive mapping and case rules.
ULONG readLibrary(PCSZ path, Library& lib) {
    HFILE f = 0;
    ULONG action = 0;
    if (!path || DosOpen(path, &f, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                         OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr) != 0)
        return HMERR_OPEN_LIB_FILE;
    std::string bytes;
    char buf[8192];
    ULONG got = 0;
    ULONG rc = 0;
    // End of file is a successful read of zero bytes; a nonzero rc is a failure. Both end the
    // loop, and rc tells them apart afterwards.
    while ((rc = DosRead(f, buf, sizeof buf, &got)) == 0 && got > 0) {
        bytes.append(buf, got);
        if (bytes.size() > MAX_LIBRARY_BYTES) {
            // Any nonzero value will do: it sends an oversized file down the same path as a read
            // error, after the handle is closed.
            rc = 1;
            break;
        }
    }
    DosClose(f);
    if (rc != 0) return HMERR_OPEN_LIB_FILE;
    std::string error;
    return decodeLibrary(bytes, lib, error) ? 0 : HMERR_INVALID_LIB_FILE;
}

// Copies the module's tables into maps. Where ids repeat, the last help table with the id is used,
// but emplace keeps the first entry for a window or an item. Every subtable of the module is
// loaded, whether or not the chosen table refers to it, and subtables sharing an id are merged.
ULONG loadTables(HMODULE hmod, USHORT tableId, Instance& in) {
    const RESOURCES* r = zel::win::query::registeredResources(hmod);
    const RESHELPTABLE* table = nullptr;
    for (ULONG i = 0; r && i < r->cHelpTables; ++i)
        if (r->helpTables[i].id == tableId) table = &r->helpTables[i];
    if (!table) return HMERR_LOAD_HELP_TABLE;
    for (ULONG i = 0; i < table->cItems; ++i) {
        const RESHELPITEM& it = table->items[i];
        in.windows.emplace(it.idAppWindow, WindowEntry{it.idSubTable, it.idExtPanel});
    }
    for (ULONG i = 0; i < r->cHelpSubTables; ++i) {
        const RESHELPSUBTABLE& sub = r->helpSubTables[i];
        auto& items = in.subTables[sub.id];
        for (ULONG k = 0; k < sub.cItems; ++k) items.emplace(sub.items[k].idItem, sub.items[k].idPanel);
    }
    return 0;
}

}  // namespace
}  // namespace zel::help

using namespace zel::help;

extern "C" {

// Creates an instance in steps, leaving the reason for a failure in ulReturnCode. The steps that
// can fail on bad input, reading the library and the tables, come before the window and the hook,
// so a failure there leaves no window to undo.
HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT p) {
    if (!p) return 0;
    if (p->cb != sizeof(HELPINIT)) {
        p->ulReturnCode = HMERR_INVALID_INIT;
        return 0;
    }
    auto in = std::make_shared<Instance>();
    uintptr_t table = reinterpret_cast<uintptr_t>(p->phtHelpTable);
    // Accepts a table given by id and refuses a real pointer: 0xFFFF03E8 has 0xFFFF above its low
    // word and so names table 1000.
    if ((table >> 16) != TABLE_BY_ID) {
        p->ulReturnCode = HMERR_LOAD_HELP_TABLE;
        return 0;
    }
    if (ULONG rc = readLibrary(p->pszHelpLibraryName, in->lib)) {
        p->ulReturnCode = rc;
        return 0;
    }
    if (ULONG rc = loadTables(p->hmodHelpTableModule, static_cast<USHORT>(table & 0xFFFF), *in)) {
        p->ulReturnCode = rc;
        return 0;
    }
    if (!WinRegisterClass(hab, INSTANCE_CLASS, instanceProc, 0, 0)) {
        p->ulReturnCode = HMERR_NO_MEMORY;
        return 0;
    }
    in->windowTitle = p->pszHelpWindowTitle ? p->pszHelpWindowTitle : in->lib.title;
    in->showPanelId = p->fShowPanelId != 0;
    // Help requests are matched to instances by this thread, so the instance has to be created on
    // the thread whose windows it serves.
    in->thread = std::this_thread::get_id();
    // A child of HWND_OBJECT is never shown; it exists to receive messages and to give the
    // application a handle.
    in->h = WinCreateWindow(HWND_OBJECT, INSTANCE_CLASS, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    if (!in->h) {
        p->ulReturnCode = HMERR_NO_MEMORY;
        return 0;
    }
    in->queue = zel::win::query::threadQueue();
    if (!in->queue || !WinSetHook(hab, in->queue, HK_HELP, reinterpret_cast<PFN>(helpHook), 0)) {
        // The instance is not in the list yet, so its window must be destroyed here or nothing
        // else would do it.
        WinDestroyWindow(in->h);
        p->ulReturnCode = HMERR_NO_MEMORY;  // no queue on this thread
        return 0;
    }
    {
        std::lock_guard lk(mu);
        // Listed last, so that other calls find an instance only when its library, tables, window
        // and hook are all in place.
        instances.push_back(in);
    }
    p->ulReturnCode = 0;
    return in->h;
}

// A zero hwndApp is allowed and ends the association. Any other value has to be an existing
// window, or the old association stays.
BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
    std::shared_ptr<Instance> in = byHandle(hwndHelpInstance);
    if (!in || (hwndApp && !WinIsWindow(0, hwndApp))) return FALSE;
    std::lock_guard lk(mu);
    in->assoc = hwndApp;
    return TRUE;
}

// Takes the instance off the list first, so new messages and hook calls no longer find it, then
// takes down the help window, the hook and the instance window. The local reference keeps the
// object alive until the end, and the lock is released before the window calls. A second call with
// the same handle returns FALSE.
BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance) {
    std::shared_ptr<Instance> in;
    {
        std::lock_guard lk(mu);
        auto it = std::find_if(instances.begin(), instances.end(),
                               [&](const auto& i) { return i->h == hwndHelpInstance; });
        if (it == instances.end()) return FALSE;
        in = *it;
        instances.erase(it);
    }
    in->window.destroy();
    // Uses the queue saved at creation, since the hook has to be released from the queue it was
    // set on.
    WinReleaseHook(0, in->queue, HK_HELP, reinterpret_cast<PFN>(helpHook), 0);
    WinDestroyWindow(in->h);
    return TRUE;
}

// Walks from hwnd up through its parents looking for an associated window, so a control inside a
// frame finds the frame's instance. The newest instance is tried first over the whole chain, so it
// wins even if an older one is associated with a nearer parent. Unlike ofThisThread, it considers
// instances of every thread.
HWND APIENTRY WinQueryHelpInstance(HWND hwnd) {
    std::lock_guard lk(mu);
    for (auto it = instances.rbegin(); it != instances.rend(); ++it) {
        HWND a = (*it)->assoc;
        if (!a) continue;
        for (HWND h = hwnd; h && h != HWND_DESKTOP; h = WinQueryWindow(h, QW_PARENT))
            if (h == a) return (*it)->h;
    }
    return 0;
}

}  // extern "C"
