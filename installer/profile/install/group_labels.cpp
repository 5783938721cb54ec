// install: each label is a copy of its text, length + 1 bytes, allocated
// from the installer's heap; the group holds its far pointer.
#include "shell/group_labels.h"

#include <string.h>

#include "shell/install_state.h"

namespace {

void Free(ComponentGroup& group) {
    if (!group.label) return;
    PCSZ text = static_cast<PCSZ>(ZelFarToFlat(group.label));
    // WinFreeMem is given the allocated size, which is recomputed here from the text, so a stored
    // label must keep its length.
    USHORT size = static_cast<USHORT>(text ? strlen(text) + 1 : 0);
    WinFreeMem(installState.heap, OFFSETOF16(group.label), size);
    group.label = 0;
}

}  // namespace

BOOL StoreGroupLabel(ULONG g, PCSZ text) {
    ComponentGroup& group = installState.groups[g];
    // The old label goes first, so a failure below leaves the group without one and GroupLabel
    // returns an empty string; text must not point into the old label.
    Free(group);
    size_t length = strlen(text);
    // Heap sizes are 16-bit here: 65534 characters plus the closing zero is the most that fits.
    if (!installState.heap || length + 1 > 0xFFFF) return FALSE;
    NPBYTE copy = WinAllocMem(installState.heap, static_cast<USHORT>(length + 1));
    if (!copy) return FALSE;
    FARPTR16 label = MAKEFARPTR16(SELECTOROF16(installState.heap), copy);
    PCHAR at = static_cast<PCHAR>(ZelFarToFlat(label));
    if (!at) return FALSE;
    memcpy(at, text, length + 1);
    group.label = label;
    return TRUE;
}

PCSZ GroupLabel(ULONG g) {
    FARPTR16 label = installState.groups[g].label;
    PCSZ text = label ? static_cast<PCSZ>(ZelFarToFlat(label)) : nullptr;
    return text ? text : "";
}

void FreeGroupLabels(void) {
    for (ComponentGroup& group : installState.groups) Free(group);
}
