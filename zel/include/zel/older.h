// The older (16-bit, major version 10) system generation's calls, for a
// program built for that generation. Each call does what its newer
// counterpart of dos.h or win.h does, over the same services of this
// platform; what differs is the form: 16-bit handles, counts and return
// codes, the older records' layouts (their sizes are asserted at the end),
// RAM semaphores in the program's own data, heaps inside one segment, far
// pointers of selector and offset, and dynamic links resolved by ordinal
// through a module's entry table.
//
// A program of the older generation runs on either system version: these
// calls are there on a version-20 machine too, as the newer system keeps
// the older interfaces for the programs written for them.
#ifndef ZEL_OLDER_H
#define ZEL_OLDER_H

#include <zel/dos.h>
#include <zel/types.h>
#include <zel/win.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef USHORT HFILE16, *PHFILE16;
typedef USHORT HDIR16, *PHDIR16;
typedef USHORT PID16, *PPID16;
typedef USHORT HMODULE16, *PHMODULE16;

/* ------------------------------------------------------------------------
 * Far pointers: a selector in the high 16 bits, an offset into the
 * selector's segment in the low 16 bits. Records whose layout the older
 * system fixes (a heap's nodes, for instance) hold far pointers in 32 bits;
 * ZelFarToFlat gives the address a far pointer names in this process.
 * --------------------------------------------------------------------- */
typedef ULONG FARPTR16;
#define MAKEFARPTR16(sel, off) ((FARPTR16)(((ULONG)(USHORT)(sel) << 16) | (ULONG)(USHORT)(off)))
#define SELECTOROF16(p) ((SEL)((ULONG)(p) >> 16))
#define OFFSETOF16(p) ((USHORT)((ULONG)(p)&0xFFFFu))

/* The address of far pointer p, or null for 0, for a selector that names no
   segment of this process, or for an offset past the segment's end. The
   information segments of DosGetInfoSeg are segments too. */
PVOID APIENTRY ZelFarToFlat(FARPTR16 p);

/* ------------------------------------------------------------------------
 * RAM semaphores: a 32-bit cell in the program's own data, set (nonzero) or
 * clear (zero). The cell is only ever touched through these calls, which
 * make every change visible to every thread of the process. A null hsem
 * gives ERROR_INVALID_HANDLE.
 * --------------------------------------------------------------------- */
typedef ULONG RAMSEM;
typedef RAMSEM* PRAMSEM;

#define SEM_INDEFINITE_WAIT16 (-1L)
#define SEM_IMMEDIATE_RETURN16 0L

/* Sets the semaphore (owned: a DosSemWait on it waits). */
APIRET16 APIENTRY DosSemSet(PRAMSEM hsem);
/* Clears the semaphore and releases every thread waiting on it. */
APIRET16 APIENTRY DosSemClear(PRAMSEM hsem);
/* Returns once the semaphore is clear; it stays clear (the waiter does not
   set it). lTimeout in milliseconds: -1 waits indefinitely, 0 only looks;
   below -1 is ERROR_INVALID_PARAMETER. ERROR_SEM_TIMEOUT when it is still
   set at the end of the time-out. A DosSemClear releases every thread
   waiting at that moment, even if the semaphore is set again before they
   run. */
APIRET16 APIENTRY DosSemWait(PRAMSEM hsem, LONG lTimeout);

/* ------------------------------------------------------------------------
 * Pipes and child processes
 * --------------------------------------------------------------------- */
/* As DosCreatePipe; the handles work with DosRead, DosWrite, DosClose and
   DosDupHandle as any other. cbPipe 0 gives the default size. */
APIRET16 APIENTRY DosMakePipe(PHFILE16 phfRead, PHFILE16 phfWrite, USHORT cbPipe);

typedef struct RESULTCODES16 {
    USHORT codeTerminate; /* TC_* */
    USHORT codeResult;    /* the child's exit code */
} RESULTCODES16, *PRESULTCODES16;

/* As DosWaitChild (fScope DCWA_*, fWait DCWW_*). Process ids of the older
   system are 16 bits: pidWaitProcess is the low 16 bits of the id that
   DosExecPgm gave back, and the child of this process whose id has those
   low bits is the one waited for (0 waits for any child). */
APIRET16 APIENTRY DosCwait(USHORT fScope, USHORT fWait, PRESULTCODES16 prescResults, PPID16 ppidProcess,
                           PID16 pidWaitProcess);

/* ------------------------------------------------------------------------
 * Drives, directories and searches
 * --------------------------------------------------------------------- */
/* As DosQueryCurrentDisk: the current drive (1 = A) and the drive map. */
APIRET16 APIENTRY DosQCurDisk(PUSHORT pusDisk, PULONG pulLogicalDrives);

