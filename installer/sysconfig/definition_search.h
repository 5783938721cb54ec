// The search for a variable's last definition, shared by FindDefinition and
// ReplaceDefinitionValue so that both see exactly the same line.
#ifndef INSTALLER_SYSCONFIG_DEFINITION_SEARCH_H
#define INSTALLER_SYSCONFIG_DEFINITION_SEARCH_H

#include "sysconfig/config_file.h"

// The file text of the editor's current operation (worker thread only).
extern CHAR configText[CONFIG_TEXT_SIZE];

struct DefinitionSpot {
    ULONG nameAt;      // position of the name in the text
    BOOL tooLong;      // its normalized line exceeds the working storage
};

// A line ends at CR, LF or the end-of-file mark.
inline BOOL IsLineEnd(CHAR c) {
    return c == '\r' || c == '\n' || c == EOF_MARK;
}

// Upper-cases the letters a to z of name into upper (size characters).
// FALSE when it does not fit.
BOOL UpperName(PCSZ name, PCHAR upper, ULONG size);

// Finds the last definition of upperName (already upper case) in the given
// form in text (size bytes, upper case). TRUE when there is one.
BOOL LocateLastDefinition(PCSZ text, ULONG size, PCSZ upperName, USHORT form,
                          DefinitionSpot* spot);

// The position where the line holding `from` ends (its CR, LF or end-of-file
// mark), or size.
ULONG LineEndFrom(PCSZ text, ULONG size, ULONG from);

#endif
