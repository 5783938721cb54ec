/*
 * Runs the main client window: it creates a check box and a result line for each group, turns
 * clicks and keys into changes of the shared state record, and starts dialogs, help and the
 * installation from menu commands. MAINWNDPROC unpacks a message's parameters and passes them to a
 * helper. The controls are made on UM_CREATECONTROLS, not on WM_CREATE, and the group labels must
 * be built by then, since the boxes take their text from them. Each change of selection ends by
 * refreshing the two menu items that depend on it.
 */
#include "shell/main_window.h"

#include <zel/gpi.h>

#include "dialogs/about_box.h"
#include "dialogs/set_drives.h"
#include "engine/install_command.h"
#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/group_labels.h"
#include "shell/help.h"
#include "shell/install_state.h"
#include "shell/message_box.h"

ControlLayout LayoutControls(LONG screenWidth, LONG screenHeight) {
    float xScale = static_cast<float>(screenWidth) / 640.0f;
    float yScale = static_cast<float>(screenHeight) / 480.0f;
    ControlLayout layout = {};
    layout.promptX = static_cast<SHORT>(35.0f * xScale);
    layout.promptY = static_cast<SHORT>(230.0f * yScale);
    layout.checkBoxX = static_cast<SHORT>(60.0f * xScale);
    layout.resultX = static_cast<SHORT>(78.0f * xScale);
    SHORT y = static_cast<SHORT>(185.0f * yScale);
    for (int g = 0; g < GROUP_COUNT; ++g) {
        layout.checkBoxY[g] = y;
        layout.resultY[g] = static_cast<SHORT>(y - 20.0f * yScale);
        y = static_cast<SHORT>(y - static_cast<SHORT>(65.0f * yScale));
    }
    return layout;
}

void UpdateSelectionMenuItems(void) {
    HWND menu = WinWindowFromID(installState.frameWindow, FID_MENU);
    USHORT value = installState.selectedCount ? 0 : MIA_DISABLED;
    // MIA_DISABLED serves as the mask, so the items' other attributes stay as they are; a value of
    // 0 under that mask enables the item. TRUE extends the search to submenus.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_SETDRIVES, TRUE), MPFROM2SHORT(MIA_DISABLED, value));
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_INSTALL, TRUE), MPFROM2SHORT(MIA_DISABLED, value));
}

