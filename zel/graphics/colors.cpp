#include "colors.h"

namespace zel::gfx {

uint32_t sysColor(LONG index) {
    if (index >= 0) return static_cast<uint32_t>(index) & 0xFFFFFF;
    switch (index) {
        case SYSCLR_WINDOW: return 0xFFFFFF;
        case SYSCLR_WINDOWTEXT: return 0x000000;
        case SYSCLR_WINDOWFRAME: return 0x000000;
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
    }
    return 0x000000;
}

}  // namespace zel::gfx
