/*
 * Shows the desktop and its folders, with one child window per object inside a client window.
 * openView enters a View for the client in byClient, lays out the icons and starts a timer; on a
 * tick the client reads its folder again and rebuilds the icons if the list differs. An icon
 * window holds no pointer to its object: its id, counted from 1, indexes the objects of its
 * parent's View, so list and windows are replaced together. Double click and Enter both end in
 * open, which goes by class and setup string.
 */
#include "folder_view.h"

#include "class_objects.h"
#include "icon_file.h"
#include "launch.h"
#include "setup_values.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace deskshell {
namespace {

// The classes of the windows' clients are what a script names them by: the
// desktop is `desktop`, a folder window `folder "<ID>"` by its folder's
// object id, which its client holds as its text. The window system knows
// these two names (zel/window/drive.h).
constexpr const char* DESKTOP_CLIENT_CLASS = "ZelDesktopClient";
constexpr const char* FOLDER_CLIENT_CLASS = "ZelFolderClient";
constexpr const char* ICON_CLASS = "DkIcon";
constexpr ULONG DESKTOP_FRAME_ID = 1;
constexpr ULONG REFRESH_TIMER = 1;
constexpr ULONG REFRESH_MS = 1000;
constexpr ULONG MAX_OBJECTS = 512;

// The grid of icons: each cell holds the picture and the title below it.
constexpr LONG CELL_CX = 82, CELL_CY = 56, MARGIN = 8;
constexpr LONG PICTURE = 32;

struct Shown {
    HOBJECT handle;
    std::string cls, title, id, setup;
    std::shared_ptr<IconPicture> icon;  // its ICONFILE's picture; null when it has none we can read
    // The picture is not compared: a list fresh from readFolder has none yet, so comparing it
    // would lay a folder with pictures out anew on every tick.
    bool operator==(const Shown& o) const {
        return handle == o.handle && cls == o.cls && title == o.title && id == o.id && setup == o.setup;
    }
};

// icons[i] is the window made for objects[i], with the id i + 1; selected is 0 when no icon is
// selected.
struct View {
    std::string folderId;
    HWND frame = 0, client = 0;
    std::vector<Shown> objects;
    std::vector<HWND> icons;
    HWND selected = 0;
};

std::map<HWND, std::unique_ptr<View>> byClient;  // every window runs on the desktop's one thread
std::map<std::string, HWND> frameOfFolder;
std::vector<HWND> frames;  // the desktop first, then the folders, the one last brought up at the end
ULONG nextFolderFrameId = DESKTOP_FRAME_ID + 1;

// Null while the client is still being created and again after WM_CLOSE has erased its entry;
// messages can arrive at both times, so callers test the result.
View* viewOf(HWND client) {
    auto it = byClient.find(client);
    return it == byClient.end() ? nullptr : it->second.get();
}

// The id 3 gives objects[2]; 0 or an id past the end gives null and leaves *owner as it was. The
// pointer goes into the View's vector and is dead after the next layout.
const Shown* objectOf(HWND icon, View** owner = nullptr) {
    View* v = viewOf(WinQueryWindow(icon, QW_PARENT));
    if (!v) return nullptr;
    USHORT id = WinQueryWindowUShort(icon, QWS_ID);
    if (id == 0 || id > v->objects.size()) return nullptr;
    if (owner) *owner = v;
    return &v->objects[id - 1];
}

bool isFolder(const Shown& o) { return o.cls == "DKFolder" && !o.id.empty(); }

std::vector<Shown> readFolder(const std::string& folderId, bool& ok) {
    std::vector<DKOBJECTINFO> info(MAX_OBJECTS);
    ULONG total = 0;
    ok = ZelQueryFolderObjects(folderId.c_str(), info.data(), MAX_OBJECTS, &total) != FALSE;
    std::vector<Shown> out;
    // A failed read yields an empty list with ok false, which callers must tell apart from an
    // empty folder. The limit keeps i inside info: were total 600, 512 entries would be taken.
    for (ULONG i = 0; ok && i < total && i < MAX_OBJECTS; ++i)
        out.push_back(
            {info[i].hobject, info[i].szClass, info[i].szTitle, info[i].szObjectId, info[i].szSetup, {}});
    return out;
}

// The objects' icons, read when they are laid out.
void readIcons(std::vector<Shown>& objects) {
    for (Shown& o : objects) {
        if (o.icon) continue;
        std::string file = setupValue(o.setup, "ICONFILE");
        auto picture = std::make_shared<IconPicture>();
        if (!file.empty() && readIconFile(file, *picture)) o.icon = picture;
    }
}

// Lays the icons out anew for what the folder holds now.
void showObjects(View& v, std::vector<Shown> objects) {
    readIcons(objects);
    // The old windows go before the list their ids index is replaced; the selection goes with
    // them, so each layout loses it.
    for (HWND icon : v.icons) WinDestroyWindow(icon);
    v.icons.clear();
    v.selected = 0;
    v.objects = std::move(objects);
    RECTL r;
    WinQueryWindowRect(v.client, &r);
    // A client 640 wide gets (640 - 8) / 82 = 7 columns. The minimum of 1 keeps a very narrow
    // window from causing a division by zero below.
    LONG columns = std::max<LONG>(1, (r.xRight - MARGIN) / CELL_CX);
    for (size_t i = 0; i < v.objects.size(); ++i) {
        LONG col = static_cast<LONG>(i) % columns, row = static_cast<LONG>(i) / columns;
        // y counts from the bottom edge, so rows go down from yTop: with 7 columns and a height of
        // 400, i = 9 is column 2, row 1, at x = 172, y = 280.
        LONG x = MARGIN + col * CELL_CX, y = r.yTop - MARGIN - (row + 1) * CELL_CY;
        HWND icon = WinCreateWindow(v.client, ICON_CLASS, v.objects[i].title.c_str(), WS_VISIBLE, x, y, CELL_CX,
                                    CELL_CY, v.client, HWND_TOP, static_cast<ULONG>(i + 1), nullptr, nullptr);
        v.icons.push_back(icon);
    }
    WinInvalidateRect(v.client, nullptr, TRUE);
}

void refresh(View& v) {
    bool ok = false;
    std::vector<Shown> now = readFolder(v.folderId, ok);
    // Without the test of ok, a failed read would empty the window. An unchanged list returns too,
    // since a layout would drop the selection and redraw everything each second.
    if (!ok || now == v.objects) return;
    showObjects(v, std::move(now));
}

// A folder window whose folder has gone from the store closes.
bool folderStillThere(const View& v) {
    if (v.folderId == DK_DESKTOP_ID) return true;
    // The folder is an object of some folder: look for its id anywhere the
    // open windows can see, else ask the store from the desktop down.
    std::vector<std::string> pending = {DK_DESKTOP_ID};
    // Goes by index because pending grows inside the loop. The limit ends the search even if
    // folders contain one another.
    for (size_t i = 0; i < pending.size() && i < MAX_OBJECTS; ++i) {
        bool ok = false;
        for (const Shown& o : readFolder(pending[i], ok)) {
            if (!isFolder(o)) continue;
            if (o.id == v.folderId) return true;
            pending.push_back(o.id);
        }
        if (!ok) return true;  // an unreadable store closes nothing
    }
    return false;
}

// --- drawing --------------------------------------------------------------

void box(HPS hps, LONG color, LONG x0, LONG y0, LONG x1, LONG y1, LONG how) {
    GpiSetColor(hps, color);
    POINTL a{x0, y0}, b{x1, y1};
    GpiMove(hps, &a);
    GpiBox(hps, how, &b, 0, 0);
}

// The default pictures: a folder, and a program's window.
void drawFolder(HPS hps, LONG x, LONG y) {
    box(hps, CLR_BROWN, x, y + 22, x + 12, y + 26, DRO_OUTLINEFILL);  // the tab
    // The fill comes first so that the outline stays visible on top. Both corners are drawn, hence
    // PICTURE - 1: 32 pixels are 0 to 31.
    box(hps, CLR_YELLOW, x, y, x + PICTURE - 1, y + 23, DRO_FILL);
    box(hps, CLR_BROWN, x, y, x + PICTURE - 1, y + 23, DRO_OUTLINE);
}

void drawProgram(HPS hps, LONG x, LONG y) {
    box(hps, CLR_WHITE, x, y + 2, x + PICTURE - 1, y + 27, DRO_FILL);
    box(hps, CLR_DARKBLUE, x, y + 22, x + PICTURE - 1, y + 27, DRO_FILL);  // its title bar
    box(hps, CLR_BLACK, x, y + 2, x + PICTURE - 1, y + 27, DRO_OUTLINE);
}

void drawObject(HPS hps, LONG x, LONG y) {
    box(hps, CLR_PALEGRAY, x + 4, y + 2, x + PICTURE - 5, y + 25, DRO_FILL);
    box(hps, CLR_DARKGRAY, x + 4, y + 2, x + PICTURE - 5, y + 25, DRO_OUTLINE);
}

void paintIcon(HWND icon) {
    RECTL r;
    HPS hps = WinBeginPaint(icon, 0, &r);
    WinQueryWindowRect(icon, &r);
    View* v = nullptr;
    const Shown* o = objectOf(icon, &v);
    bool desktop = v && v->folderId == DK_DESKTOP_ID;
    WinFillRect(hps, &r, desktop ? SYSCLR_BACKGROUND : CLR_WHITE);
    if (o) {
        // In a cell of 82 by 56 the picture lands at x = 25, y = 20, which leaves the heights 2 to
        // 18 for the title.
        LONG px = (r.xRight - PICTURE) / 2, py = r.yTop - PICTURE - 4;
        if (o->icon) {
            RECTL at{px, py, px + PICTURE, py + PICTURE};
            GpiDrawPixels(hps, &at, o->icon->cx, o->icon->cy, o->icon->pixels.data());
        } else if (isFolder(*o)) {
            drawFolder(hps, px, py);
        } else if (!setupValue(o->setup, "EXENAME").empty()) {
            drawProgram(hps, px, py);
        } else {
            drawObject(hps, px, py);
        }
        bool on = v->selected == icon;
        RECTL title{0, 2, r.xRight, py - 2};
        LONG ink = on ? SYSCLR_MENUHILITE : desktop ? CLR_WHITE : CLR_BLACK;
        // The background colour takes effect only with DT_ERASERECT, so an unselected title is
        // drawn straight onto the window's ground.
        WinDrawText(hps, -1, o->title.c_str(), &title, ink, SYSCLR_MENUHILITEBGND,
                    DT_CENTER | DT_VCENTER | (on ? DT_ERASERECT : 0));
    }
    WinEndPaint(hps);
}

void select(View& v, HWND icon) {
    if (v.selected == icon) return;
    HWND old = v.selected;
    v.selected = icon;
    if (old) WinInvalidateRect(old, nullptr, FALSE);
    if (icon) WinInvalidateRect(icon, nullptr, FALSE);
}

void open(HWND icon) {
    View* v = nullptr;
    const Shown* found = objectOf(icon, &v);
    if (!found) return;
    Shown o = *found;  // opening may lay the folder out anew
    // The order decides: a folder with an id, then a setup with EXENAME, then a registered class.
    // openClassObject returns true even after reporting a failure, so the last message is for
    // unregistered classes and never a second one.
    if (isFolder(o)) {
        openFolder(o.id, o.title);
    } else if (!setupValue(o.setup, "EXENAME").empty()) {
        launch(v->frame, o.title, o.setup);
    } else if (openClassObject(v->frame, o.handle, o.title)) {
    } else {
        std::string text = "\"" + o.title + "\" is an object of the class " + o.cls +
                           ", which this desktop shows but cannot open.";
        WinMessageBox(HWND_DESKTOP, v->frame, text.c_str(), o.title.c_str(), 2, MB_OK | MB_ICONASTERISK);
    }
}

MRESULT EXPENTRY IconProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT: paintIcon(hwnd); return nullptr;
        case WM_BUTTON1DOWN: {
            View* v = nullptr;
            if (objectOf(hwnd, &v)) select(*v, hwnd);
            // WM_CHAR goes to the window with the focus, so Enter reaches the icon clicked last.
            WinSetFocus(HWND_DESKTOP, hwnd);
            return MRFROMSHORT(TRUE);
        }
        case WM_BUTTON1DBLCLK: open(hwnd); return MRFROMSHORT(TRUE);
        case WM_CHAR:
            // Releasing a key sends WM_CHAR as well; without the KC_KEYUP test one press of Enter
            // would open the object twice.
            if (!(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) &&
                SHORT2FROMMP(mp2) == VK_ENTER) {
                open(hwnd);
                return MRFROMSHORT(TRUE);
            }
            break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    View* v = viewOf(hwnd);
    switch (msg) {
        case WM_PAINT: {
            RECTL r;
            HPS hps = WinBeginPaint(hwnd, 0, &r);
            WinFillRect(hps, &r, v && v->folderId == DK_DESKTOP_ID ? SYSCLR_BACKGROUND : CLR_WHITE);
            WinEndPaint(hps);
            return nullptr;
        }
        case WM_TIMER:
            if (v && SHORT1FROMMP(mp1) == REFRESH_TIMER) {
                reapEnded();
                if (!folderStillThere(*v)) {
                    // Posted, so the View is erased by a later message and not while this one
                    // still uses it.
                    WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
                    return nullptr;
                }
                refresh(*v);
            }
            return nullptr;
        case WM_BUTTON1DOWN:
            if (v) select(*v, 0);
            break;
        case WM_SIZE:
            // The list is passed by value: showObjects gets a copy, pictures included, and moves
            // it back in, so no icon file already read is read again.
            if (v) showObjects(*v, v->objects);
            break;
        case WM_CLOSE:
            if (v && v->folderId != DK_DESKTOP_ID) {
                // Copied because v dies with the byClient entry below. For the same reason
                // frameOfFolder is erased first: its key is the folderId inside the View.
                HWND frame = v->frame;
                WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, REFRESH_TIMER);
                frameOfFolder.erase(v->folderId);
                byClient.erase(hwnd);
                frames.erase(std::remove(frames.begin(), frames.end(), frame), frames.end());
                // By now the tables no longer know the window, so messages sent during its
                // destruction find no View.
                WinDestroyWindow(frame);
                // The window brought up before it is the active one again.
                if (!frames.empty()) WinSetWindowPos(frames.back(), HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE);
                return nullptr;
            }
            WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
            return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND openView(const std::string& folderId, const std::string& title, ULONG frameId, ULONG fcf, LONG x, LONG y,
              LONG cx, LONG cy) {
    HWND client = 0;
    bool desktop = folderId == DK_DESKTOP_ID;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, desktop ? DESKTOP_CLIENT_CLASS : FOLDER_CLIENT_CLASS,
                                    title.c_str(), 0, NULLHANDLE, frameId, &client);
    if (!frame) return 0;
    // before it is shown, so that its first transcript line names it
    if (!desktop) WinSetWindowText(client, folderId.c_str());
    auto view = std::make_unique<View>();
    view->folderId = folderId;
    view->frame = frame;
    view->client = client;
    // Taken before the move, which leaves view null; the View itself stays at the same address.
    View& v = *view;
    byClient[client] = std::move(view);
    frames.push_back(frame);
    // The View is already in byClient, so a WM_SIZE sent from here finds it, still without
    // objects. The icons follow afterwards because their places depend on the client's final size.
    WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    bool ok = false;
    // ok is not looked at: after a failed read the window starts empty, and a later tick fills it.
    showObjects(v, readFolder(folderId, ok));
    WinStartTimer(WinQueryAnchorBlock(client), client, REFRESH_TIMER, REFRESH_MS);
    return frame;
}

}  // namespace

