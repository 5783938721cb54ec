// The control program: files and directories, drives, processes and pipes,
// threads and semaphores, the exit list, system information, country
// information and the system message file.
//
// Every call returns an APIRET: 0 (NO_ERROR) on success, otherwise one of the
// system error numbers below.
//
// Paths are ZEL paths: "D:\DIR\FILE.EXT" (a forward slash is accepted as a
// separator too). Letter case is never significant in a lookup; a new file or
// directory keeps the case it was given. A path without a drive letter names
// the current disk (DosQueryCurrentDisk), one without a leading "\" starts
// at its drive's current directory (DosSetCurrentDir). ".." never climbs
// above a drive's root.
//
// Sharing modes (OPEN_SHARE_*) are accepted and recorded but not enforced
// between processes: the machine has one user at a time.
#ifndef ZEL_DOS_H
#define ZEL_DOS_H

#include <zel/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Error numbers
 * --------------------------------------------------------------------- */
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1        /* the call or its level is not supported */
#define ERROR_FILE_NOT_FOUND 2          /* no file of that name */
#define ERROR_PATH_NOT_FOUND 3          /* a directory of the path does not exist */
#define ERROR_TOO_MANY_OPEN_FILES 4     /* the handle table is full */
#define ERROR_ACCESS_DENIED 5           /* read-only, a directory, or already exists */
#define ERROR_INVALID_HANDLE 6          /* not an open handle of this process */
#define ERROR_NOT_ENOUGH_MEMORY 8       /* out of memory */
#define ERROR_INVALID_ACCESS 12         /* the open mode is not valid */
#define ERROR_INVALID_DRIVE 15          /* no such drive on this machine */
#define ERROR_CURRENT_DIRECTORY 16      /* the directory is in use */
#define ERROR_NOT_SAME_DEVICE 17        /* the two paths are on different drives */
#define ERROR_NO_MORE_FILES 18          /* a search found nothing (more) */
#define ERROR_WRITE_PROTECT 19          /* the medium is write protected */
#define ERROR_NOT_READY 21              /* the drive is not ready (no diskette) */
#define ERROR_CRC 23                    /* a data error (checksum) */
#define ERROR_SEEK 25                   /* a seek error */
#define ERROR_NOT_DOS_DISK 26           /* the medium is not a ZEL volume */
#define ERROR_WRITE_FAULT 29            /* a write error */
#define ERROR_READ_FAULT 30             /* a read error */
#define ERROR_GEN_FAILURE 31            /* the device failed */
#define ERROR_SHARING_VIOLATION 32      /* the file is in use */
#define ERROR_HANDLE_EOF 38             /* end of file reached */
#define ERROR_NOT_SUPPORTED 50          /* the request is not supported */
#define ERROR_FILE_EXISTS 80            /* the file exists */
#define ERROR_CANNOT_MAKE 82            /* the file or directory cannot be made */
#define ERROR_INVALID_PARAMETER 87      /* an argument is not valid */
#define ERROR_INTERRUPT 95              /* the call was interrupted */
#define ERROR_DEVICE_IN_USE 99          /* the device is in use */
#define ERROR_DRIVE_LOCKED 108          /* the drive is locked */
#define ERROR_BROKEN_PIPE 109           /* the other end of the pipe is closed */
#define ERROR_OPEN_FAILED 110           /* the open action could not be taken */
#define ERROR_BUFFER_OVERFLOW 111       /* the buffer is too small */
#define ERROR_DISK_FULL 112             /* not enough space on the drive */
#define ERROR_NO_MORE_SEARCH_HANDLES 113 /* the search handle table is full */
#define ERROR_INVALID_CATEGORY 117      /* no such IOCtl category */
#define ERROR_SEM_TIMEOUT 121           /* a semaphore wait timed out */
#define ERROR_INSUFFICIENT_BUFFER 122   /* the buffer is too small */
#define ERROR_INVALID_NAME 123          /* the file name is not valid */
#define ERROR_INVALID_LEVEL 124         /* the information level is not valid */
#define ERROR_WAIT_NO_CHILDREN 128      /* there is no child to wait for */
#define ERROR_CHILD_NOT_COMPLETE 129    /* the child has not ended (no wait) */
#define ERROR_NEGATIVE_SEEK 131         /* a seek before the start of the file */
#define ERROR_SEEK_ON_DEVICE 132        /* the handle is not a file */
#define ERROR_DIR_NOT_EMPTY 145         /* the directory is not empty */
#define ERROR_BAD_PATHNAME 161          /* the path is malformed */
#define ERROR_INVALID_EXE_SIGNATURE 191 /* the file is not a program */
#define ERROR_BAD_EXE_FORMAT 193        /* the program file cannot be run */
#define ERROR_PROC_NOT_FOUND 127        /* a module lacks the entry point asked for */
#define ERROR_INIT_ROUTINE_FAILED 295   /* a module's initialisation answered failure */
#define ERROR_ITERATED_DATA_EXCEEDS_64k 194 /* the data is 64 KB or more */
#define ERROR_FILENAME_EXCED_RANGE 206  /* a name or path is too long */
#define ERROR_PIPE_NOT_CONNECTED 233    /* no process is on the other end */
#define ERROR_TOO_MANY_SEMAPHORES 100   /* no more semaphores */
#define ERROR_ALREADY_POSTED 299        /* the event semaphore was already posted */
#define ERROR_ALREADY_RESET 300         /* the event semaphore was already reset */
#define ERROR_INVALID_PROCID 303        /* not a process this process started */
#define ERROR_INVALID_THREADID 309      /* no such thread */
#define ERROR_THREAD_NOT_TERMINATED 294 /* the thread is still running */
#define ERROR_MR_MID_NOT_FOUND 317      /* no such message in the message file */
#define ERROR_MR_UN_ACC_MSGF 318        /* the message file cannot be read */
#define ERROR_MR_INV_IVCOUNT 320        /* too many insertion texts */
#define ERROR_INVALID_EXITROUTINE_RING 196 /* not valid during exit processing */
#define ERROR_TIMEOUT 640               /* a wait timed out */