#pragma pack(push, 1)
typedef struct FSALLOCATE16 {
    ULONG idFileSystem;
    ULONG cSectorUnit; /* sectors per allocation unit */
    ULONG cUnit;       /* total units */
    ULONG cUnitAvail;  /* available units */
    USHORT cbSector;   /* bytes per sector */
} FSALLOCATE16, *PFSALLOCATE16;

typedef struct FSINFO16 {
    FDATE fdateCreation; /* the volume's creation date */
    FTIME ftimeCreation;
    VOLUMELABEL vol;
} FSINFO16, *PFSINFO16;
#pragma pack(pop)

/* As DosQueryFSInfo: level FSIL_ALLOC fills an FSALLOCATE16, FSIL_VOLSER an
   FSINFO16 (usDrive 0 = the current drive, 1 = A). The volume's creation
   date is when it got its label (the time of the label), or, without a
   label, the time of its root folder. */
APIRET16 APIENTRY DosQFSInfo(USHORT usDrive, USHORT usInfoLevel, PBYTE pbInfo, USHORT cbInfo);

/* As DosCreateDir; peaop must be null (no extended attributes),
   ulReserved 0. */
APIRET16 APIENTRY DosMkDir2(PCSZ pszDirName, PEAOP2 peaop, ULONG ulReserved);

#pragma pack(push, 1)
/* A search result of information level 1. */
typedef struct FILEFINDBUF16 {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    USHORT attrFile;
    UCHAR cchName;
    CHAR achName[256];
} FILEFINDBUF16, *PFILEFINDBUF16;
#pragma pack(pop)

/* As DosFindFirst, with the same attribute matching and errors, for
   information level 1 (FIL_STANDARD) only; ulReserved 0. *phdir
   HDIR_CREATE16 asks for a new handle (handles fit in 16 bits; 1 is the
   system's handle, as HDIR_SYSTEM). DosFindNext and DosFindClose go on
   with such a search: DosFindNext fills FILEFINDBUF16 records for it.
   Several records in one buffer follow each other without padding, each
   offsetof(FILEFINDBUF16, achName) + cchName + 1 bytes long. */
#define HDIR_CREATE16 ((HDIR16)0xFFFFu)
APIRET16 APIENTRY DosFindFirst2(PCSZ pszFileName, PHDIR16 phdir, USHORT usAttribute, PVOID pBuf, USHORT cbBuf,
                                PUSHORT pcSearch, USHORT usInfoLevel, ULONG ulReserved);

/* ------------------------------------------------------------------------
 * Country information
 * --------------------------------------------------------------------- */
typedef struct COUNTRYCODE16 {
    USHORT country;  /* 0: the current country */
    USHORT codepage; /* 0: the current code page */
} COUNTRYCODE16, *PCOUNTRYCODE16;

#pragma pack(push, 1)
typedef struct COUNTRYINFO16 {
    USHORT country;
    USHORT codepage;
    USHORT fsDateFmt;
    CHAR szCurrency[5];
    CHAR szThousandsSeparator[2];
    CHAR szDecimal[2];
    CHAR szDateSeparator[2];
    CHAR szTimeSeparator[2];
    UCHAR fsCurrencyFmt;
    UCHAR cDecimalPlace;
    UCHAR fsTimeFmt;
    USHORT abReserved1[2];
    CHAR szDataSeparator[2];
    USHORT abReserved2[5];
} COUNTRYINFO16, *PCOUNTRYINFO16;
#pragma pack(pop)

/* As DosQueryCtryInfo, in the older record (at most cbBuf bytes). */
APIRET16 APIENTRY DosGetCtryInfo(USHORT cbBuf, PCOUNTRYCODE16 pctryc, PCOUNTRYINFO16 pctryi, PUSHORT pcbCtryInfo);

/* ------------------------------------------------------------------------
 * Heaps of the window system: up to 64 KB inside one segment. An HHEAP is
 * a far pointer to the heap's header, so MAKEFARPTR16(SELECTOROF16(hheap),
 * npb) is the far pointer of an allocation npb of that heap.
 *
 * A heap of cbHeap bytes is a segment of that size whose first
 * HEAP_HEADER16 bytes are the header; allocations are rounded up to
 * multiples of 8 bytes and are 8-byte aligned. So a heap of 40 bytes holds
 * three allocations of up to 8 bytes, or one of 24.
 * --------------------------------------------------------------------- */
#define HEAP_HEADER16 16
typedef ULONG HHEAP;
typedef USHORT NPBYTE; /* an offset into the heap's segment; 0 is none */

