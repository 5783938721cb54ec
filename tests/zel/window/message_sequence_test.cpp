// The messages a window procedure is given, and in which order, as windows
// are created, shown, sized, activated, focused and destroyed, on one thread.
// The recording procedure keeps every message it is given (none filtered
// out), so each case pins the whole sequence; the last line of each is where
// the focus and the activation ended.
#include <zel/win.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Window ids, and the names the log gives them.
constexpr USHORT ID_A = 1, ID_B = 2, ID_REFUSES = 9, ID_A1 = 11, ID_A2 = 12, ID_FRAME = 5;
constexpr USHORT ID_DIALOG = 50, ID_CONTROL = 51, ID_OK = 52;
constexpr ULONG UM_DISMISS = WM_USER + 1;

std::string NameOf(HWND hwnd) {
    if (!hwnd) return "-";
    switch (WinQueryWindowUShort(hwnd, QWS_ID)) {
        case ID_A: return "A";
        case ID_B: return "B";
        case ID_REFUSES: return "R";
        case ID_A1: return "a1";
        case ID_A2: return "a2";
        case ID_FRAME: return "frame";
        case FID_CLIENT: return "client";
        case ID_DIALOG: return "dlg";
        case ID_CONTROL: return "ctl";
        case ID_OK: return "ok";
    }
    return "#" + std::to_string(WinQueryWindowUShort(hwnd, QWS_ID));
}

bool recording = false;
std::vector<std::string> messages;

std::string Flag(MPARAM mp) { return SHORT1FROMMP(mp) ? "1" : "0"; }

std::string Size(MPARAM mp) { return std::to_string(SHORT1FROMMP(mp)) + "x" + std::to_string(SHORT2FROMMP(mp)); }

// "A WM_SHOW 1", "a1 WM_SETFOCUS 1 B" (gaining it, from B), "A WM_ACTIVATE 0 B"
// (losing it, to B), "A WM_SIZE 100x80 200x100" (old, new).
void Record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!recording) return;
    std::string s = NameOf(hwnd) + " ";
    switch (msg) {
        case WM_CREATE: s += "WM_CREATE"; break;
        case WM_DESTROY: s += "WM_DESTROY"; break;
        case WM_SHOW: s += "WM_SHOW " + Flag(mp1); break;
        case WM_ENABLE: s += "WM_ENABLE " + Flag(mp1); break;
        case WM_SIZE: s += "WM_SIZE " + Size(mp1) + " " + Size(mp2); break;
        case WM_MOVE: s += "WM_MOVE"; break;
        case WM_ACTIVATE: s += "WM_ACTIVATE " + Flag(mp1) + " " + NameOf(HWNDFROMMP(mp2)); break;
        case WM_SETFOCUS: s += "WM_SETFOCUS " + Flag(mp2) + " " + NameOf(HWNDFROMMP(mp1)); break;
        case WM_PAINT: s += "WM_PAINT"; break;
        case WM_INITDLG: s += "WM_INITDLG " + NameOf(HWNDFROMMP(mp1)); break;
        case WM_SETWINDOWPARAMS: s += "WM_SETWINDOWPARAMS"; break;
        case WM_QUERYWINDOWPARAMS: s += "WM_QUERYWINDOWPARAMS"; break;
        case WM_COMMAND: s += "WM_COMMAND " + std::to_string(SHORT1FROMMP(mp1)); break;
        case UM_DISMISS: s += "UM_DISMISS"; break;
        default: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%04lX", static_cast<unsigned long>(msg));
            s += hex;
        }
    }
    messages.push_back(s);
}

MRESULT EXPENTRY RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Record(hwnd, msg, mp1, mp2);
    if (msg == WM_CREATE && WinQueryWindowUShort(hwnd, QWS_ID) == ID_REFUSES) return MRFROMSHORT(TRUE);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The dialog lets the default procedure do everything; it ends itself from
