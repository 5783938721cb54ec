// The space check: the selected groups' needs summed per target drive and
// compared with the drive's free space, with a warning for every drive that
// is short.
#ifndef INSTALLER_ENGINE_CHECK_SPACE_H
#define INSTALLER_ENGINE_CHECK_SPACE_H

#include <zel/win.h>

// Recomputes every drive's requiredBytes from the selection, then goes
// through the drives in letter order and asks, in message box 610 owned by
// `owner`, whether to go on for each drive whose total exceeds its free
// bytes; the first answer other than Yes ends the round. Marks the
// selection as checked (spaceConfirmed) whatever the answers. Returns 1
// when the user answered No (or Cancel), otherwise 0.
USHORT CheckSpace(HWND owner);

#endif