/* ------------------------------------------------------------------------
 * Files
 * --------------------------------------------------------------------- */

/* File attributes (DosOpen, DosFindFirst, FILESTATUS3.attrFile). */
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020

/* DosOpen open flags: what to do when the file exists / does not exist. */
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010

/* DosOpen open mode. */
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_NO_LOCALITY 0x0000
#define OPEN_FLAGS_SEQUENTIAL 0x0100
#define OPEN_FLAGS_RANDOM 0x0200
#define OPEN_FLAGS_NO_CACHE 0x1000
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000
/* Open the drive itself ("A:") as a device; only DosDevIOCtl and DosClose
   apply to such a handle. An empty diskette drive answers ERROR_NOT_READY. */
#define OPEN_FLAGS_DASD 0x8000

/* Action taken by DosOpen. */
#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002
#define FILE_TRUNCATED 0x0003

/* DosSetFilePtr methods. */
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

/* Information levels. */
#define FIL_STANDARD 1
#define FIL_QUERYEASIZE 2

/* DosCopy options. */
#define DCPY_EXISTING 0x0001 /* replace an existing target */
#define DCPY_APPEND 0x0002   /* append to an existing target */
#define DCPY_FAILEAS 0x0004

/* DosFindFirst search handles. */
#define HDIR_SYSTEM ((HDIR)1)
#define HDIR_CREATE ((HDIR)0xFFFFFFFFu)

/* The standard handles of every process. They are the process's own table:
   DosDupHandle onto them changes what a child started afterwards inherits,
   not what the host terminal shows. */
#define HF_STDIN 0
#define HF_STDOUT 1
#define HF_STDERR 2

typedef struct FDATE {
    USHORT packed; /* day (bits 0-4), month (5-8), year - 1980 (9-15) */
} FDATE;
typedef struct FTIME {
    USHORT packed; /* twosecs (bits 0-4), minutes (5-10), hours (11-15) */
} FTIME;

typedef struct FILESTATUS3 {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;      /* size in bytes */
    ULONG cbFileAlloc; /* allocated size */
    ULONG attrFile;    /* FILE_* attributes */
} FILESTATUS3, *PFILESTATUS3;

typedef struct FILEFINDBUF3 {
    ULONG oNextEntryOffset; /* 0: the last entry of the buffer */
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    UCHAR cchName;
    CHAR achName[256];
} FILEFINDBUF3, *PFILEFINDBUF3;

