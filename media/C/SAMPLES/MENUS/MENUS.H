/* MENUS.H - identifiers of the MENUS sample */
#define ID_MENUS      1
#define IDM_FILE      10
#define IDM_EXIT      11
#define IDM_COLOURS   20
#define IDM_PREVIOUS  21
#define IDM_NEXT      22
#define IDM_COLOUR    30
#define COLOUR_COUNT  4
