// What the diskette set's programs (FERRIX.EXE, DKCREATE.EXE, CMD.EXE) write
// on their standard handles: whole lines ending in CR LF, and the system's
// message for an error number as one such line.
#ifndef PROGRAMS_COMMON_PROGRAM_OUTPUT_H
#define PROGRAMS_COMMON_PROGRAM_OUTPUT_H

#include <zel/dos.h>

#include <string>

namespace programs {

// Writes `text` and CR LF to handle h in one write.
void writeLine(HFILE h, std::string text);

// The system message of err from the message file, its first line without
// the line end ("SYS0002: The system cannot find the file specified.").
// Readers of the transfer utility's output take the error number from
// characters 4 to 7, so a message that cannot be had, or that does not
// carry that number, is replaced by "SYSnnnn: System error n.".
std::string systemMessage(APIRET err);

}  // namespace programs

#endif