typedef struct EAOP2 EAOP2, *PEAOP2; /* extended attributes: not supported */

/* ------------------------------------------------------------------------
 * Shared memory: committed, writable blocks below 4 GB (a pointer to one
 * fits in a ULONG, as the clipboard passes it). pszName must be null: named
 * shared memory is not offered. */
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_COMMIT 0x0010
#define OBJ_GETTABLE 0x0100
#define OBJ_GIVEABLE 0x0200
APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
APIRET APIENTRY DosFreeMem(PVOID pb);

APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile,
                        ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET APIENTRY DosClose(HFILE hFile);
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
/* A write that does not fit on the drive writes nothing and fails with
   ERROR_DISK_FULL. */
APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET APIENTRY DosSetFileSize(HFILE hFile, ULONG cbSize);
APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);
APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);
/* Copies a file (or a directory tree). Without DCPY_EXISTING an existing
   target fails with ERROR_ACCESS_DENIED. The copy keeps the host file's run
   bit, so a program file stays runnable. */
APIRET APIENTRY DosCopy(PCSZ pszSource, PCSZ pszTarget, ULONG option);
APIRET APIENTRY DosDelete(PCSZ pszFile);
/* ZEL's own calls: a file that takes its name only once it is whole.
   ZelOpenNameless opens, for writing, a new file that has no name yet and
   is to be named pszFileName; the path is resolved, checked and its room
   counted as DosOpen does for a file it creates (its folder must exist; a
   name that is taken, by a file or a directory, does not fail here). DosWrite, DosSetFileSize,
   DosSetFilePtr and DosQueryFileInfo work on the handle as on any file.
   ZelNameFile gives it that name: ERROR_ACCESS_DENIED when a file or
   directory of that name exists by then, in any letter case (the file stays
   nameless); the handle stays open. A handle closed before it is named
   leaves nothing behind, and neither does a process that ends or is killed
   meanwhile (unless the host's file system cannot make nameless files:
   then a hidden file ".zel-copy.*" beside the target may remain). Such a
   handle cannot be duplicated until it is named. */
APIRET APIENTRY ZelOpenNameless(PCSZ pszFileName, PHFILE phf);
APIRET APIENTRY ZelNameFile(HFILE hFile);
/* ZEL's own call: the same for a file whose bytes are all at hand, in one
   call (one lookup of the name): creates pszFileName holding the cbData
   bytes at pData, named only once they are all written. ERROR_ACCESS_DENIED
   when a file or directory of that name exists, in any letter case;
   ERROR_DISK_FULL when they do not fit, and then nothing is left. */
APIRET APIENTRY ZelWriteNewFile(PCSZ pszFileName, const void* pData, ULONG cbData);
/* ZEL's own call: DosCopy of the file open on hfSource (a file handle with
   read access; the whole file, whatever its position, which stays as it
   was) onto pszTarget, for a program that has opened the file already and
   would otherwise have it looked up and opened once more. The options are
   DosCopy's, DCPY_APPEND aside (ERROR_INVALID_PARAMETER). */
APIRET APIENTRY ZelCopyFromHandle(HFILE hfSource, PCSZ pszTarget, ULONG option);
/* Renames or moves a file or a directory (with all it holds) within one
   drive: ERROR_NOT_SAME_DEVICE across drives, ERROR_ACCESS_DENIED when the
   new name exists (unless it is the old one spelt in another case, which
   changes the spelling) or when a directory would move into itself. No
   wildcards. */
APIRET APIENTRY DosMove(PCSZ pszOld, PCSZ pszNew);
/* An existing directory (or file) of that name fails with ERROR_ACCESS_DENIED. */
APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2);
APIRET APIENTRY DosDeleteDir(PCSZ pszDir);
/* Attribute matching: FILE_NORMAL finds files only; FILE_DIRECTORY finds
   directories and files alike. A directory other than a root lists "." and
   ".." first. A pattern inside a path that does not name a directory fails
   with ERROR_PATH_NOT_FOUND; a pattern that matches nothing with
   ERROR_NO_MORE_FILES. */
APIRET APIENTRY DosFindFirst(PCSZ pszPattern, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf,
                             ULONG cbBuf, PULONG pcFileNames, ULONG ulInfoLevel);
APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames);
APIRET APIENTRY DosFindClose(HDIR hDir);

/* ------------------------------------------------------------------------
 * Drives
 * --------------------------------------------------------------------- */

/* DosQueryFSInfo levels. */
#define FSIL_ALLOC 1
#define FSIL_VOLSER 2

typedef struct FSALLOCATE {
    ULONG idFileSystem;
    ULONG cSectorUnit; /* sectors per allocation unit */
    ULONG cUnit;       /* total units */
    ULONG cUnitAvail;  /* available units */
    USHORT cbSector;   /* bytes per sector */
} FSALLOCATE, *PFSALLOCATE;

#pragma pack(push, 1)
typedef struct VOLUMELABEL {
    BYTE cch;            /* length of the label */
    CHAR szVolLabel[12]; /* the label, zero-terminated */
} VOLUMELABEL;

typedef struct FSINFO {
    ULONG ulVSN; /* volume serial number */
    VOLUMELABEL vol;
} FSINFO, *PFSINFO;
#pragma pack(pop)

/* DosError flags. With hard errors enabled (the default), a call that meets
   a drive that is not ready also reports the hard error to the user; either
   way the call fails with its error number. */
#define FERR_DISABLEHARDERR 0x0000
#define FERR_ENABLEHARDERR 0x0001
#define FERR_ENABLEEXCEPTION 0x0000
#define FERR_DISABLEEXCEPTION 0x0002

/* IOCtl categories and functions. */
#define IOCTL_DISK 8
#define DSK_GETDEVICEPARAMS 0x63

#pragma pack(push, 1)
typedef struct BIOSPARAMETERBLOCK {
    USHORT usBytesPerSector;
    BYTE bSectorsPerCluster;
    USHORT usReservedSectors;
    BYTE cFATs;
    USHORT cRootEntries;
    USHORT cSectors;
    BYTE bMedia;
    USHORT usSectorsPerFAT;
    USHORT usSectorsPerTrack; /* 15 on a 1.2 MB drive, 18 on a 1.44 MB drive */
    USHORT cHeads;
    ULONG cHiddenSectors;
    ULONG cLargeSectors;
    BYTE abReserved[6];
    USHORT cCylinders;
    BYTE bDeviceType; /* DEVTYPE_* */
    USHORT fsDeviceAttr;
} BIOSPARAMETERBLOCK, *PBIOSPARAMETERBLOCK;
#pragma pack(pop)

#define DEVTYPE_48TPI 0
#define DEVTYPE_96TPI 1  /* 5.25-inch 1.2 MB */
#define DEVTYPE_35 2     /* 3.5-inch 720 KB */
#define DEVTYPE_FIXED 5
#define DEVTYPE_35_144 7 /* 3.5-inch 1.44 MB */
#define DEVATTR_NOTREMOVABLE 0x0001

APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
/* The current disk (1 = A) and the current directory of a drive (0: the
   current disk), which paths without a drive or without a leading "\"
   start from. A process begins in its parent's; the first program of a
   run begins at the boot drive's root. DosQueryCurrentDir gives the
   directory without the drive and the leading "\" ("" for the root);
   a buffer that is too small gets ERROR_BUFFER_OVERFLOW and *pcbBuf the
   size it needs. */
APIRET APIENTRY DosSetDefaultDisk(ULONG disknum);
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir);
APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);
APIRET APIENTRY DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf);
/* Category IOCTL_DISK, function DSK_GETDEVICEPARAMS: parameter byte 0 = 0 asks
   for the drive's recommended parameters, 1 for those of the medium in it. */
APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                            ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData,
                            ULONG cbDataLenMax, PULONG pcbDataLen);
APIRET APIENTRY DosError(ULONG error);

/* ------------------------------------------------------------------------
 * Processes and pipes
 * --------------------------------------------------------------------- */
#define EXEC_SYNC 0
#define EXEC_ASYNC 1
#define EXEC_ASYNCRESULT 2

/* Termination codes (RESULTCODES.codeTerminate, exit list argument). */
#define TC_EXIT 0
#define TC_HARDERROR 1
#define TC_TRAP 2
#define TC_KILLPROCESS 3
#define TC_EXCEPTION 4

