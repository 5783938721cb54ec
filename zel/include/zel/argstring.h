// The argument string a program was started with.
//
// DosExecPgm hands a child its argument string split at blanks, so a text
// with blanks inside it (a quoted title, say) reaches the program's ZelMain
// in pieces, and runs of blanks or tabs are lost. A program that reads its
// own syntax from the whole line asks for the string as it was given.
#ifndef ZEL_ARGSTRING_H
#define ZEL_ARGSTRING_H

#include <zel/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Copies the argument string of this process, zero-terminated, into pBuf:
   the argument string of the DosExecPgm that started it, byte for byte; for
   a program started otherwise (by `zel run`, say) its arguments 1, 2, ...
   joined with single blanks. *pcbActual is the length of the string without
   the terminating zero. A buffer that cannot hold string and zero gives
   ERROR_BUFFER_OVERFLOW (nothing copied, *pcbActual the length needed). */
APIRET APIENTRY ZelQueryArgString(PCHAR pBuf, ULONG cbBuf, PULONG pcbActual);

#ifdef __cplusplus
}
#endif

#endif
