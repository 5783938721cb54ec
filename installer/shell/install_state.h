// The installer's one process-wide state record.
//
// Every subsystem reads and writes these fields directly; there is exactly
// one instance, `installState`, which exists from process start to process
// end. It starts zero-filled except for the initial values set in
// install_state.cpp (diskCount 1, transferFiles 1, aboutFirstTime 1 and the
// three groups' requiredBytes; in the install build the desktop table's
// rows and group count in place of transferFiles).
//
// The fields marked INSTALLER_16BIT are the data layouts in which the
// install build differs (build_profile.h).
//
// Two threads share it without locks: the main thread and the installation
// worker. Their writes are disjoint in time (the worker runs only while the
// main thread sits in the transfer status dialog), and each thread formats
// only into its own pair of text buffers: messageText/captionText on the
// main thread, workerText/workerText2 on the worker.
#ifndef INSTALLER_SHELL_INSTALL_STATE_H
#define INSTALLER_SHELL_INSTALL_STATE_H

#include <zel/zel.h>

#include <zel/win.h>

#include "build_profile.h"

// Group indexes: the position in `groups` is a group's identity everywhere.
#define GROUP_SAMPLES 0
#define GROUP_INFORMATION 1
#define GROUP_TOOLS 2
#define GROUP_COUNT 3

#define DRIVE_COUNT 26
#define PATH_SIZE 260       // every path buffer, terminator included
#define TEXT_SIZE 512       // string-table texts and setup strings
#define LABEL_SIZE 260

// Private window messages.
#define UM_CREATECONTROLS (WM_USER + 1)  // to the main client window
#define UM_PASSDONE (WM_USER + 2)        // to the transfer status dialog
#define UM_REPORTERROR (WM_USER + 3)     // to the transfer status dialog (sent)

// The installation directory below the root of every target drive.
#define INSTALL_DIR "\\ZOROZA20\\"

// One selectable component group.
struct ComponentGroup {
    ULONG driveIndex;      // index into driveLetters of the target drive
    USHORT selected;       // 1 while the group's check box is checked
    USHORT failed;         // 0, or the error number of the failing step
    ULONG requiredBytes;   // bytes the group needs on its target drive (fixed)
    HWND checkBox;         // the group's check box in the main window
#if INSTALLER_16BIT
    FARPTR16 label;        // a heap copy of the label text; 0 until built
#else
    CHAR label[LABEL_SIZE];  // title, two blanks, "(size)"
#endif
};

struct LegacyObjectSpec;
struct FolderSpec;

#if INSTALLER_16BIT
// One usable drive: a node of the drive list, allocated from the
// installer's heap, in drive-letter order.
#pragma pack(push, 1)
struct DriveNode {
    CHAR letter;           // the drive's letter
    ULONG freeBytes;       // free bytes at inventory time
    ULONG requiredBytes;   // sum of the selected groups' needs on this drive
    FARPTR16 next;         // the next node, 0 in the last
};
#pragma pack(pop)
static_assert(sizeof(DriveNode) == 13, "a drive node is 13 bytes");
typedef DriveNode DriveRecord;
#else
// One drive of the drive table, indexed by drive number (0 = A).
struct DriveEntry {
    CHAR letter;           // 'A' + drive number for a usable drive, else 0
    ULONG freeBytes;       // free bytes at inventory time
    ULONG requiredBytes;   // sum of the selected groups' needs on this drive
};
typedef DriveEntry DriveRecord;
#endif

// One group's entry of the desktop-object table. Its `selected` always
// equals the component group's `selected`; the desktop phase adds the
// group's object list and folder (the layout of the install build's
// table is in legacy/legacy_desktop_table.h).
struct DesktopGroup {
#if INSTALLER_16BIT
    USHORT selected;
    const LegacyObjectSpec* objects;  // the group's rows, ended by a null groupTitle
    const FolderSpec* folder;         // the group's folder (read by no step of this build)
#else
    ULONG selected;
#endif
};

struct InstallState {
    // Selection and targets
    ComponentGroup groups[GROUP_COUNT];
    USHORT selectedCount;
    ULONG spaceConfirmed;
    ULONG spaceConfirmedSaved;
    CHAR driveLetters[DRIVE_COUNT][2];  // usable drives, ascending; "" ends the list
#if INSTALLER_16BIT
    HHEAP heap;                         // labels and drive nodes; 0 until created
    FARPTR16 drives;                    // the first drive node, 0 for none
#else
    DriveEntry drives[DRIVE_COUNT];
#endif
    CHAR sourceDrive[3];                // "A:"
    CHAR bootDrive[3];                  // "C:"
    CHAR installDir[PATH_SIZE];
    DesktopGroup desktopGroups[GROUP_COUNT];
#if INSTALLER_16BIT
    USHORT desktopGroupCount;  // 3: the number of entries of desktopGroups
#endif

    // Run state
#if !INSTALLER_16BIT
    ULONG transferFiles;  // 0 after /T: no transfer phase
#endif
    USHORT diskCount;
    ULONG installCancelled;
    ULONG retryAnswer;
    ULONG shutdownNeeded;
    USHORT aboutFirstTime;
    // The worker's pass number within the current installation, counted
    // from 1; the diskette sequence sets it to 0 before the first status
    // dialog of every installation (also after a stopped one), while the
    // worker waits for workerEvent.
    USHORT passNumber;

    // Window-system and thread handles
    HAB anchorBlock;
    HMQ mainQueue;
    HWND frameWindow;
    HWND clientWindow;
    HWND helpInstance;     // 0 when help is unavailable
    HWND statusDialog;
#if INSTALLER_16BIT
    RAMSEM workerEvent;    // set while the worker is to wait
#else
    HEV workerEvent;
#endif
    TID workerThread;
    PID transferChild;     // 0 when no transfer utility runs; written whole

    // Text buffers
    CHAR messageText[TEXT_SIZE];   // main thread
    CHAR captionText[TEXT_SIZE];   // main thread
    CHAR workerText[WORKER_TEXT_SIZE];    // worker thread
    CHAR workerText2[WORKER_TEXT_SIZE];   // worker thread
};

extern InstallState installState;

// The record as it is at process start. Tests use it to start each case
// from a fresh state; the program itself never needs it.
void ResetInstallState(void);

// The target drive letter of the selected group with the highest index
// (groups taken in order 0, 1, 2, the last selected one wins); 0 when no
// group is selected. The toolkit's shared pieces go onto this drive.
CHAR LastSelectedDrive(void);

// The target drive letter of group g: the entry of driveLetters at the
// group's driveIndex.
CHAR GroupDrive(ULONG g);

#endif
