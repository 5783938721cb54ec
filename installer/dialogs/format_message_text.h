// The message formatter: fills a string-table text with up to two strings
// and two numbers.
//
//   %s  the first takes string1, every later one string2
//   %c  one character, the low 8 bits of the number   } the first %c or %d
//   %d  the number in decimal, unsigned               } takes number1, every
//                                                     } later one number2
// A '%' followed by any other character produces nothing (both characters
// go); a '%' at the very end produces nothing. The caller provides room in
// `output`; returns a pointer to the terminator written there. Keeps no
// state: both threads call it, each with its own buffers.
#ifndef INSTALLER_DIALOGS_FORMAT_MESSAGE_TEXT_H
#define INSTALLER_DIALOGS_FORMAT_MESSAGE_TEXT_H

#include <zel/types.h>

PCHAR FormatMessageText(PCHAR output, PCSZ format, USHORT number1, USHORT number2, PCSZ string1,
                        PCSZ string2);

#endif
