/* CLIPBRD.H - identifiers of the CLIPBRD sample */
#define ID_CLIPBRD  1
#define IDM_EDIT    10
#define IDM_COPY    11
#define IDM_PASTE   12
#define TEXT_MAX    256
