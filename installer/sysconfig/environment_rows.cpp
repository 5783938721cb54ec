/*
 * Constant tables: the environment settings that ApplyEnvironmentRows walks group by group, and
 * the names of the book files.
 */
#include "sysconfig/environment_rows.h"

#include "sysconfig/book_files.h"

// BuildContribution picks out rows 2 to 5 by index, so inserting or reordering rows changes their
// drive or directory.
const EnvironmentRow environmentRows[ENVIRONMENT_ROW_COUNT] = {
    // Sample Programs
    {"LIBPATH", "DLL"},
    {"TMP", "\\"},
    {"HELP", "ZELHELP"},
    // Online Information
    {"LIBPATH", "QADLL"},
    {"PATH", "QA"},
    {"HELP", "QAHELP"},
    {"BOOKSHELF", "BOOK"},
    {"PROGREF20", BOOK_PROGRAMMING_REFERENCE},
    {"GXREF", BOOK_CROSS_REFERENCE},
    {"HELPNDX", BOOK_HELP_INDEX},
    // Development Tools
    {"LIBPATH", "DLL"},
    {"VQMC", "VQMC"},
    {"HELP", "ZELHELP"},
    {"INCLUDE", "C\\ZELH"},
    {"INCLUDE", "ASM\\ZELINC"},
    {"LIB", "ZELLIB"},
    {"PATH", "ZELBIN"},
};

// Sums to ENVIRONMENT_ROW_COUNT; the running total gives first rows 0, 3 and 10.
const USHORT environmentRowCounts[GROUP_COUNT] = {3, 7, 7};

const char* const bookFiles[BOOK_FILE_COUNT] = {
    BOOK_PROGRAMMING_REFERENCE, BOOK_CROSS_REFERENCE_1, BOOK_CROSS_REFERENCE_2,
    BOOK_CROSS_REFERENCE_3,     BOOK_CROSS_REFERENCE_4, BOOK_CROSS_REFERENCE_5,
    BOOK_CROSS_REFERENCE_6,     BOOK_CROSS_REFERENCE_7, BOOK_HELP_INDEX,
};
