// castor32: each label lives in its group's own field.
#include "shell/group_labels.h"

#include <string.h>

#include "shell/install_state.h"

BOOL StoreGroupLabel(ULONG g, PCSZ text) {
    PCHAR label = installState.groups[g].label;
    memset(label, 0, LABEL_SIZE);
    strncpy(label, text, LABEL_SIZE - 1);  // a longer text is cut
    return TRUE;
}

PCSZ GroupLabel(ULONG g) {
    return installState.groups[g].label;
}

void FreeGroupLabels(void) {}
