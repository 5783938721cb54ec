// The window system's side of the robot (window/drive.h): what a person's
// press means in a script's words, for the recorder; and the robot's
// lookups, clicks and waits while another thread creates and destroys the
// windows they name (run under ThreadSanitizer too).
#include "support.h"
#include "window/drive.h"
#include "window/observe.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace wintest;
namespace drive = zel::win::drive;
namespace in = zel::win::observe;

namespace {

const RESMENUITEM bar[] = {{"~File", 100, MIS_TEXT | MIS_SUBMENU, 0, 101}};
const RESMENUITEM pull[] = {{"~Open\tF2", 110, MIS_TEXT, MIA_DISABLED, 0}, {"E~xit", 120, MIS_TEXT, 0, 0}};
const RESMENU menus[] = {{3, 1, bar}, {101, 2, pull}};
const RESOURCES res = {0, nullptr, 2, menus, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr};

MRESULT EXPENTRY Plain(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void pump() {
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
}

std::vector<drive::PersonInput> heard;
bool Hear(const drive::PersonInput& input) {
    heard.push_back(input);
    return false;
}

struct Point {
    LONG x, y;
};
Point centre(HWND h) {
    in::WindowView v;
    EXPECT_TRUE(drive::describe(h, v));
    return {(v.rc.xLeft + v.rc.xRight) / 2, (v.rc.yBottom + v.rc.yTop) / 2};
}

// What a press means: the recorder hears it before it is posted.
drive::PersonInput press(ULONG msg, Point p) {
    heard.clear();
    in::postMouse(msg, p.x, p.y);
    in::postMouse(WM_BUTTON1UP, p.x, p.y);
    pump();
    EXPECT_EQ(heard.size(), 2u);
    return heard.empty() ? drive::PersonInput{} : heard.front();
}

TEST(Drive, APressMeansWhatAScriptSaysForIt) {
    using What = drive::PersonInput::What;
    WinRegisterResources(0, &res);
    WinRegisterClass(hab, "Plain", Plain, 0, 0);
    HWND client = 0;
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_DLGBORDER;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Plain", "Seen", 0, 0, 3, &client);
    WinSetWindowPos(frame, HWND_TOP, 100, 50, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    HWND box = WinCreateWindow(client, WC_BUTTON, "Box", WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 80, 20, client,
                               HWND_TOP, 1, nullptr, nullptr);
    HWND off = WinCreateWindow(client, WC_BUTTON, "Off", WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 10, 40, 80, 20,
                               client, HWND_TOP, 2, nullptr, nullptr);
    HWND label = WinCreateWindow(client, WC_STATIC, "Label", WS_VISIBLE | SS_TEXT, 10, 70, 80, 20, client,
                                 HWND_TOP, 4, nullptr, nullptr);
    pump();
    drive::setInputRecorder(Hear);

    drive::PersonInput p = press(WM_BUTTON1DOWN, centre(box));
    EXPECT_EQ(p.what, What::Click);
    EXPECT_EQ(p.control.window.kind, in::Top::Frame);
    EXPECT_EQ(p.control.window.id, 3);
    EXPECT_EQ(p.control.cls, drive::ControlClass::Button);
    EXPECT_EQ(p.control.id, 1);
    EXPECT_EQ(press(WM_BUTTON1DBLCLK, centre(box)).what, What::DblClick);
    EXPECT_EQ(press(WM_BUTTON1DOWN, centre(off)).what, What::None);    // disabled: nothing happens
    EXPECT_EQ(press(WM_BUTTON1DOWN, centre(label)).what, What::None);  // a static does nothing

    // the bar item only opens its pull-down; the enabled item in it is a menu command
    drive::FoundMenuItem exit = drive::findMenuItem({false, 120, ""});
    ASSERT_TRUE(exit.found);
    ASSERT_EQ(exit.path.size(), 2u);
    Point at{};
    ASSERT_EQ(drive::menuItemCentre(exit.path[0].first, exit.path[0].second, at.x, at.y),
              drive::MenuItemPlace::Shown);
    EXPECT_EQ(press(WM_BUTTON1DOWN, at).what, What::None);
    drive::FoundMenuItem open = drive::findMenuItem({false, 110, ""});
    Point openAt{};
    ASSERT_EQ(drive::menuItemCentre(open.path[1].first, 110, openAt.x, openAt.y), drive::MenuItemPlace::Disabled);
    ASSERT_EQ(drive::menuItemCentre(exit.path[1].first, 120, at.x, at.y), drive::MenuItemPlace::Shown);
    p = press(WM_BUTTON1DOWN, at);
    EXPECT_EQ(p.what, What::Menu);
    EXPECT_EQ(p.id, 120);

    std::vector<drive::TopWindow> tops = drive::visibleTops();
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0].hwnd, frame);
    std::vector<drive::ControlText> texts = drive::visibleTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Label");
    EXPECT_EQ(texts[0].name.id, 4);

    drive::setInputRecorder(nullptr);
    WinDestroyWindow(frame);
    pump();
}

// The desktop shell's frames are found by the class of their clients and
// the folder id in a folder client's text, whatever their frame ids; a
// program's frame with the same text is no folder.
TEST(Drive, TheShellsFramesAreNamedByWhatTheyShow) {
    WinRegisterClass(hab, "Plain", Plain, 0, 0);
    WinRegisterClass(hab, drive::DESKTOP_CLIENT_CLASS, Plain, 0, 0);
    WinRegisterClass(hab, drive::FOLDER_CLIENT_CLASS, Plain, 0, 0);
    auto open = [](const char* cls, const char* folder, ULONG id) {
        HWND client = 0;
        ULONG fcf = FCF_TITLEBAR;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, cls, "Title", 0, 0, id, &client);
        if (folder) WinSetWindowText(client, folder);
        WinCreateWindow(client, WC_STATIC, folder ? folder : "-", WS_VISIBLE | SS_TEXT, 10, 10, 80, 20, client,
                        HWND_TOP, 1, nullptr, nullptr);
        WinSetWindowPos(frame, HWND_TOP, 10, 10, 200, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        return frame;
    };
    HWND desk = open(drive::DESKTOP_CLIENT_CLASS, nullptr, 1);
    HWND b = open(drive::FOLDER_CLIENT_CLASS, "<B>", 2);
    HWND a = open(drive::FOLDER_CLIENT_CLASS, "<A>", 3);
    HWND plain = open("Plain", "<C>", 4);
    pump();
    drive::WindowName deskName, folderA, folderB, folderC;
    deskName.shell = drive::Shell::Desktop;
    folderA.shell = folderB.shell = folderC.shell = drive::Shell::Folder;
    folderA.folder = "<A>";
    folderB.folder = "<B>";
    folderC.folder = "<C>";
    for (auto* n : {&deskName, &folderA, &folderB, &folderC}) n->kind = in::Top::Frame;

    // each found by its static, whose text tells the windows apart
    struct Case {
        drive::WindowName name;
        const char* control;  // null: not found
    } cases[] = {
        {deskName, "-"}, {folderA, "<A>"}, {folderB, "<B>"}, {folderC, nullptr}, {{in::Top::Frame, 3}, "<A>"}};
    for (const Case& c : cases) {
        in::WindowView v;
        bool found = drive::findControl({c.name, drive::ControlClass::Static, 1}, v);
        EXPECT_EQ(found, c.control != nullptr) << c.name.folder;
        if (found && c.control) {
            EXPECT_EQ(v.text, c.control);
        }
        HMQ q = 0;
        EXPECT_EQ(drive::waitShown(c.name, 0, q), c.control != nullptr) << c.name.folder;
    }

    // a press on a window of the shell's own below the client (an object's
    // icon) is written as a click on it; one in a program's frame is not
    HWND deskClient = WinWindowFromID(desk, FID_CLIENT), plainClient = WinWindowFromID(plain, FID_CLIENT);
    HWND icon = WinCreateWindow(deskClient, "Plain", "Toolkit", WS_VISIBLE, 100, 10, 40, 40, deskClient, HWND_TOP,
                                7, nullptr, nullptr);
    HWND other = WinCreateWindow(plainClient, "Plain", "Thing", WS_VISIBLE, 100, 10, 40, 40, plainClient,
                                 HWND_TOP, 7, nullptr, nullptr);
    WinSetWindowPos(desk, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    pump();
    drive::setInputRecorder(Hear);
    using What = drive::PersonInput::What;
    drive::PersonInput p = press(WM_BUTTON1DBLCLK, centre(icon));
    EXPECT_EQ(p.what, What::DblClick);
    EXPECT_EQ(p.control.window, deskName);
    EXPECT_EQ(p.control.cls, drive::ControlClass::Any);
    EXPECT_EQ(p.control.id, 7);
    Point inClient = centre(deskClient);
    inClient.x -= 95;  // clear of the icon and the static
    inClient.y -= 20;
    EXPECT_EQ(press(WM_BUTTON1DOWN, inClient).what, What::None);  // the client itself
    WinSetWindowPos(plain, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    pump();
    EXPECT_EQ(press(WM_BUTTON1DBLCLK, centre(other)).what, What::None);
    drive::setInputRecorder(nullptr);
    WinDestroyWindow(icon);
    WinDestroyWindow(other);
    pump();

    // the names a recording writes for them
    std::vector<drive::TopWindow> tops = drive::visibleTops();
    ASSERT_EQ(tops.size(), 4u);
    EXPECT_EQ(tops[0].name, deskName);
    EXPECT_EQ(tops[1].name, folderB);
    EXPECT_EQ(tops[2].name, folderA);
    EXPECT_EQ(tops[3].name, (drive::WindowName{in::Top::Frame, 4}));

    WinShowWindow(a, FALSE);
    EXPECT_TRUE(drive::waitGone(folderA, 0));
    EXPECT_FALSE(drive::waitGone(folderB, 0));
    for (HWND f : {desk, a, b, plain}) WinDestroyWindow(f);
    pump();
}

// A worker shows and destroys its frame over and over while the robot's
// side finds its button, clicks it and waits: a window that went between two
// calls is not found, or the click is refused; nothing touches a window that
// is gone.
TEST(Drive, LookupsClicksAndWaitsWhileAnotherThreadDestroysTheWindows) {
    WinRegisterClass(hab, "Plain", Plain, 0, 0);
    std::atomic<bool> done{false};
    std::atomic<int> shown{0};
    std::thread worker([&] {
        HMQ q = WinCreateMsgQueue(hab, 0);
        for (int i = 0; i < 300; ++i) {
            HWND client = 0;
            ULONG fcf = FCF_TITLEBAR;
            HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Plain", "Churn", 0, 0, 2, &client);
            WinSetWindowPos(frame, HWND_TOP, 10, 10, 200, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);
            WinCreateWindow(client, WC_BUTTON, "Push", WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 20, client,
                            HWND_TOP, 1, nullptr, nullptr);
            WinCreateWindow(client, WC_STATIC, std::to_string(i).c_str(), WS_VISIBLE | SS_TEXT, 10, 40, 80, 20,
                            client, HWND_TOP, 3, nullptr, nullptr);
            ++shown;
            // up for a moment, taking what it is sent and posted
            QMSG m;
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(i % 2 ? 2 : 0);
            do {
                while (WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &m);
                std::this_thread::yield();
            } while (std::chrono::steady_clock::now() < until);
            WinDestroyWindow(frame);
        }
        WinDestroyMsgQueue(q);
        done = true;
    });
    int posted = 0, rounds = 0;
    drive::ControlName button{{in::Top::Frame, 2}, drive::ControlClass::Button, 1};
    while (!done) {
        ++rounds;
        in::WindowView v;
        if (drive::findControl(button, v)) {
            in::WindowView now;
            if (drive::describe(v.hwnd, now)) {
                drive::Posted p;
                LONG x = (now.rc.xLeft + now.rc.xRight) / 2, y = (now.rc.yBottom + now.rc.yTop) / 2;
                if (drive::click(x, y, v.hwnd, false, p) == drive::Click::Posted) {
                    ++posted;
                    drive::waitIdle(p.queue, p.serial, 0.01);
                }
            }
        }
        drive::visibleTops();
        drive::visibleTexts();
        std::string last;
        drive::waitText({{in::Top::Frame, 2}, drive::ControlClass::Static, 3}, "never", 0.001, last);
        drive::waitSettled(0.001);
        HMQ q = 0;
        drive::waitShown({in::Top::Frame, 2}, 0.001, q);
    }
    worker.join();
    EXPECT_EQ(shown, 300);
    EXPECT_GT(rounds, 0);
    // at least some clicks found their window (how many depends on the timing)
    RecordProperty("clicks", posted);
    in::WindowView v;
    EXPECT_FALSE(drive::findControl(button, v));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Env);
    return RUN_ALL_TESTS();
}
