// Help table 1000: for each window id its subtable and extended help panel;
// subtable 2000 maps the main window's menu items to their panels. The
// transfer status dialog (102) and message boxes 0, 1 and 620 have no entry.
#include "resources/help_tables.h"

#include "resources/tk32dlg.h"

namespace {

template <typename T, ULONG N>
constexpr ULONG countOf(const T (&)[N]) {
    return N;
}

const RESHELPITEM windowItems[] = {
    {ID_RESOURCE, ID_HELPSUB_MAIN, 2100},
    {DLG_ABOUT, ID_HELPSUB_ABOUT, 3100},
    {DLG_SETDRIVES, ID_HELPSUB_SETDRIVES, 4100},
    {DLG_REPORTERROR, ID_HELPSUB_REPORTERROR, 5100},
    {MSGBOX_SPACE, ID_HELPSUB_MSGBOX, 6100},
    {MSGBOX_DISKETTE, ID_HELPSUB_MSGBOX, 2100},
    {MSGBOX_QUIT, ID_HELPSUB_MSGBOX, 2100},
};

const RESHELPSUBITEM mainItems[] = {
    {IDM_OPTIONS, 2110},  {IDM_SETDRIVES, 2120},   {IDM_INSTALL, 2130}, {IDM_EXIT, 2140},
    {IDM_HELP, 2150},     {IDM_HELPUSING, 2160},   {IDM_HELPGENERAL, 2170},
    {IDM_HELPKEYS, 2180}, {IDM_HELPINDEX, 2190},   {IDM_ABOUT, 2200},
};

}  // namespace

const RESHELPTABLE helpTable[] = {
    {ID_HELPTABLE, countOf(windowItems), windowItems},
};
const ULONG helpTableCount = countOf(helpTable);

// Subtables 3000 to 6000 exist and are empty.
const RESHELPSUBTABLE helpSubTable[] = {
    {ID_HELPSUB_MAIN, countOf(mainItems), mainItems},
    {ID_HELPSUB_ABOUT, 0, nullptr},
    {ID_HELPSUB_SETDRIVES, 0, nullptr},
    {ID_HELPSUB_REPORTERROR, 0, nullptr},
    {ID_HELPSUB_MSGBOX, 0, nullptr},
};
const ULONG helpSubTableCount = countOf(helpSubTable);
