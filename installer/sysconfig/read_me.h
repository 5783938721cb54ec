// Placing the toolkit's read-me with the installed toolkit.
#ifndef INSTALLER_SYSCONFIG_READ_ME_H
#define INSTALLER_SYSCONFIG_READ_ME_H

#include <zel/zel.h>

// Copies sourceDrive "\READ.ME" to "\ZOROZA20\READ.ME" on the drive of the
// selected group with the highest index, replacing an older copy. The copy's
// result is not reported: a missing read-me or target folder just leaves the
// toolkit without it. Returns 0.
ULONG PlaceReadMe(void);

#endif
