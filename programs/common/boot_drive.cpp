/*
 * Turns the system's boot drive number into a letter.
 */
#include "boot_drive.h"

#include <zel/dos.h>

namespace programs {

char bootDrive() {
    SEL global = 0, local = 0;
    if (DosGetInfoSeg(&global, &local) == NO_ERROR) {
        GINFOSEG* g = MAKEPGINFOSEG(global);
        // Drive 3 gives 'C'; numbers outside 1 to 26 fall through.
        if (g && g->bootdrive >= 1 && g->bootdrive <= 26) return static_cast<char>('A' + g->bootdrive - 1);
    }
    return 'C';
}

}  // namespace programs
