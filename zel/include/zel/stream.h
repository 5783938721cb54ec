// The run-time library's buffered file streams, over ZEL paths: the same
// files DosOpen reaches, with the usual modes of a C stream.
//
//   "r"  read an existing file        "r+"  read and write an existing file
//   "w"  create or truncate, write    "w+"  create or truncate, read and write
//   "a"  create or append, write      "a+"  create or append, read and write
//
// A "b" anywhere after the first letter is accepted and changes nothing:
// streams never translate line ends; a program writes CR LF itself. Writes
// are buffered and reach the file at the latest when the stream is closed.
#ifndef ZEL_STREAM_H
#define ZEL_STREAM_H

#include <zel/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZSTREAM ZSTREAM;

#define ZSTREAM_EOF (-1)

// Null when the mode is not one of the above or the file cannot be opened
// (the system's error number is then in *perror when perror is not null).
ZSTREAM* ZelOpenStream(PCSZ path, PCSZ mode, APIRET* perror);
// Writes the string without its terminator into the stream's buffer, which
// goes to the file when it is full. Returns the string's length, or fewer
// (ZSTREAM_EOF for none) when the buffer could not be written out (a full
// disk, say): what was in it is lost, and the flush or close says so too.
LONG ZelPutString(PCSZ text, ZSTREAM* stream);
// Writes what is buffered. 0, or ZSTREAM_EOF when it could not all be written.
LONG ZelFlushStream(ZSTREAM* stream);
// Flushes and closes the stream; it is gone afterwards, also after a failure.
// 0, or ZSTREAM_EOF when the flush or the close failed.
LONG ZelCloseStream(ZSTREAM* stream);
// Reads up to size - 1 characters, to the first LF (kept), terminated; null
// at the end of the file.
PCHAR ZelGetString(PCHAR buffer, LONG size, ZSTREAM* stream);

#ifdef __cplusplus
}
#endif

#endif
