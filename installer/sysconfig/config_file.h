// The system configuration file editor.
//
// The configuration file is "\CONFIG.SYS" at the root of the boot drive
// (installState.bootDrive). The editor works on the file's text directly:
// for one variable it finds the last definition line, and either merges an
// entry into the value, replaces the value, or appends a new definition line.
// Every operation is a complete open, read (and write) and close of the file;
// nothing is kept between them.
//
// A variable is defined by one of two line forms:
//   SET form       SET NAME=VALUE     every variable but LIBPATH
//   LIBPATH form   LIBPATH=VALUE
//
// Line ends. The system writes CR LF; a line here ends at a CR, at an LF, or
// at the end-of-file mark (byte 26), whichever comes first, in the search,
// in the normalization and in the value range of a rewrite. So a file with
// lone LF or lone CR line ends is edited line by line as well: a value never
// runs into the next line, and no other line is changed.
//
// Working storage (fixed; it belongs to the worker thread, the only caller):
// the file text up to CONFIG_TEXT_MAX bytes, the normalized line, the
// current value and the contribution CONFIG_VALUE_SIZE characters each, an
// appended line CONFIG_NEW_LINE_SIZE characters, terminators included. What
// does not fit is never cut short: the operation fails with
// ERROR_BUFFER_OVERFLOW and the file is left as it was.
#ifndef INSTALLER_SYSCONFIG_CONFIG_FILE_H
#define INSTALLER_SYSCONFIG_CONFIG_FILE_H

#include <zel/zel.h>

#define CONFIG_TEXT_MAX 65535u        // largest file the editor reads
#define CONFIG_FILE_LIMIT 65536u      // no file may grow beyond this
#define CONFIG_TEXT_SIZE (CONFIG_TEXT_MAX + 1)
#define CONFIG_LINE_SIZE 1024         // normalized line, terminator included
#define CONFIG_VALUE_SIZE 1024        // current, merged and contributed values
#define CONFIG_NEW_LINE_SIZE 260      // an appended line with its line ends

#define EOF_MARK 26

// Definition line forms.
#define FORM_SET 0
#define FORM_LIBPATH 1

// UpdateVariable modes.
#define MODE_MERGE 0    // add the contribution to the value unless it is there
#define MODE_REPLACE 1  // the contribution becomes the value

// Builds bootDrive "\CONFIG.SYS" into path (PATH_SIZE characters).
void ConfigFilePath(PCHAR path);

// Reads the configuration file into text (CONFIG_TEXT_SIZE bytes), upper-
// cases the letters a to z and terminates it with a zero byte. Returns the
// size, or 0 (no text) when the file cannot be opened or read, is empty, or
// holds 65536 bytes or more. A missing file is created empty.
ULONG ReadConfigText(PCHAR text);

// Normalizes the line of text (size bytes) that holds position `at` into
// line (CONFIG_LINE_SIZE characters): leading and trailing blanks and tabs
// dropped, inner runs of them made one blank, a trailing end-of-file mark
// and one blank before it dropped, and the blanks around the first "="
// removed. Returns the length, or 0 when the line has no "=" or starts with
// one. When the normalized line does not fit, *truncated (if given) is set
// and line holds its first CONFIG_LINE_SIZE - 1 characters.
USHORT NormalizeDefinitionLine(PCSZ text, ULONG size, ULONG at, PCHAR line,
                               BOOL* truncated = nullptr);

// Result of FindDefinition besides "absent" (0).
#define DEFINITION_FOUND 1
#define DEFINITION_TOO_LONG 2  // present, but its line exceeds the working storage

// Looks for definitions of name (any letter case) in the given form. Returns
// 0 when there is none; otherwise DEFINITION_FOUND with value
// (CONFIG_VALUE_SIZE characters) holding the value of the last definition,
// upper case and normalized, or DEFINITION_TOO_LONG (value empty) when that
// line does not fit the working storage. The value is terminated; a value
// may hold zero bytes of its own, so its length is given in *length (if
// given).
USHORT FindDefinition(PCSZ name, PCHAR value, USHORT form, ULONG* length = nullptr);

// Appends a definition line for name with value at the end of the file, or,
// when the file's last byte is the end-of-file mark, in front of the mark.
// A CR LF comes first unless the file is empty or its last line has ended.
// Returns 0, the file system's error number, 194 when the file would grow
// beyond 65536 bytes, or ERROR_BUFFER_OVERFLOW when the line would exceed
// the working storage; on an error nothing is written.
USHORT AppendDefinition(PCSZ name, PCSZ value, USHORT form);

// Replaces the value of the last definition of name with value. The text
// before the value and everything after it keep their bytes as they are on
// disk. Returns 0, 194 (no text, no definition, or the file would grow
// beyond 65536 bytes), 1 (the file cannot be opened, read or written),
// ERROR_BUFFER_OVERFLOW (the value, or the whole line "SET NAME=VALUE" or
// "NAME=VALUE", would not fit the working storage; nothing is written), or
// the result of cutting the file to its new size.
USHORT ReplaceDefinitionValue(PCSZ name, PCSZ value, USHORT form);
// The same for a value of `length` bytes, which may hold zero bytes.
USHORT ReplaceDefinitionValue(PCSZ name, PCSZ value, USHORT form, ULONG length);

// Applies one row: merges or replaces contribution into the variable's
// value, or appends a definition when there is none. Returns 0 or an error
// number.
USHORT UpdateVariable(PCSZ name, PCSZ contribution, USHORT form, USHORT mode);

#endif
