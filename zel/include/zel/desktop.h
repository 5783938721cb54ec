// The desktop shell: object classes, and folders and objects created on the
// desktop by class name, title, setup string and location.
//
// Objects live in the object store on the boot drive (the platform's
// objects/store.h describes its format); they outlast the program that made
// them, and `zel desktop MACHINE` prints them as a tree.
//
// Built-in classes: "DKObject" (the base class, which holds nothing),
// "DKFolder" (a folder: it can receive objects) and "DKProgram" (a program
// object). WinRegisterObjectClass adds classes of its own.
//
// A setup string is a list of entries KEY=VALUE; (a missing final ";" is
// tolerated). "OBJECTID=<NAME>" gives the object an object id, by which it
// can be named as the location of later objects. "<DK_DESKTOP>" is the
// desktop itself. Other keys are kept with the object as they stand. Object
// ids, class names and titles are compared exactly (letter case counts).
#ifndef ZEL_DESKTOP_H
#define ZEL_DESKTOP_H

#include <zel/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef LHANDLE HOBJECT;

// WinCreateObject flags.
#define CO_FAILIFEXISTS 0     // an existing object stays; the call fails
#define CO_REPLACEIFEXISTS 1  // an existing object is replaced

// The object id of the desktop, the root of every object tree.
#define DK_DESKTOP_ID "<DK_DESKTOP>"

// Registers class pszClassName, implemented by the DLL at the full ZEL path
// pszModName. Returns FALSE when the name is empty, names a built-in class,
// or when the module is not a file on the machine. A class that is already
// registered is registered again (its module is updated); TRUE.
BOOL WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName);

// Removes a registered class; objects of that class stay in the store.
// FALSE when the class is not registered.
BOOL WinDeregisterObjectClass(PCSZ pszClassName);

// Creates an object of class pszClassName titled pszTitle in the folder
// named by the object id pszLocation. Returns the object's handle, or
// NULLHANDLE when the class is neither built-in nor registered, the title is
// empty, the setup string is malformed (an entry without "=", an OBJECTID
// that is not of the form <NAME>), the location is not "<DK_DESKTOP>" nor
// the id of a folder, or the store on the boot drive cannot be read or
// written.
//
// An object "exists already" when its object id is that of an object in
// the store, or, for an object without an id, when the location holds an
// object of the same class and title. With CO_REPLACEIFEXISTS such an object
// is replaced in place: it keeps its handle and, for a folder, its contents;
// class, title, setup and location are the new ones. With CO_FAILIFEXISTS
// the call fails and the store is unchanged.
HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                        ULONG ulFlags);

// What a desktop shell reads of the store: one object of a folder. Longer
// texts are cut to fit (and stay zero-terminated).
#define CCHMAXDKCLASS 64
#define CCHMAXDKTITLE 256
#define CCHMAXDKID 64
#define CCHMAXDKSETUP 1024
typedef struct DKOBJECTINFO {
    HOBJECT hobject;
    CHAR szClass[CCHMAXDKCLASS];
    CHAR szTitle[CCHMAXDKTITLE];
    CHAR szObjectId[CCHMAXDKID];  // "" when the object has none
    CHAR szSetup[CCHMAXDKSETUP];
} DKOBJECTINFO, *PDKOBJECTINFO;

// The objects whose location is the folder pszFolder ("<DK_DESKTOP>" or a
// folder's object id), in the order they were created: the first cMax are
// copied into aInfo, *pcTotal is how many there are. FALSE when the store on
// the boot drive cannot be read (a missing store is an empty desktop).
BOOL ZelQueryFolderObjects(PCSZ pszFolder, PDKOBJECTINFO aInfo, ULONG cMax, PULONG pcTotal);

/* ------------------------------------------------------------------------
 * Objects of registered classes
 *
 * A class registered with WinRegisterObjectClass is implemented by its DLL,
 * which exports, for class NAME, the entry points
 *
 *   BOOL NAMEInitData(PDKOBJECT)             the object is loaded: give it its data
 *   BOOL NAMESetup(PDKOBJECT, PCSZ pszSetup) with the object's setup string
 *   BOOL NAMEOpen(PDKOBJECT)                 the user opens the object
 *   void NAMEFreeData(PDKOBJECT)             the object is unloaded
 *
 * of which only Open is required. A shell loads an object once
 * (DkLoadObject: the DLL, then InitData and Setup), opens it as often as the
 * user asks (DkOpenObject) and unloads it when it ends (DkUnloadObject).
 * --------------------------------------------------------------------- */
typedef struct DKOBJECT DKOBJECT, *PDKOBJECT;
typedef BOOL(EXPENTRY* PFNDKINITDATA)(PDKOBJECT pobj);
typedef BOOL(EXPENTRY* PFNDKSETUP)(PDKOBJECT pobj, PCSZ pszSetup);
typedef BOOL(EXPENTRY* PFNDKOPEN)(PDKOBJECT pobj);
typedef void(EXPENTRY* PFNDKFREEDATA)(PDKOBJECT pobj);

/* The calls of a class DLL. */
/* cb bytes of zeroed data of the object's own (replacing any it had); null
   when there is no memory. */
PVOID APIENTRY DkAllocObjectData(PDKOBJECT pobj, ULONG cb);
PVOID APIENTRY DkQueryObjectData(PDKOBJECT pobj);
void APIENTRY DkFreeObjectData(PDKOBJECT pobj);
/* Gives the object a new title in the store. */
BOOL APIENTRY DkSetObjectTitle(PDKOBJECT pobj, PCSZ pszTitle);
/* The number of entry pszKey=N; of a setup string; FALSE when it has none
   (or not a number). */
BOOL APIENTRY DkScanSetupLong(PCSZ pszSetup, PCSZ pszKey, PULONG pulValue);

/* The calls of a shell. DkLoadObject returns NO_ERROR or:
   ERROR_FILE_NOT_FOUND  the store holds no such object, or its class's DLL is not there
   ERROR_INVALID_FUNCTION  the object's class is not a registered one
   ERROR_BAD_EXE_FORMAT  the DLL cannot be loaded
   ERROR_PROC_NOT_FOUND  the DLL lacks the class's Open entry point
   ERROR_INIT_ROUTINE_FAILED  InitData or Setup answered FALSE */
APIRET APIENTRY DkLoadObject(HOBJECT hobject, PDKOBJECT* ppobj);
BOOL APIENTRY DkOpenObject(PDKOBJECT pobj);
void APIENTRY DkUnloadObject(PDKOBJECT pobj);

#ifdef __cplusplus
}
#endif

#endif
