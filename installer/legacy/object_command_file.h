// The deferred desktop objects of install: the older system's installation
// creates no desktop objects. It leaves, in the boot drive's \ZEL\INSTALL\,
// a copy of the object-creation tool DKCREATE.EXE from the source diskette
// and the command file TKINSTAL.CMD, which registers the toolkit's object
// classes with the newer system's desktop when it is run there:
//
//   rem Command File To Install DK
//   rem Objects for the Toolkit Installation
//   rem Program
//   rem Run on the newer system to register the toolkit's desktop classes.
//   DKCREATE.EXE -R <class> <D:\ZOROZA20\DLL\module> "<objectClass>" "ICONFILE=<D:\ZOROZA20\icon>" "<title>" "<location>" 
//   ...one such line per class object of the selected groups, in group order...
//   DKCREATE.EXE -E
//   Exit
//
// Every line ends with CR LF; a registration line has one blank before its
// CR LF. Fields are copied as they stand, nothing quoted or escaped. Worker
// thread only, once per installation after the read-me; nothing here is
// reported, and no result of it changes the groups' results.
#ifndef INSTALLER_LEGACY_OBJECT_COMMAND_FILE_H
#define INSTALLER_LEGACY_OBJECT_COMMAND_FILE_H

#include <zel/types.h>

#include "legacy/legacy_desktop_table.h"

#define OBJECT_TOOL "DKCREATE.EXE"
#define OBJECT_COMMAND_FILE "TKINSTAL.CMD"
#define DEFERRED_OBJECTS_DIR "\\ZEL\\INSTALL\\"
#define COMMAND_LINE_SIZE 1024

// Copies sourceDrive "\DKCREATE.EXE" into bootDrive "\ZEL\INSTALL\",
// replacing an earlier copy; the result is not used.
void CopyObjectTool(void);

// Writes the command file afresh: the header, one registration line per
// class object of every selected group (group order, table order), and the
// closing lines. Returns 0.
ULONG WriteObjectCommandFile(void);

// Its steps; their results are not used by WriteObjectCommandFile.
// OpenCommandFile: 1 when the file cannot be created or its header is not
// written whole, else 0 (the stream is then open).
ULONG OpenCommandFile(void);
// Appends the registration line of class object `row` of group g. FALSE
// when it is not written whole (or no file is open).
BOOL WriteRegistrationLine(const LegacyObjectSpec* row, ULONG g);
// Writes the two closing lines and closes the file. FALSE when they are not
// written whole.
BOOL CloseCommandFile(void);

// Assembles the registration line of `row` for group g into `line`
// (COMMAND_LINE_SIZE bytes), CR LF included. FALSE (and "" in `line`) when
// it does not fit: a line that is cut would register the wrong thing.
BOOL BuildRegistrationLine(PCHAR line, const LegacyObjectSpec* row, ULONG g);

#endif
