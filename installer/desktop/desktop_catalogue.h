// The desktop catalogue: the toolkit's folders and, per component group,
// the objects created in the group's folder.
#ifndef INSTALLER_DESKTOP_DESKTOP_CATALOGUE_H
#define INSTALLER_DESKTOP_DESKTOP_CATALOGUE_H

#include <zel/zel.h>

#include "shell/install_state.h"

// One desktop folder; absent texts are null.
struct FolderSpec {
    PCSZ className;  // "DKFolder"
    PCSZ title;
    PCSZ location;   // object id of the place that receives the folder
    PCSZ objectId;   // the folder's own id, the location of its contents; null for the top folder
    PCSZ setup;      // leading setup text: the assignment of the folder's object id
    PCSZ iconFile;   // file name in the toolkit's icon directory ICON
};

// One object of a group's folder; absent texts are null. An entry whose
// className is null ends a group's list.
struct ObjectSpec {
    PCSZ className;    // "DKProgram" (program object) or "DKObject" (class object)
    PCSZ setup;        // extra setup text (class objects)
    PCSZ startDir;     // working directory below \ZOROZA20\ .
    PCSZ program;      // program below \ZOROZA20\ , or the viewer's path from the
                       // boot drive's root; class objects: the DLL's file name
    PCSZ iconFile;     // icon below \ZOROZA20\ ; "" still counts as present
    PCSZ title;
    PCSZ parameters;
    PCSZ objectClass;  // class objects: the class to register and create
    ULONG copyToDll;   // 1: the object-file copy puts a file of it into DLL
};

// The group's folder and object list, next to installState.desktopGroups,
// whose `selected` flags choose the groups the desktop phase serves.
struct DesktopCatalogueEntry {
    const ObjectSpec* objects;
    const FolderSpec* folder;
};

extern const FolderSpec toolkitFolder;
extern const DesktopCatalogueEntry desktopCatalogue[GROUP_COUNT];

// Entries of each group's list, the terminating entry not counted.
#define SAMPLE_OBJECT_COUNT 29
#define INFORMATION_OBJECT_COUNT 6
#define TOOLS_OBJECT_COUNT 4

// The online-book viewer, from the root of the boot drive.
#define VIEWER_PATH "\\ZEL\\VIEW.EXE"

#endif
