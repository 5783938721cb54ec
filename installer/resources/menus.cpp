// Menus 1 (the main frame's menu bar) and 400 (the reduced system menu of the
// installer's dialogs), and accelerator tables 1 and 400.
#include "resources/menus.h"

#include "resources/tk32dlg.h"

namespace {

// Ids of the pull-downs within the menu table; the items that open them
// carry the ids the help table and the commands use.
constexpr USHORT optionsPull = IDM_OPTIONS;
constexpr USHORT helpPull = IDM_HELP;
constexpr USHORT sysMenuPull = ID_DLGSYSMENU + 1;

const RESMENUITEM menuBarItems[] = {
    {"~Options", IDM_OPTIONS, MIS_TEXT | MIS_SUBMENU, 0, optionsPull},
    {"~Help", IDM_HELP, MIS_TEXT | MIS_SUBMENU, 0, helpPull},
};

const RESMENUITEM optionsItems[] = {
    {"~Set drives...", IDM_SETDRIVES, MIS_TEXT, MIA_DISABLED, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"~Install", IDM_INSTALL, MIS_TEXT, MIA_DISABLED, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"E~xit\tF3", IDM_EXIT, MIS_TEXT, 0, 0},
};

const RESMENUITEM helpItems[] = {
    {"~Help index...", IDM_HELPINDEX, MIS_TEXT, 0, 0},
    {"~General help...", IDM_HELPGENERAL, MIS_TEXT, 0, 0},
    {"~Using help...", IDM_HELPUSING, MIS_TEXT, 0, 0},
    {"~Keys help...", IDM_HELPKEYS, MIS_TEXT, 0, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"~Product information...", IDM_ABOUT, MIS_TEXT, 0, 0},
};

// The system menu button: its bitmap is set at run time
// (AddDialogSystemMenu). No Close item: a dialog with this menu cannot be
// closed from it.
const RESMENUITEM dialogSysMenuItems[] = {
    {"", SC_SYSMENU, MIS_SUBMENU | MIS_BITMAP, 0, sysMenuPull},
};
const RESMENUITEM dialogSysPullItems[] = {
    {"~Move\tAlt+F7", SC_MOVE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {"~Size\tAlt+F8", SC_SIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
};

template <typename T, ULONG N>
constexpr ULONG countOf(const T (&)[N]) {
    return N;
}

const ACCEL frameAccels[] = {
    {AF_VIRTUALKEY, VK_F3, IDM_EXIT},
};

const ACCEL dialogAccels[] = {
    {AF_CHAR | AF_CONTROL | AF_SYSCOMMAND, '-', SC_SYSMENU},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F7, SC_MOVE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F8, SC_SIZE},
};

}  // namespace

const RESMENU menuTable[] = {
    {ID_RESOURCE, countOf(menuBarItems), menuBarItems},
    {optionsPull, countOf(optionsItems), optionsItems},
    {helpPull, countOf(helpItems), helpItems},
    {ID_DLGSYSMENU, countOf(dialogSysMenuItems), dialogSysMenuItems},
    {sysMenuPull, countOf(dialogSysPullItems), dialogSysPullItems},
};
const ULONG menuTableCount = countOf(menuTable);

const RESACCELTABLE accelTable[] = {
    {ID_RESOURCE, countOf(frameAccels), frameAccels},
    {ID_DLGSYSMENU, countOf(dialogAccels), dialogAccels},
};
const ULONG accelTableCount = countOf(accelTable);
