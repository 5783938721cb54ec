/* DESKCLS.C - a desktop object class in a DLL.
 *
 * The class "DKSample" is a program-like object that keeps a counter: each
 * time the object is opened the counter goes up and the object's title
 * shows it. The desktop shell loads DESKCLS.DLL when the class is
 * registered (WinRegisterObjectClass with the DLL's full path) and calls
 * the entry points below.
 */
#define INCL_WIN
#define INCL_DESKTOP
#include <zel.h>
#include <stdio.h>
#include "deskcls.h"

typedef struct {
    ULONG cOpened;
    CHAR  szTitle[64];
} SAMPLEDATA;

BOOL EXPENTRY DKSampleInitData(PDKOBJECT pobj)
{
    SAMPLEDATA *p = (SAMPLEDATA *)DkAllocObjectData(pobj, sizeof(SAMPLEDATA));
    if (!p)
        return FALSE;
    p->cOpened = 0;
    sprintf(p->szTitle, "%s", SAMPLE_TITLE);
    return TRUE;
}

BOOL EXPENTRY DKSampleSetup(PDKOBJECT pobj, PCSZ pszSetup)
{
    SAMPLEDATA *p = (SAMPLEDATA *)DkQueryObjectData(pobj);
    ULONG n;
    if (p && DkScanSetupLong(pszSetup, "COUNT", &n))
        p->cOpened = n;
    return TRUE;
}

BOOL EXPENTRY DKSampleOpen(PDKOBJECT pobj)
{
    SAMPLEDATA *p = (SAMPLEDATA *)DkQueryObjectData(pobj);
    if (!p)
        return FALSE;
    p->cOpened++;
    /* the cast: ULONG is not unsigned long on every system */
    sprintf(p->szTitle, "%s (%lu)", SAMPLE_TITLE, (unsigned long)p->cOpened);
    DkSetObjectTitle(pobj, p->szTitle);
    return TRUE;
}

void EXPENTRY DKSampleFreeData(PDKOBJECT pobj)
{
    DkFreeObjectData(pobj);
}
