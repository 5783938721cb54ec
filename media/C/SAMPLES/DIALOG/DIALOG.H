/* DIALOG.H - identifiers of the DIALOG sample */
#define ID_MAIN   1
#define IDM_NAME  10
#define IDD_NAME  100
#define IDE_NAME  101
#define NAME_MAX  60
