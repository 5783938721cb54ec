/* HELPDEMO.H - identifiers of the HELPDEMO sample */
#define ID_HELPDEMO      1
#define ID_HELPTABLE     1000
#define IDM_HELP         50
#define IDM_HELPINDEX    51
#define IDM_HELPGENERAL  52
#define PANEL_MAIN       2000
#define PANEL_INDEX      2001
