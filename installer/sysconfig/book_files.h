// The toolkit's reference books and its help index, as the installed tree
// carries them in BOOK. The environment rows name them (PROGREF20, GXREF,
// HELPNDX); the media hold exactly these files.
#ifndef INSTALLER_SYSCONFIG_BOOK_FILES_H
#define INSTALLER_SYSCONFIG_BOOK_FILES_H

// The programming reference.
#define BOOK_PROGRAMMING_REFERENCE "ZELPREF.BOK"

// The seven books of the cross reference, in the order the GXREF value
// lists them: control program, window system, graphics, help manager,
// desktop shell, system messages, tools.
#define BOOK_CROSS_REFERENCE_1 "ZELCPREF.BOK"
#define BOOK_CROSS_REFERENCE_2 "ZELWSREF.BOK"
#define BOOK_CROSS_REFERENCE_3 "ZELGXREF.BOK"
#define BOOK_CROSS_REFERENCE_4 "ZELHMREF.BOK"
#define BOOK_CROSS_REFERENCE_5 "ZELDSREF.BOK"
#define BOOK_CROSS_REFERENCE_6 "ZELMSREF.BOK"
#define BOOK_CROSS_REFERENCE_7 "ZELTOOLS.BOK"
#define BOOK_CROSS_REFERENCE                                                                  \
    BOOK_CROSS_REFERENCE_1 "+" BOOK_CROSS_REFERENCE_2 "+" BOOK_CROSS_REFERENCE_3 "+"          \
        BOOK_CROSS_REFERENCE_4 "+" BOOK_CROSS_REFERENCE_5 "+" BOOK_CROSS_REFERENCE_6 "+"      \
            BOOK_CROSS_REFERENCE_7

// The help index.
#define BOOK_HELP_INDEX "ZELTKT.IDX"

// Every file above, for whoever needs the whole list (the media, tests).
#define BOOK_FILE_COUNT 9
extern const char* const bookFiles[BOOK_FILE_COUNT];

#endif