#define DCWA_PROCESS 0
#define DCWA_PROCESSTREE 1
#define DCWW_WAIT 0
#define DCWW_NOWAIT 1

#define DKP_PROCESSTREE 0
#define DKP_PROCESS 1

#define EXIT_THREAD 0
#define EXIT_PROCESS 1

#define EXLST_ADD 1
#define EXLST_REMOVE 2
#define EXLST_EXIT 3

typedef struct RESULTCODES {
    ULONG codeTerminate; /* TC_*; for EXEC_ASYNC the child's process id */
    ULONG codeResult;    /* the child's exit code */
} RESULTCODES, *PRESULTCODES;

typedef void(APIENTRY* PFNEXITLIST)(ULONG ulTermCode);

/* Starts the program file at the ZEL path pName. pArg is the argument
   block: the program name string (the child's argument 0), a zero, the
   argument string, two zeros; the argument string is split at blanks into
   the child's further arguments. No shell is involved. The child inherits
   the machine, the environment (pEnv is ignored when null) and the standard
   handles 0, 1 and 2; no other handle is inherited. On failure the program
   name is copied into pObjname. */
APIRET APIENTRY DosExecPgm(PCHAR pObjname, LONG cbObjname, ULONG execFlag, PCSZ pArg, PCSZ pEnv,
                           PRESULTCODES pRes, PCSZ pName);
APIRET APIENTRY DosWaitChild(ULONG action, ULONG option, PRESULTCODES pres, PPID ppid, PID pid);
/* Only processes that this process started can be killed. */
APIRET APIENTRY DosKillProcess(ULONG action, PID pid);
APIRET APIENTRY DosCreatePipe(PHFILE phfRead, PHFILE phfWrite, ULONG cb);
/* *phfNew == 0xFFFFFFFF: a new handle; otherwise that handle is closed (if
   open) and becomes a duplicate of hFile. */
APIRET APIENTRY DosDupHandle(HFILE hFile, PHFILE phfNew);
/* Ends the thread or the whole process. Ending the process runs the exit
   list (on the calling thread), whatever thread calls it. */
void APIENTRY DosExit(ULONG action, ULONG result);
/* EXLST_ADD (order in bits 8-15, lower first), EXLST_REMOVE, and EXLST_EXIT,
   with which a routine of the list ends (it does not return). */
APIRET APIENTRY DosExitList(ULONG ordercode, PFNEXITLIST pfn);

/* ------------------------------------------------------------------------
 * Threads and semaphores
 * --------------------------------------------------------------------- */
typedef void(APIENTRY* PFNTHREAD)(ULONG);

#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 0
#define STACK_COMMITTED 2

/* The stack size is a lower bound: the platform's own calls need more than
   the small stacks programs ask for, so every thread gets at least 1 MB. */
APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack);
/* The run-time library's thread start: returns the thread id, or -1. */
int _beginthread(void (*start)(void*), void* stack, unsigned stackSize, void* arg);
/* Suspension is cooperative: a suspended thread stops at its next platform
   call (or inside the one it is blocked in, once that returns) and goes on
   when resumed. The main thread is thread 1. */
APIRET APIENTRY DosSuspendThread(TID tid);
APIRET APIENTRY DosResumeThread(TID tid);
/* Waits until thread *ptid has ended (DCWW_WAIT), or tells whether it has
   (DCWW_NOWAIT: ERROR_THREAD_NOT_TERMINATED while it runs). A thread id of
   0 (any thread) is not supported; the caller's own id, an id of no thread
   (one that has ended, too) give ERROR_INVALID_THREADID. */
APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option);
APIRET APIENTRY DosSleep(ULONG msec);

#define DC_SEM_SHARED 0x01
#define SEM_INDEFINITE_WAIT ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0

/* Event semaphores live in the process that created them (DC_SEM_SHARED is
   accepted; the semaphore is not reachable from other processes). */
APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL32 fState);
APIRET APIENTRY DosCloseEventSem(HEV hev);
APIRET APIENTRY DosPostEventSem(HEV hev);
APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt);
APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout);
APIRET APIENTRY DosQueryEventSem(HEV hev, PULONG pulPostCt);

/* ------------------------------------------------------------------------
 * System information
 * --------------------------------------------------------------------- */