void registerClasses(HAB hab) {
    WinRegisterClass(hab, DESKTOP_CLIENT_CLASS, ClientProc, CS_SIZEREDRAW, 0);
    WinRegisterClass(hab, FOLDER_CLIENT_CLASS, ClientProc, CS_SIZEREDRAW, 0);
    WinRegisterClass(hab, ICON_CLASS, IconProc, 0, 0);
}

HWND openDesktop() {
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    return openView(DK_DESKTOP_ID, "Desktop", DESKTOP_FRAME_ID, 0, 0, 0, cx, cy);
}

HWND openFolder(const std::string& folderId, const std::string& title) {
    auto open = frameOfFolder.find(folderId);
    if (open != frameOfFolder.end()) {
        // Moved to the end, because WM_CLOSE activates frames.back() as the window last brought
        // up.
        frames.erase(std::remove(frames.begin(), frames.end(), open->second), frames.end());
        frames.push_back(open->second);
        WinSetWindowPos(open->second, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE);
        return open->second;
    }
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Each new folder a little below and to the right of the one before,
    // as large as the screen leaves room for.
    LONG step = static_cast<LONG>((nextFolderFrameId - 2) % 4) * 16;
    // y is the bottom edge, so a larger step moves the window down. On a 640 by 480 screen the
    // first is 544 by 368 at (16, 64), the fourth at (64, 16).
    HWND frame =
        openView(folderId, title, nextFolderFrameId, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX,
                 16 + step, 16 + 48 - step, cx - 16 * 6, cy - 16 * 7);
    if (!frame) return 0;
    ++nextFolderFrameId;
    frameOfFolder[folderId] = frame;
    return frame;
}

}  // namespace deskshell
