// The system's base types. Every ZEL program includes this (directly or via
// one of the service headers). Sizes are the system's: ULONG and LONG are 32
// bits, USHORT 16, UCHAR 8, on every host.
#ifndef ZEL_TYPES_H
#define ZEL_TYPES_H

#include <stdint.h>
#include <stddef.h>

#define APIENTRY
#define EXPENTRY

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
typedef void VOID;
typedef uint32_t BOOL;
typedef uint32_t BOOL32;
typedef uint32_t APIRET;
typedef uint16_t APIRET16;

typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef USHORT* PUSHORT;
typedef SHORT* PSHORT;
typedef UCHAR* PUCHAR;
typedef BYTE* PBYTE;
typedef CHAR* PCHAR;
typedef void* PVOID;
typedef PVOID* PPVOID;
typedef BOOL* PBOOL;
typedef char* PSZ;
typedef const char* PCSZ;

typedef ULONG LHANDLE;
typedef LHANDLE HFILE;
typedef HFILE* PHFILE;
typedef LHANDLE HDIR;
typedef HDIR* PHDIR;
typedef LHANDLE HMODULE;
typedef ULONG PID;
typedef PID* PPID;
typedef ULONG TID;
typedef TID* PTID;
typedef ULONG HSEM;
typedef ULONG HEV;
typedef HEV* PHEV;
typedef USHORT SEL;
typedef SEL* PSEL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define NULLHANDLE ((LHANDLE)0)

#endif