typedef struct GINFOSEG {
    ULONG time;
    ULONG msecs;
    UCHAR hour;
    UCHAR minutes;
    UCHAR seconds;
    UCHAR hundredths;
    USHORT timezone;
    USHORT cusecTimerInterval;
    UCHAR day;
    UCHAR month;
    USHORT year;
    UCHAR weekday;
    UCHAR uchMajorVersion; /* 10 on the older system, 20 on the newer */
    UCHAR uchMinorVersion;
    UCHAR chRevisionLetter;
    UCHAR sgCurrent;
    UCHAR sgMax;
    UCHAR cHugeShift;
    UCHAR fProtectModeOnly;
    USHORT pidForeground;
    UCHAR fDynamicSched;
    UCHAR csecMaxWait;
    USHORT cmsecMinSlice;
    USHORT cmsecMaxSlice;
    USHORT bootdrive; /* 1 = A */
    UCHAR amecRAS[32];
    UCHAR csgWindowableVioMax;
    UCHAR csgPMMax;
} GINFOSEG, *PGINFOSEG;

typedef struct LINFOSEG {
    USHORT pidCurrent;
    USHORT pidParent;
    USHORT prtyCurrent;
    USHORT tidCurrent;
    USHORT sgCurrent;
    UCHAR rfProcStatus;
    UCHAR dummy1;
    USHORT fForeground;
    UCHAR typeProcess;
    UCHAR dummy2;
    SEL selEnvironment;
    USHORT offCmdLine;
    USHORT cbDataSegment;
    USHORT cbStack;
    USHORT cbHeap;
    USHORT hmod;
    SEL selDS;
} LINFOSEG, *PLINFOSEG;

/* Gives the selectors of the global and the local information segment;
   MAKEPGINFOSEG and MAKEPLINFOSEG turn them into pointers. */
APIRET APIENTRY DosGetInfoSeg(PSEL pselGlobal, PSEL pselLocal);
PVOID APIENTRY ZelSelectorToPointer(SEL sel);
#define MAKEPGINFOSEG(sel) ((PGINFOSEG)ZelSelectorToPointer(sel))
#define MAKEPLINFOSEG(sel) ((PLINFOSEG)ZelSelectorToPointer(sel))

/* ------------------------------------------------------------------------
 * Country information
 * --------------------------------------------------------------------- */
typedef struct COUNTRYCODE {
    ULONG country;  /* 0: the current country */
    ULONG codepage; /* 0: the current code page */
} COUNTRYCODE, *PCOUNTRYCODE;

typedef struct COUNTRYINFO {
    ULONG country;
    ULONG codepage;
    ULONG fsDateFmt;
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
} COUNTRYINFO, *PCOUNTRYINFO;

APIRET APIENTRY DosQueryCtryInfo(ULONG cb, PCOUNTRYCODE pcc, PCOUNTRYINFO pci, PULONG pcbActual);

/* ------------------------------------------------------------------------
 * System messages
 * --------------------------------------------------------------------- */
/* Reads message msgnumber from the message file pszFile (a bare name is
   looked for in \ZEL\SYSTEM\ of the boot drive), replaces %1 ... %9 with the
   cTable insertion texts, and copies it into pBuf (at most cbBuf bytes, not
   zero-terminated); *pcbMsg is the length copied. A message the file does not
   hold, or a file that cannot be read, gives ERROR_MR_MID_NOT_FOUND or
   ERROR_MR_UN_ACC_MSGF with that message's own text in the buffer. */
APIRET APIENTRY DosGetMessage(PCHAR* pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf,
                              ULONG msgnumber, PCSZ pszFile, PULONG pcbMsg);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(FSALLOCATE) == 20, "FSALLOCATE is 20 bytes");
static_assert(sizeof(FSINFO) == 17, "FSINFO is 17 bytes");
static_assert(sizeof(BIOSPARAMETERBLOCK) == 36, "BIOSPARAMETERBLOCK is 36 bytes");
static_assert(sizeof(COUNTRYINFO) == 44, "COUNTRYINFO is 44 bytes");
static_assert(sizeof(RESULTCODES) == 8, "RESULTCODES is 8 bytes");
static_assert(sizeof(FILESTATUS3) == 24, "FILESTATUS3 is 24 bytes");
#endif

#endif
