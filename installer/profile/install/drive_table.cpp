// install: the drive table is a singly linked list of 13-byte nodes from the
// installer's heap, one per usable drive, in drive-letter order (the
// inventory adds them in that order, so each goes to the end).
#include "engine/drive_table.h"

namespace {

DriveRecord* Node(FARPTR16 at) {
    return at ? static_cast<DriveRecord*>(ZelFarToFlat(at)) : nullptr;
}

}  // namespace

DriveRecord* AddDrive(CHAR letter, ULONG freeBytes) {
    InstallState& s = installState;
    if (!s.heap) return nullptr;
    NPBYTE offset = WinAllocMem(s.heap, sizeof(DriveNode));
    if (!offset) return nullptr;
    FARPTR16 at = MAKEFARPTR16(SELECTOROF16(s.heap), offset);
    DriveRecord* node = Node(at);
    if (!node) return nullptr;
    node->letter = letter;
    node->freeBytes = freeBytes;
    node->requiredBytes = 0;
    node->next = 0;
    if (!s.drives) {
        s.drives = at;
    } else {
        DriveRecord* last = Node(s.drives);
        while (last->next) last = Node(last->next);
        last->next = at;
    }
    return node;
}

DriveRecord* FirstDrive(void) {
    return Node(installState.drives);
}

DriveRecord* NextDrive(const DriveRecord* drive) {
    return Node(drive->next);
}

void ClearRequiredBytes(void) {
    for (DriveRecord* drive = FirstDrive(); drive; drive = NextDrive(drive)) drive->requiredBytes = 0;
}

void FreeDriveTable(void) {
    InstallState& s = installState;
    FARPTR16 at = s.drives;
    while (at) {
        FARPTR16 next = Node(at)->next;
        WinFreeMem(s.heap, OFFSETOF16(at), sizeof(DriveNode));
        at = next;
    }
    s.drives = 0;
}