// its first posted message, so its modal loop runs once.
MRESULT EXPENTRY RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Record(hwnd, msg, mp1, mp2);
    if (msg == WM_INITDLG) WinPostMsg(hwnd, UM_DISMISS, nullptr, nullptr);
    if (msg == UM_DISMISS) {
        WinDismissDlg(hwnd, 7);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

const DLGITEM dialogItems[] = {
    {"Seq", ID_CONTROL, "", WS_VISIBLE | WS_TABSTOP, 5, 25, 60, 10},
    {WC_BUTTON, ID_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 5, 5, 38, 13},
};
const DLGTEMPLATE dialogs[] = {
    {ID_DIALOG, "Dialog", FCF_TITLEBAR | FCF_DLGBORDER, FS_DLGBORDER, 20, 20, 120, 60,
     sizeof dialogItems / sizeof dialogItems[0], dialogItems},
};
const RESOURCES resources = {0, nullptr, 0, nullptr, 0, nullptr, 1, dialogs, 0, nullptr, 0, nullptr, 0, nullptr};

HAB hab = 0;

class WindowMessages;

struct SequenceCase {
    const char* name;
    std::function<void(WindowMessages&)> setUp;  // not recorded
    std::function<void(WindowMessages&)> run;    // recorded
    std::vector<std::string> expected;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class WindowMessages : public testing::TestWithParam<SequenceCase> {
public:
    static void SetUpTestSuite() {
        if (hab) return;
        hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "Seq", RecordingProc, 0, 0);
        WinRegisterResources(0, &resources);
    }

    // A top-level window of the recording class, 100 x 80 at (10, 10).
    HWND Top(USHORT id, ULONG style = WS_VISIBLE, HWND owner = 0) {
        return Keep(WinCreateWindow(HWND_DESKTOP, "Seq", "", style, 10, 10, 100, 80, owner, HWND_TOP, id, nullptr,
                                    nullptr));
    }
    HWND Child(HWND parent, USHORT id, ULONG style = WS_VISIBLE) {
        return WinCreateWindow(parent, "Seq", "", style, 5, 5, 20, 20, parent, HWND_TOP, id, nullptr, nullptr);
    }
    // A standard frame placed by the shell (480 x 360 on the 640 x 480
    // screen), with a border of one pixel and no other frame control, whose
    // client is of the recording class.
    HWND Frame(HWND* client) {
        ULONG fcf = FCF_BORDER | FCF_SHELLPOSITION;
        return Keep(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "Seq", "Frame", 0, 0, ID_FRAME, client));
    }
    HWND Find(USHORT id) {
        for (HWND h : made) {
            if (!WinIsWindow(hab, h)) continue;
            if (WinQueryWindowUShort(h, QWS_ID) == id) return h;
            if (HWND c = WinWindowFromID(h, id)) return c;
        }
        return 0;
    }
    void Note(const std::string& line) { messages.push_back(line); }
    static void Pump() {
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
    }

protected:
    void SetUp() override {
        recording = false;
        messages.clear();
    }
    void TearDown() override {
        recording = false;
        for (HWND h : made)
            if (WinIsWindow(hab, h)) WinDestroyWindow(h);
        Pump();
    }

private:
    HWND Keep(HWND h) {
        if (h) made.push_back(h);
        return h;
    }
    std::vector<HWND> made;
};

TEST_P(WindowMessages, ArriveInThisOrder) {
    const SequenceCase& c = GetParam();
    if (c.setUp) c.setUp(*this);
    messages.clear();
    recording = true;
    c.run(*this);
    recording = false;
    messages.push_back("focus " + NameOf(WinQueryFocus(HWND_DESKTOP)) + " active " +
                       NameOf(WinQueryActiveWindow(HWND_DESKTOP)));
    EXPECT_EQ(messages, c.expected);
}

// Set-ups used by several cases.
void TwoTopLevels(WindowMessages& w) {
    HWND a = w.Top(ID_A);
    w.Child(a, ID_A1);
    w.Top(ID_B);
}
void FocusOnA1(WindowMessages& w) {
    TwoTopLevels(w);
    WinSetFocus(HWND_DESKTOP, w.Find(ID_A1));
}

