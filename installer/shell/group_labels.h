// Where the group labels are kept, which differs between the builds:
// castor32 keeps each label in its group's 260-character field; install
// allocates a copy of the text (length + 1 bytes) from the installer's heap
// (profile/*/group_labels.cpp).
#ifndef INSTALLER_SHELL_GROUP_LABELS_H
#define INSTALLER_SHELL_GROUP_LABELS_H

#include <zel/types.h>

// Stores `text` as group g's label, replacing an earlier one. FALSE when the
// copy cannot be allocated (install only).
BOOL StoreGroupLabel(ULONG g, PCSZ text);

// Group g's label; "" while none is stored.
PCSZ GroupLabel(ULONG g);

// Gives the labels' memory back (install; castor32 has nothing to free).
void FreeGroupLabels(void);

#endif
