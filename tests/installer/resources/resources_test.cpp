// The resource module as the window system loads it: the string table, the
// group labels built from it, the menus and accelerators, the dialogs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/initialization.h"
#include "window_fixture.h"

namespace shell_test {
namespace {

// The result is a copy of a local buffer that starts empty, and TEXT_SIZE bounds what the call may
// write into it.
std::string LoadString(ULONG id) {
    char text[TEXT_SIZE] = "";
    WinLoadString(installState.anchorBlock, NULLHANDLE, id, TEXT_SIZE, text);
    return text;
}

using Resources = WindowTest;

// Tries each id from 0 to 99. The two ranges make 14 + 26 = 40 present strings, with 29 as the gap
// between them, so a string added or dropped in this range fails here until the condition is
// changed with it.
TEST_F(Resources, StringTableHoldsItsIdsAndNoOther) {
    for (ULONG id = 0; id < 100; ++id) {
        bool present = (id >= 15 && id <= 28) || (id >= 30 && id <= 55);
        char text[TEXT_SIZE] = "";
        LONG length = WinLoadString(installState.anchorBlock, NULLHANDLE, id, TEXT_SIZE, text);
        // String 34 is two blanks; every other present text has a letter.
        EXPECT_EQ(length > 0, present) << "string " << id;
    }
}

// Compares the texts whole, so placeholders such as %s, %c and %d, blanks and line breaks count as
// well. Ids of the table that are missing here, such as 48 and 53, are checked only for being
// present, by the test above.
TEST_F(Resources, TextsThatCodeAndUsersRelyOn) {
    struct {
        ULONG id;
        const char* text;
    } const cases[] = {
        {26, "Sample Programs"},
        {27, "Online Information"},
        {28, "Development Tools"},
        {31, "Toolkit Installation"},
        {32, "Toolkit Installation Help"},
        {33, "Use the mouse or spacebar to select the desired components:"},
        {34, "  "},
        {35, "- Install successful on drive %s"},
        {36, "- Install failed on drive %s"},
        {37, "Do you really want to exit?"},
        {38, "There is not enough space to install the components you have selected on the %c: drive. "
             "Do you wish to continue?"},
        {39, "Help Error Occurred"},
        {40, "Help Terminated Due to Error"},
        {41, "Error copying help file from the source drive."},
        {42, "Help Not Available"},
        {43, "Updating environment, please wait..."},
        {44, "Initalization failed."},
        {45, "Failed to create main window."},
        {46, "Changes have been made to your system configuration that will allow you to use the Toolkit "
             "component(s) you have installed. You must perform a shutdown for these changes to take effect."},
        {47, "Remove the diskette from drive %s.  \n  \nInsert ZEL Toolkit diskette %d into drive %s."},
        {49, "Transferring %s to"},
        {50, "Please wait..."},
        {51, "An error occurred while transferring files for "},
        {52, "An error occurred while updating the CONFIG.SYS for "},
        {54, "An error occured while trying to execute the UNPACK utility for "},
        {55, "Updating desktop, please wait......."},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadString(c.id), c.text) << "string " << c.id;
}

// The sizes are the state record's required bytes in millions, rounded to one decimal: 7684000
// gives 7.7, 7285000 gives 7.3 and 8875000 gives 8.9. Cutting off instead would show 7.6, 7.2 and
// 8.8.
TEST_F(Resources, GroupLabelsCarryTitleGapAndSize) {
    BuildGroupLabels();
    EXPECT_STREQ(installState.groups[0].label, "Sample Programs  (7.7MB)");
    EXPECT_STREQ(installState.groups[1].label, "Online Information  (7.3MB)");
    EXPECT_STREQ(installState.groups[2].label, "Development Tools  (8.9MB)");
}

TEST_F(Resources, GroupLabelsUseTheCountrysSeparator) {
    // The old machine has to be gone before the new one is made. The assignment below alone would
    // build the second while the first still existed, and destroy the first only afterwards.
    machine.reset();
    zel::test::MachineLayout layout;
    layout.decimal = ',';
    machine = std::make_unique<zel::test::TestMachine>(layout);
    // The labels are built only after the change of machine, as the separator goes into the stored
    // text.
    BuildGroupLabels();
    EXPECT_STREQ(installState.groups[0].label, "Sample Programs  (7,7MB)");
}

TEST_F(Resources, FrameMenuAndAccelerators) {
    CreateMainWindow();
    HWND menu = WinWindowFromID(installState.frameWindow, FID_MENU);
    ASSERT_NE(menu, 0u);
    // No group is selected in a new window, so the two items that need a selection start disabled
    // and the others do not.
    struct {
        USHORT id;
        bool disabled;
    } const items[] = {{IDM_SETDRIVES, true}, {IDM_INSTALL, true},    {IDM_EXIT, false},
                       {IDM_HELPINDEX, false}, {IDM_HELPGENERAL, false}, {IDM_HELPUSING, false},
                       {IDM_HELPKEYS, false}, {IDM_ABOUT, false}};
    for (const auto& item : items) {
        MENUITEM mi = {};
        // TRUE makes the query search the submenus too; these items are not in the menu bar
        // itself, so without it they would not be found.
        ASSERT_TRUE(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(item.id, TRUE), MPFROMP(&mi))))
            << "item " << item.id;
        EXPECT_EQ((mi.afAttribute & MIA_DISABLED) != 0, item.disabled) << "item " << item.id;
    }
    char text[64] = "";
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(IDM_OPTIONS, sizeof text),
               MPFROMP(text));
    EXPECT_STREQ(text, "~Options");

    // F3 is the Exit command.
    HACCEL accel = WinQueryAccelTable(installState.anchorBlock, installState.frameWindow);
    ASSERT_NE(accel, 0u);
    QMSG msg = {};
    // The key press is put together by hand: a virtual key with repeat count 1, no scan code and
    // no character.
    msg.hwnd = installState.clientWindow;
    msg.msg = WM_CHAR;
    msg.mp1 = MPFROMSH2CH(KC_VIRTUALKEY, 1, 0);
    msg.mp2 = MPFROM2SHORT(0, VK_F3);
    // A match rewrites the message in place, so the same msg that went in as WM_CHAR is checked
    // below as WM_COMMAND, with the command's id in the low half of mp1.
    ASSERT_TRUE(WinTranslateAccel(installState.anchorBlock, installState.frameWindow, accel, &msg));
    EXPECT_EQ(msg.msg, static_cast<ULONG>(WM_COMMAND));
    EXPECT_EQ(SHORT1FROMMP(msg.mp1), IDM_EXIT);
}