const SequenceCase cases[] = {
    // Creation: WM_CREATE first; a window created visible is shown after it,
    // and neither activated nor focused.
    {"CreateHidden", nullptr, [](WindowMessages& w) { w.Top(ID_A, 0); }, {"A WM_CREATE", "focus - active -"}},
    {"CreateVisible",
     nullptr,
     [](WindowMessages& w) { w.Top(ID_A); },
     {"A WM_CREATE", "A WM_SHOW 1", "focus - active -"}},
    {"CreateVisibleChild",
     [](WindowMessages& w) { w.Top(ID_A); },
     [](WindowMessages& w) { w.Child(w.Find(ID_A), ID_A1); },
     {"a1 WM_CREATE", "a1 WM_SHOW 1", "focus - active -"}},
    // A window that refuses WM_CREATE is destroyed before it is shown.
    {"CreateRefused",
     nullptr,
     [](WindowMessages& w) { w.Note(w.Top(ID_REFUSES) ? "created" : "not created"); },
     {"R WM_CREATE", "R WM_DESTROY", "not created", "focus - active -"}},
    // Painting comes through the queue, after what creation sent.
    {"CreateThenPaint",
     nullptr,
     [](WindowMessages& w) {
         w.Top(ID_A);
         WindowMessages::Pump();
     },
     {"A WM_CREATE", "A WM_SHOW 1", "A WM_PAINT", "focus - active -"}},

    // Showing and sizing: one WM_SHOW per change of visibility; one call
    // that sizes, moves and shows tells them in that order, and a repeat
    // tells nothing. A parent's size and visibility reach none of its
    // children.
    {"ShowShowHide",
     [](WindowMessages& w) { w.Top(ID_A, 0); },
     [](WindowMessages& w) {
         WinShowWindow(w.Find(ID_A), TRUE);
         WinShowWindow(w.Find(ID_A), TRUE);
         WinShowWindow(w.Find(ID_A), FALSE);
     },
     {"A WM_SHOW 1", "A WM_SHOW 0", "focus - active -"}},
    {"SizeMoveShowInOneCall",
     [](WindowMessages& w) { w.Top(ID_A, 0); },
     [](WindowMessages& w) {
         for (int i = 0; i < 2; ++i)
             WinSetWindowPos(w.Find(ID_A), HWND_TOP, 20, 30, 200, 100,
                             SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ZORDER);
     },
     {"A WM_SIZE 100x80 200x100", "A WM_MOVE", "A WM_SHOW 1", "focus - active -"}},
    {"ParentSizeAndVisibilityReachNoChild",
     [](WindowMessages& w) { w.Child(w.Top(ID_A), ID_A1); },
     [](WindowMessages& w) {
         WinSetWindowPos(w.Find(ID_A), 0, 0, 0, 150, 90, SWP_SIZE);
         WinShowWindow(w.Find(ID_A), FALSE);
     },
     {"A WM_SIZE 100x80 150x90", "A WM_SHOW 0", "focus - active -"}},

    // Activation: the window that loses it hears first, then the one that
    // gains it; each names the other. Activating leaves the focus alone,
    // unless it comes through WinSetWindowPos with SWP_ACTIVATE and the focus
    // is outside the window: then the window itself takes the focus.
    {"ActivateOneThenAnother",
     TwoTopLevels,
     [](WindowMessages& w) {
         WinSetActiveWindow(HWND_DESKTOP, w.Find(ID_A));
         WinSetActiveWindow(HWND_DESKTOP, w.Find(ID_B));
     },
     {"A WM_ACTIVATE 1 -", "A WM_ACTIVATE 0 B", "B WM_ACTIVATE 1 A", "focus - active B"}},
    {"ShowAndActivateTakesTheFocus",
     [](WindowMessages& w) { w.Top(ID_A, 0); },
     [](WindowMessages& w) { WinSetWindowPos(w.Find(ID_A), 0, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE); },
     {"A WM_SHOW 1", "A WM_ACTIVATE 1 -", "A WM_SETFOCUS 1 -", "focus A active A"}},
    {"ActivateWithTheFocusInsideKeepsIt",
     [](WindowMessages& w) {
         FocusOnA1(w);
         WinSetActiveWindow(HWND_DESKTOP, w.Find(ID_B));
     },
     [](WindowMessages& w) { WinSetWindowPos(w.Find(ID_A), 0, 0, 0, 0, 0, SWP_ACTIVATE); },
     {"B WM_ACTIVATE 0 A", "A WM_ACTIVATE 1 B", "focus a1 active A"}},

    // Focus: the window that loses it hears first; focusing a window of
    // another top-level window activates that one in between.
    {"FocusIntoAnotherTopLevel",
     [](WindowMessages& w) {
         TwoTopLevels(w);
         WinSetFocus(HWND_DESKTOP, w.Find(ID_B));
     },
     [](WindowMessages& w) { WinSetFocus(HWND_DESKTOP, w.Find(ID_A1)); },
     {"B WM_SETFOCUS 0 a1", "B WM_ACTIVATE 0 A", "A WM_ACTIVATE 1 B", "a1 WM_SETFOCUS 1 B", "focus a1 active A"}},
    {"FocusBetweenSiblingsTwice",
     [](WindowMessages& w) {
         FocusOnA1(w);
         w.Child(w.Find(ID_A), ID_A2);
     },
     [](WindowMessages& w) {
         WinSetFocus(HWND_DESKTOP, w.Find(ID_A2));
         WinSetFocus(HWND_DESKTOP, w.Find(ID_A2));
     },
     {"a1 WM_SETFOCUS 0 a2", "a2 WM_SETFOCUS 1 a1", "focus a2 active A"}},
    {"FocusToNobodyKeepsTheActivation",
     FocusOnA1,
     [](WindowMessages&) { WinSetFocus(HWND_DESKTOP, HWND_DESKTOP); },
     {"a1 WM_SETFOCUS 0 -", "focus - active A"}},
    // Hiding the top-level window takes the focus from its child without a
    // word to the child; hiding the focus window itself leaves the focus on
    // it.
    {"HideTheTopLevelAroundTheFocus",
     FocusOnA1,
     [](WindowMessages& w) { WinShowWindow(w.Find(ID_A), FALSE); },
     {"A WM_SHOW 0", "focus - active A"}},
    {"HideTheFocusWindow",
     FocusOnA1,
     [](WindowMessages& w) { WinShowWindow(w.Find(ID_A1), FALSE); },
     {"a1 WM_SHOW 0", "focus a1 active A"}},

    // Destruction: a visible top-level window is hidden first; then
    // WM_DESTROY goes to the window and to its children, front to back,
    // and to the windows it owns. The focus and the activation go with the
    // windows, to nobody, without a WM_SETFOCUS or WM_ACTIVATE.
    {"DestroyParentThenChildren",
     [](WindowMessages& w) {
         HWND a = w.Top(ID_A);
         w.Child(a, ID_A1);
         w.Child(a, ID_A2);
     },
     [](WindowMessages& w) { WinDestroyWindow(w.Find(ID_A)); },
     {"A WM_SHOW 0", "A WM_DESTROY", "a2 WM_DESTROY", "a1 WM_DESTROY", "focus - active -"}},
    {"DestroyHidden",
     [](WindowMessages& w) { w.Top(ID_A, 0); },
     [](WindowMessages& w) { WinDestroyWindow(w.Find(ID_A)); },
     {"A WM_DESTROY", "focus - active -"}},
    {"DestroyTheFocusAndActiveWindow",
     FocusOnA1,
     [](WindowMessages& w) { WinDestroyWindow(w.Find(ID_A)); },
     {"A WM_SHOW 0", "A WM_DESTROY", "a1 WM_DESTROY", "focus - active -"}},
    {"DestroyTheFocusChild",
     FocusOnA1,
     [](WindowMessages& w) { WinDestroyWindow(w.Find(ID_A1)); },
     {"a1 WM_DESTROY", "focus - active A"}},
    {"DestroyTakesTheOwnedWindows",
     [](WindowMessages& w) { w.Top(ID_B, WS_VISIBLE, w.Top(ID_A)); },
     [](WindowMessages& w) { WinDestroyWindow(w.Find(ID_A)); },
     {"A WM_SHOW 0", "B WM_SHOW 0", "A WM_DESTROY", "B WM_DESTROY", "focus - active -"}},

    // A standard frame's client: created invisible and sized by the frame's
    // layout; it becomes visible with the frame without a WM_SHOW of its own,
    // and the frame's activation does not reach it.
    {"StandardFrameClientCreation",
     nullptr,
     [](WindowMessages& w) {
         HWND client = 0;
         HWND frame = w.Frame(&client);
         WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_ACTIVATE);
     },
     {"client WM_CREATE", "client WM_SIZE 0x0 478x358", "focus frame active frame"}},
    {"StandardFrameClientFocusAndDestruction",
     [](WindowMessages& w) {
         HWND client = 0;
         WinSetWindowPos(w.Frame(&client), 0, 0, 0, 0, 0, SWP_ACTIVATE);
     },
     [](WindowMessages& w) {
         WinSetFocus(HWND_DESKTOP, w.Find(FID_CLIENT));
         WinDestroyWindow(w.Find(ID_FRAME));
     },
     {"client WM_SETFOCUS 1 frame", "client WM_DESTROY", "focus - active -"}},

    // A modal dialog owned by A, which has the focus: its controls are made
    // before WM_INITDLG (which names the first tab stop); running it
    // disables the owner, shows and activates the dialog and focuses that
    // control; ending it hides it, enables the owner and gives the focus
    // back. The control loses the focus as the dialog is hidden, without a
    // WM_SETFOCUS (as in HideTheTopLevelAroundTheFocus), so the owner gains
    // it from nobody; the dialog never sees WM_CREATE.
    {"ModalDialog",
     [](WindowMessages& w) { WinSetFocus(HWND_DESKTOP, w.Top(ID_A)); },
     [](WindowMessages& w) {
         ULONG r = WinDlgBox(HWND_DESKTOP, w.Find(ID_A), RecordingDlgProc, 0, ID_DIALOG, nullptr);
         w.Note("result " + std::to_string(r));
     },
     {"ctl WM_CREATE", "ctl WM_SHOW 1", "dlg WM_INITDLG ctl", "A WM_ENABLE 0", "dlg WM_SHOW 1",
      "A WM_ACTIVATE 0 dlg", "dlg WM_ACTIVATE 1 A", "A WM_SETFOCUS 0 ctl", "ctl WM_SETFOCUS 1 A", "dlg UM_DISMISS",
      "dlg WM_SHOW 0", "A WM_ENABLE 1", "dlg WM_ACTIVATE 0 A", "A WM_ACTIVATE 1 dlg", "A WM_SETFOCUS 1 -",
      "dlg WM_DESTROY", "ctl WM_DESTROY", "result 7", "focus A active A"}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, WindowMessages, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

}  // namespace