namespace {

// Window creation failures are not checked: a control that cannot be made
// simply does not appear.
void CreateControls(HWND client) {
    InstallState& s = installState;
    FONTMETRICS metrics = {};
    HPS ps = WinGetPS(client);
    GpiQueryFontMetrics(ps, sizeof metrics, &metrics);
    WinReleasePS(ps);
    // Control heights follow the window's current font, so a line of text fits whatever its size.
    SHORT h = static_cast<SHORT>(metrics.lMaxBaselineExt);

    ControlLayout layout = LayoutControls(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                                          WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
    WinLoadString(s.anchorBlock, NULLHANDLE, IDS_PROMPT, TEXT_SIZE, s.messageText);
    WinCreateWindow(client, WC_STATIC, s.messageText, WS_VISIBLE | SS_TEXT, layout.promptX, layout.promptY, 400, h,
                    client, HWND_TOP, ID_PROMPT, nullptr, nullptr);
    for (int g = 0; g < GROUP_COUNT; ++g) {
        // The window id is also the group index, which CheckBoxChanged relies on to find the
        // group.
        s.groups[g].checkBox = WinCreateWindow(client, WC_BUTTON, GroupLabel(g), WS_VISIBLE | BS_AUTOCHECKBOX,
                                               layout.checkBoxX, layout.checkBoxY[g], 400, h + 4, client, HWND_TOP,
                                               ID_CHECKBOX_FIRST + g, nullptr, nullptr);
        WinCreateWindow(client, WC_STATIC, "", WS_VISIBLE | WS_GROUP | SS_TEXT, layout.resultX, layout.resultY[g],
                        400, h, client, HWND_TOP, ID_RESULTLINE_FIRST + g, nullptr, nullptr);
    }
    WinSetFocus(HWND_DESKTOP, s.groups[0].checkBox);
}

void Paint(HWND hwnd) {
    RECTL update = {};
    HPS ps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    WinFillRect(ps, &update, SYSCLR_WINDOW);
    // Ending the paint marks the area as valid; without the begin and end pair WM_PAINT would keep
    // coming back.
    WinEndPaint(ps);
}

// A check box was clicked (or double-clicked): keep the group's selection,
// its desktop mark, the count and the space check mark in step with it.
void CheckBoxChanged(USHORT id, USHORT code) {
    InstallState& s = installState;
    if (code != BN_CLICKED && code != BN_DBLCLICKED) return;
    // The id is about to index groups, so ids such as those of the result lines, from 10 up, must
    // stop here.
    if (id >= GROUP_COUNT) return;
    // A double click is a click followed by a second toggle: it restores
    // the space check mark the first click saved, so a box that ends where
    // it started needs no new space check.
    if (code == BN_DBLCLICKED) s.spaceConfirmed = s.spaceConfirmedSaved;
    else s.spaceConfirmedSaved = s.spaceConfirmed;

    ComponentGroup& group = s.groups[id];
    BOOL checked = SHORT1FROMMR(WinSendMsg(group.checkBox, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
    // The count follows changes of the selection only, so a notification
    // that finds the box as the group already has it cannot count it twice.
    if (checked) {
        if (!group.selected) ++s.selectedCount;
        group.selected = 1;
        s.desktopGroups[id].selected = 1;
        // A newly checked group needs more space, so an earlier confirmation no longer holds;
        // unchecking leaves it standing. A double click on a checked box ends checked again, and
        // the mark restored above must then survive, hence the test for a single click.
        if (code == BN_CLICKED) s.spaceConfirmed = 0;
    } else {
        // The second test keeps the unsigned count from wrapping round below 0.
        if (group.selected && s.selectedCount) --s.selectedCount;
        group.selected = 0;
        s.desktopGroups[id].selected = 0;
    }
    UpdateSelectionMenuItems();
}

// Tab, Right and Down go to the next check box, BackTab, Left and Up to the
// previous one, wrapping round; the space bar is the check box's own.
void MoveFocus(USHORT flags, USHORT key) {
    // Key releases are dropped, or one press would move the focus twice.
    if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return;
    InstallState& s = installState;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    // GROUP_COUNT stands for focus on none of the boxes; forward keys then go to the first box and
    // backward keys to the last.
    int position = GROUP_COUNT;
    for (int g = 0; g < GROUP_COUNT; ++g)
        if (s.groups[g].checkBox && s.groups[g].checkBox == focus) position = g;
    int next;
    switch (key) {
        case VK_TAB:
        case VK_RIGHT:
        case VK_DOWN:
            // With three boxes, positions 2 and 3 both lead to 0, and position 1 leads to 2.
            next = position >= GROUP_COUNT - 1 ? 0 : position + 1;
            break;
        case VK_BACKTAB:
        case VK_LEFT:
        case VK_UP:
            next = position == 0 || position >= GROUP_COUNT ? GROUP_COUNT - 1 : position - 1;
            break;
        default:
            return;
    }
    WinSetFocus(HWND_DESKTOP, s.groups[next].checkBox);
}

void SendHelp(ULONG helpMessage) {
    // Without a help instance the help menu items do nothing.
    if (installState.helpInstance) WinSendMsg(installState.helpInstance, helpMessage, MPVOID, MPVOID);
}

void Command(USHORT command) {
    InstallState& s = installState;
    switch (command) {
        case IDM_STARTUP_ABOUT:
        case IDM_ABOUT:
            WinDlgBox(HWND_DESKTOP, s.frameWindow, ABOUTBOXWNDPROC, NULLHANDLE, DLG_ABOUT, nullptr);
            break;
        case IDM_SETDRIVES:
            WinDlgBox(HWND_DESKTOP, s.frameWindow, SETDRIVESWNDPROC, NULLHANDLE, DLG_SETDRIVES, nullptr);
            break;
        case IDM_INSTALL:
            RunInstallCommand();
            break;
        case IDM_EXIT:
            WinPostMsg(s.frameWindow, WM_QUIT, MPVOID, MPVOID);  // the input hook asks first
            break;
        case IDM_HELPUSING:
            SendHelp(HM_DISPLAY_HELP);
            break;
        case IDM_HELPGENERAL:
            SendHelp(HM_EXT_HELP);
            break;
        case IDM_HELPKEYS:
            SendHelp(HM_KEYS_HELP);
            break;
        case IDM_HELPINDEX:
            SendHelp(HM_HELP_INDEX);
            break;
        default:
            break;
    }
}

void HelpError(ULONG errorCode) {
    InstallState& s = installState;
    // Running out of memory ends help for good, and later help commands are ignored. Other errors
    // are only reported, and the instance stays in use.
    if (s.helpInstance && errorCode == HMERR_NO_MEMORY) {
        ShowInstallerMessage(s.anchorBlock, s.frameWindow, IDS_HELP_TERMINATED, MSGBOX_HELPERROR, MBSTYLE_HELPERROR);
        EndHelp();
    } else {
        ShowInstallerMessage(s.anchorBlock, s.frameWindow, IDS_HELP_ERROR, MSGBOX_HELPERROR, MBSTYLE_HELPERROR);
    }
}

}  // namespace

extern "C" MRESULT EXPENTRY MAINWNDPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE:
            // Posted rather than sent, so the about box opens from the message loop and not inside
            // the creation of its owner window.
            WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_STARTUP_ABOUT), MPVOID);
            return MRFROMLONG(0);
        case UM_CREATECONTROLS:
            CreateControls(hwnd);
            return MRFROMLONG(0);
        case WM_PAINT:
            Paint(hwnd);
            return MRFROMLONG(0);
        case WM_COMMAND:
            Command(SHORT1FROMMP(mp1));
            return MRFROMLONG(0);
        case WM_CONTROL:
            CheckBoxChanged(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
            return MRFROMLONG(0);
        case WM_CHAR:
            // The key flags are in the low half of mp1, the virtual key code in the high half of
            // mp2.
            MoveFocus(SHORT1FROMMP(mp1), SHORT2FROMMP(mp2));
            return MRFROMLONG(0);
        case HM_ERROR:
            HelpError(LONGFROMMP(mp1));
            return MRFROMLONG(0);
        case HM_QUERY_KEYS_HELP:
            // The help instance asks for this panel id when keys help is requested, as by the
            // menu's HM_KEYS_HELP.
            return MRFROMSHORT(PANEL_KEYS_HELP);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