// The items of a menu in their order: id and text ("" for a separator).
std::vector<std::pair<USHORT, std::string>> ItemsOf(HWND menu) {
    std::vector<std::pair<USHORT, std::string>> items;
    SHORT count = SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
    // Positions count from 0. Each is first turned into an id, because the item and text queries
    // go by id.
    for (SHORT i = 0; i < count; ++i) {
        USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID));
        MENUITEM mi = {};
        // FALSE keeps the search to this menu, as the id was just read from it.
        WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi));
        char text[64] = "";
        // A separator has no text to ask for, so its entry keeps the empty string.
        if (!(mi.afStyle & MIS_SEPARATOR)) WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
        // The id of a separator is replaced by 0, so the expected lists do not depend on the ids
        // the separators have in the resource.
        items.emplace_back(mi.afStyle & MIS_SEPARATOR ? 0 : id, text);
    }
    return items;
}

// The handle comes from the item's own record; mi starts as zeros, so an item without a submenu
// gives a null handle.
HWND SubmenuOf(HWND menu, USHORT id) {
    MENUITEM mi = {};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi));
    return mi.hwndSubMenu;
}

TEST_F(Resources, MenuItemsStandInTheirOrder) {
    CreateMainWindow();
    HWND bar = WinWindowFromID(installState.frameWindow, FID_MENU);
    using Items = std::vector<std::pair<USHORT, std::string>>;
    // The tilde marks the letter that selects the item, and a tab sets off the key shown at the
    // right; both are part of the text the menu gives back.
    EXPECT_EQ(ItemsOf(bar), (Items{{IDM_OPTIONS, "~Options"}, {IDM_HELP, "~Help"}}));
    EXPECT_EQ(ItemsOf(SubmenuOf(bar, IDM_OPTIONS)),
              (Items{{IDM_SETDRIVES, "~Set drives..."}, {0, ""}, {IDM_INSTALL, "~Install"}, {0, ""},
                     {IDM_EXIT, "E~xit\tF3"}}));
    EXPECT_EQ(ItemsOf(SubmenuOf(bar, IDM_HELP)),
              (Items{{IDM_HELPINDEX, "~Help index..."}, {IDM_HELPGENERAL, "~General help..."},
                     {IDM_HELPUSING, "~Using help..."}, {IDM_HELPKEYS, "~Keys help..."}, {0, ""},
                     {IDM_ABOUT, "~Product information..."}}));
}

// Each row names a dialog, one of its controls and the text that control has in the template. A
// dialog with several rows is loaded anew for each of them.
TEST_F(Resources, DialogTemplatesLoad) {
    struct {
        ULONG dialog;
        ULONG control;
        const char* text;
    } const cases[] = {
        {DLG_SETDRIVES, DID_SETDRIVES_OK, "OK"},
        {DLG_SETDRIVES, DID_SETDRIVES_CANCEL, "Cancel"},
        {DLG_ABOUT, DID_ABOUT_OK, "OK"},
        {DLG_TRANSFILES, DID_STATUS_LINE2, "Locating requested files, please wait..."},
        {DLG_REPORTERROR, DID_ERROR_QUESTION, "Do you wish to retry the operation?"},
        {DLG_REPORTERROR, DID_ERROR_YES, "Yes"},
        {DLG_REPORTERROR, DID_ERROR_NO, "No"},
    };
    for (const auto& c : cases) {
        // The default procedure takes the place of the installer's own, so the texts seen are
        // those of the template and no program code has changed them.
        HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, c.dialog, nullptr);
        ASSERT_NE(dialog, 0u) << "dialog " << c.dialog;
        char text[128] = "";
        WinQueryDlgItemText(dialog, c.control, sizeof text, text);
        EXPECT_STREQ(text, c.text) << "dialog " << c.dialog << " control " << c.control;
        if (c.dialog == DLG_SETDRIVES) {
            // The drive lists have consecutive ids and all start hidden.
            for (ULONG k = 0; k < DID_SETDRIVES_ROWS; ++k)
                EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(dialog, DID_SETDRIVES_LIST_FIRST + k)));
        }
        // Destroyed in every round, so that no dialog is left on the desktop for the next one.
        WinDestroyWindow(dialog);
    }
}

}  // namespace
}  // namespace shell_test
