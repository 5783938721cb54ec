// Graphics: font metrics of a presentation space (WinGetPS, WinBeginPaint).
// A presentation space uses the system font, read from a font file that the
// host's font configuration finds (DejaVu Sans unless ZEL_FONT names another
// family). All sizes are in pixels of the screen.
#ifndef ZEL_GPI_H
#define ZEL_GPI_H

#include <zel/types.h>
#include <zel/win.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FACESIZE 32

typedef struct FONTMETRICS {
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;         /* the em square */
    LONG lXHeight;          /* height of a lower-case x */
    LONG lMaxAscender;      /* highest point above the baseline */
    LONG lMaxDescender;     /* lowest point below the baseline (positive) */
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;  /* lMaxAscender + lMaxDescender - lEmHeight */
    LONG lExternalLeading;
    LONG lAveCharWidth;     /* average advance of the font's characters */
    LONG lMaxCharInc;       /* widest advance */
    LONG lEmInc;
    LONG lMaxBaselineExt;   /* line height: ascender + descender */
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;      /* dots per inch */
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    SHORT sNominalPointSize; /* in tenths of a point */
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
} FONTMETRICS, *PFONTMETRICS;

#define FM_TYPE_FIXED 0x0001
#define FM_DEFN_OUTLINE 0x0001

/* Further system colours of the screen's look (the window system's own
   SYSCLR_* are in win.h); WinFillRect takes any of them. */
#define SYSCLR_BACKGROUND (-28)         /* the desktop */
#define SYSCLR_INACTIVETITLE (-29)
#define SYSCLR_ACTIVETITLETEXT (-30)
#define SYSCLR_INACTIVETITLETEXT (-31)
#define SYSCLR_BUTTONLIGHT (-32)        /* the lit edges of 3-D parts */
#define SYSCLR_BUTTONDARK (-33)         /* their shaded edges */
#define SYSCLR_BUTTONSHADOW (-34)       /* the outer shaded edge */
#define SYSCLR_MENUHILITEBGND (-35)     /* a selected menu item or entry */
#define SYSCLR_MENUHILITE (-36)         /* its text */
#define SYSCLR_DISABLEDTEXT (-37)
#define SYSCLR_BUTTONDEFAULT (-38)      /* the mark of the default button */
#define SYSCLR_ENTRYFIELD (-39)

/* Copies the first lMetricsLength bytes of the font metrics. */
BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);

#ifdef __cplusplus
}
#endif

#endif
