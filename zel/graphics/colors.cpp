/*
 * Turns a colour number into a pixel value: the sign decides whether it is the colour itself or an
 * index to look up in one fixed table.
 */
#include "colors.h"

namespace zel::gfx {

uint32_t sysColor(LONG index) {
    // Bits above the low 24 are dropped, so 0x1FF0000 gives 0xFF0000. Only negative numbers reach
    // the switch, so an index added there must be negative and distinct from the others.
    if (index >= 0) return static_cast<uint32_t>(index) & 0xFFFFFF;
    switch (index) {
        case SYSCLR_WINDOW: return 0xFFFFFF;
        case SYSCLR_WINDOWTEXT: return 0x000000;
        case SYSCLR_WINDOWFRAME: return 0x000000;
        // Dialog background, menu and button middle share this grey, so surfaces painted with them
        // meet without a seam; change them together.
        case SYSCLR_DIALOGBACKGROUND: return 0xC0C0C0;
        case SYSCLR_MENU: return 0xC0C0C0;
        case SYSCLR_MENUTEXT: return 0x000000;
        case SYSCLR_ACTIVETITLE: return 0x000080;
        case SYSCLR_BUTTONMIDDLE: return 0xC0C0C0;
        case SYSCLR_BACKGROUND: return 0x008080;
        case SYSCLR_INACTIVETITLE: return 0x808080;
        case SYSCLR_ACTIVETITLETEXT: return 0xFFFFFF;
        case SYSCLR_INACTIVETITLETEXT: return 0xC0C0C0;
        case SYSCLR_BUTTONLIGHT: return 0xFFFFFF;
        case SYSCLR_BUTTONDARK: return 0x808080;
        case SYSCLR_BUTTONSHADOW: return 0x000000;
        case SYSCLR_MENUHILITEBGND: return 0x000080;
        case SYSCLR_MENUHILITE: return 0xFFFFFF;
        case SYSCLR_DISABLEDTEXT: return 0x808080;
        case SYSCLR_BUTTONDEFAULT: return 0x000000;
        case SYSCLR_ENTRYFIELD: return 0xFFFFFF;
        // the default palette (zel/paint.h)
        case CLR_BLACK: return 0x000000;
        case CLR_WHITE: return 0xFFFFFF;
        case CLR_BLUE: return 0x0000FF;
        case CLR_RED: return 0xFF0000;
        case CLR_PINK: return 0xFF00FF;
        case CLR_GREEN: return 0x00FF00;
        case CLR_CYAN: return 0x00FFFF;
        case CLR_YELLOW: return 0xFFFF00;
        case CLR_DARKGRAY: return 0x808080;
        case CLR_DARKBLUE: return 0x000080;
        case CLR_DARKRED: return 0x800000;
        case CLR_DARKPINK: return 0x800080;
        case CLR_DARKGREEN: return 0x008000;
        case CLR_DARKCYAN: return 0x008080;
        case CLR_BROWN: return 0x808000;
        case CLR_PALEGRAY: return 0xC0C0C0;
    }
    // An unlisted negative index gives black, with no sign to the caller that it was unknown.
    return 0x000000;
}

}  // namespace zel::gfx
