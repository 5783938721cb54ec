// The rows of the toolkit's desktop catalogue: the group folders and each
// group's objects. Both builds take their desktop tables from these rows,
// each laid out as its build needs (desktop_catalogue.cpp for castor32,
// legacy/legacy_desktop_table.cpp for install), so the catalogue is written
// once. Included by those two files only.
#ifndef INSTALLER_DESKTOP_CATALOGUE_ROWS_H
#define INSTALLER_DESKTOP_CATALOGUE_ROWS_H

#include "desktop/desktop_catalogue.h"

namespace catalogue {

inline constexpr FolderSpec groupFolders[GROUP_COUNT] = {
    {"DKFolder", "Sample Programs", "<DK_TOOLKIT>", "<DK_CSAMPLE>", "OBJECTID=<DK_CSAMPLE>", "SAMPLES.ICO"},
    {"DKFolder", "Toolkit Information", "<DK_TOOLKIT>", "<DK_DEVINFO>", "OBJECTID=<DK_DEVINFO>", "INFO.ICO"},
    {"DKFolder", "GX Development Tools", "<DK_TOOLKIT>", "<DK_DEVTOOLS>", "OBJECTID=<DK_DEVTOOLS>", "TOOLS.ICO"},
};

#define PROGRAM(dir, exe, icon, title, params) \
    {"DKProgram", nullptr, dir, dir "\\" exe, icon, title, params, nullptr, 1}
#define C_SAMPLE(dir, title, params) \
    PROGRAM("C\\SAMPLES\\" dir, dir ".EXE", "C\\SAMPLES\\" dir "\\" dir ".ICO", title, params)
#define ZCL_SAMPLE(dir, file, title, params) PROGRAM(dir, file, "ICON\\ZCL.ICO", title, params)

// The sample programs: the C samples, the sample book in the viewer, the
// assembler sample, the command-language samples (started as commands, the
// system runs a .ZCL file with its interpreter), then the desktop class
// sample, whose DLL lies in its sample's directory.
inline constexpr ObjectSpec sampleObjects[SAMPLE_OBJECT_COUNT + 1] = {
    C_SAMPLE("HELLO", "Hello World", nullptr),
    C_SAMPLE("CLOCK", "Clock", nullptr),
    C_SAMPLE("DIALOG", "Dialog Sample", nullptr),
    C_SAMPLE("MENUS", "Menus Sample", nullptr),
    C_SAMPLE("THREADS", "Threads Sample", nullptr),
    C_SAMPLE("PIPES", "Pipes Sample", "..\\HELLO\\HELLO.EXE"),
    C_SAMPLE("PIPES", "Pipes Sample - Files", "..\\FILES\\FILES.EXE DATA"),
    C_SAMPLE("FILES", "Files Sample", nullptr),
    C_SAMPLE("FILES", "Files Sample - Data", "DATA"),
    C_SAMPLE("FONTS", "Fonts Sample", nullptr),
    C_SAMPLE("HELPDEMO", "Help Demo", nullptr),
    C_SAMPLE("PAINT", "Paint Sample", nullptr),
    C_SAMPLE("CLIPBRD", "Clipboard Sample", nullptr),
    {"DKProgram", nullptr, "C\\SAMPLES\\HELPDEMO", VIEWER_PATH, "ICON\\BOOK.ICO", "Sample Book", "SAMPLE.BOK",
     nullptr, 1},
    PROGRAM("ASM\\SAMPLES", "HELLO.EXE", "ICON\\ASM.ICO", "Assembler Hello", nullptr),
    ZCL_SAMPLE("ZCL\\SAMPLES", "HELLO.ZCL", "ZCL Hello", nullptr),
    ZCL_SAMPLE("ZCL\\SAMPLES", "COUNT.ZCL", "ZCL Count", nullptr),
    ZCL_SAMPLE("ZCL\\SAMPLES", "COUNT.ZCL", "ZCL Count to 100", "100"),
    ZCL_SAMPLE("ZCL\\SAMPLES", "ENVIRON.ZCL", "ZCL Environment", nullptr),
    ZCL_SAMPLE("ZCL\\SAMPLES", "ENVIRON.ZCL", "ZCL Environment - PATH", "PATH"),
    ZCL_SAMPLE("ZCL\\SAMPLES", "README.ZCL", "ZCL Samples List", nullptr),
    ZCL_SAMPLE("ZCL\\SAMPLES\\DIALOGS", "ASKNAME.ZCL", "ZCL Ask Name", nullptr),
    ZCL_SAMPLE("ZCL\\SAMPLES\\DIALOGS", "MENU.ZCL", "ZCL Menu", nullptr),
    ZCL_SAMPLE("ZCL\\SAMPLES\\FILES", "BACKUP.ZCL", "ZCL Backup", nullptr),
    ZCL_SAMPLE("ZCL\\SAMPLES\\FILES", "TREE.ZCL", "ZCL Tree", nullptr),
    ZCL_SAMPLE("ZCL\\SAMPLES\\FILES", "TREE.ZCL", "ZCL Tree of the Samples", "..\\.."),
    PROGRAM("C\\SAMPLES\\FILES", "FILES.EXE", "ICON\\CSRC.ICO", "Files Sample - All Samples", "..\\.."),
    C_SAMPLE("HELPDEMO", "Help Demo - Help Library", "HELPDEMO.HLP"),
    {"DKObject", nullptr, "C\\SAMPLES\\DESKCLS\\", "DESKCLS.DLL", "C\\SAMPLES\\DESKCLS\\DESKCLS.ICO",
     "Desktop Class Sample", nullptr, "DKSample", 1},
    {},
};

#define BOOK(icon, title, params) {"DKProgram", nullptr, "BOOK", VIEWER_PATH, icon, title, params, nullptr, 1}

// The reference books in the viewer: the first two open the books that the
// configuration file's PROGREF20 and GXREF name, the others one book each.
inline constexpr ObjectSpec informationObjects[INFORMATION_OBJECT_COUNT + 1] = {
    BOOK("ICON\\BOOKREF.ICO", "Programming Reference", "PROGREF20"),
    BOOK("ICON\\BOOKGX.ICO", "Cross Reference", "GXREF"),
    BOOK("ICON\\BOOKHM.ICO", "Help Manager Reference", "ZELHMREF.BOK"),
    BOOK("ICON\\BOOKDS.ICO", "Desktop Shell Reference", "ZELDSREF.BOK"),
    BOOK("ICON\\BOOKMS.ICO", "System Messages Reference", "ZELMSREF.BOK"),
    BOOK("ICON\\BOOKTL.ICO", "Tools Reference", "ZELTOOLS.BOK"),
    {},
};

#define EDITOR(exe, title) {"DKProgram", nullptr, "ZELBIN", "ZELBIN\\" exe, "ZELBIN\\" exe, title, nullptr, nullptr, 1}

// The editors carry their icons in their program files. The class list
// object's DLL is part of the tools' DLL directory, so nothing is copied
// for it.
inline constexpr ObjectSpec toolObjects[TOOLS_OBJECT_COUNT + 1] = {
    EDITOR("ICONEDIT.EXE", "Icon Editor"),
    EDITOR("DLGEDIT.EXE", "Dialog Editor"),
    EDITOR("FONTEDIT.EXE", "Font Editor"),
    {"DKObject", "NODELETE=YES", nullptr, "DKCLSLST.DLL", nullptr, "Class List", nullptr, "DKClassList", 0},
    {},
};

#undef PROGRAM
#undef C_SAMPLE
#undef ZCL_SAMPLE
#undef BOOK
#undef EDITOR

}  // namespace catalogue

#endif