/* With every argument 0: a heap of the machine's default heap size in a
   segment of its own. cbHeap, when given, is the heap's size; more than the
   machine's heap limit ([system] heap of machine.ini) fails. Returns 0 on
   failure. selHeapBase, cbGrow, cbMinDed, cbMaxDed and fsOptions are
   accepted and otherwise ignored. */
HHEAP APIENTRY WinCreateHeap(USHORT selHeapBase, USHORT cbHeap, USHORT cbGrow, USHORT cbMinDed, USHORT cbMaxDed,
                             USHORT fsOptions);
/* Frees the heap with everything allocated from it; the handle becomes
   invalid. Returns 0 on success, hheap when it names no heap. */
HHEAP APIENTRY WinDestroyHeap(HHEAP hheap);
/* cb bytes from the heap, zero-filled; 0 when the heap has no room left. */
NPBYTE APIENTRY WinAllocMem(HHEAP hheap, USHORT cb);
/* Gives back an allocation of cb bytes. Returns 0 on success, npMem when
   npMem is not an allocation of that heap, or cb not its size (a size that
   rounds to the same multiple of 8 counts as its size); nothing is freed
   then. */
NPBYTE APIENTRY WinFreeMem(HHEAP hheap, NPBYTE npMem, USHORT cb);

/* ------------------------------------------------------------------------
 * Dynamic links: a module's procedures are reached through its entry table,
 * by ordinal. DosGetProcAddr takes the ordinal where the older system does:
 * a procedure "name" whose selector is 0 carries the ordinal in its offset
 * (ORDINAL16), or the text "#n" (n of one to five decimal digits).
 *
 * The modules are the window system's, so these two calls belong to the
 * window library (zel_window), as the heaps do; the rest of this header is
 * the control library's.
 * --------------------------------------------------------------------- */
#define ORDINAL16(n) ((PCSZ)(uintptr_t)(USHORT)(n))

/* Loads (finds) a system module by name ("ZELSM", in any letter case); an
   unknown module gives ERROR_FILE_NOT_FOUND (2) with its name in
   pszFailName (cut to cbFailName - 1 characters, zero-terminated). */
APIRET16 APIENTRY DosLoadModule(PSZ pszFailName, USHORT cbFailName, PCSZ pszModName, PHMODULE16 phmod);
/* The procedure of the module's entry table at that ordinal;
   ERROR_PROC_NOT_FOUND when the table has no such entry or pszProcName is
   neither an ordinal nor "#n"; ERROR_INVALID_HANDLE for an hmod that
   DosLoadModule did not give. */
#define ERROR_PROC_NOT_FOUND 127
APIRET16 APIENTRY DosGetProcAddr(HMODULE16 hmod, PCSZ pszProcName, PFN* ppfn);

/* The session manager (module ZELSM) and its switch list. */
#define ZELSM_MODULE "ZELSM"
#define ZELSM_ORDINAL_ADDSWITCHENTRY 9

#pragma pack(push, 1)
typedef struct SWCNTRL16 {
    HWND hwnd;
    HWND hwndIcon;
    ULONG hprog;
    USHORT idProcess;
    USHORT idSession;
    UCHAR uchVisibility;
    UCHAR fbJump;
    CHAR szSwtitle[MAXNAMEL + 1];
    BYTE fReserved;
} SWCNTRL16, *PSWCNTRL16;
#pragma pack(pop)

/* ZELSM ordinal 9: adds the program to the switch list, as
   WinAddSwitchEntry does (with bProgType 0, and the title cut to MAXNAMEL
   characters); 0 on failure. */
typedef HSWITCH(APIENTRY* PFNADDSWITCHENTRY16)(PSWCNTRL16 pswctl);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(FARPTR16) == 4, "a far pointer is 32 bits");
static_assert(sizeof(RAMSEM) == 4, "a RAM semaphore is a 32-bit cell");
static_assert(sizeof(RESULTCODES16) == 4, "RESULTCODES16 is 4 bytes");
static_assert(sizeof(FSALLOCATE16) == 18, "FSALLOCATE16 is 18 bytes");
static_assert(sizeof(FSINFO16) == 17, "FSINFO16 is 17 bytes");
static_assert(sizeof(FILEFINDBUF16) == 279, "FILEFINDBUF16 is 279 bytes");
static_assert(sizeof(COUNTRYCODE16) == 4, "COUNTRYCODE16 is 4 bytes");
static_assert(sizeof(COUNTRYINFO16) == 38, "COUNTRYINFO16 is 38 bytes");
static_assert(sizeof(SWCNTRL16) == 80, "SWCNTRL16 is 80 bytes");
#endif

#endif
