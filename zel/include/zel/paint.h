// What a program paints into its own windows: colours, text, lines, and the
// timers that make a window repaint by itself.
//
// A window's drawing is kept as the list of what its last paint drew
// (WinBeginPaint starts a new list): the screen replays it over the
// window's background (its WinFillRect colour) whenever it paints the
// window, so a program repaints only when what it shows changes. Drawing
// through a presentation space from WinGetPS adds to the current list.
// Coordinates are the window's own: origin bottom left.
#ifndef ZEL_PAINT_H
#define ZEL_PAINT_H

#include <zel/types.h>
#include <zel/win.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Colours of the default palette. Every negative value names a colour of
   the system (these, the SYSCLR_* of win.h and gpi.h); a value of 0 or more
   is an RGB colour 0xRRGGBB. */
#define CLR_BLACK (-1)
#define CLR_WHITE (-2)
#define CLR_BLUE (-40)
#define CLR_RED (-41)
#define CLR_PINK (-42)
#define CLR_GREEN (-43)
#define CLR_CYAN (-44)
#define CLR_YELLOW (-45)
#define CLR_DARKGRAY (-46)
#define CLR_DARKBLUE (-47)
#define CLR_DARKRED (-48)
#define CLR_DARKPINK (-49)
#define CLR_DARKGREEN (-50)
#define CLR_DARKCYAN (-51)
#define CLR_BROWN (-52)
#define CLR_PALEGRAY (-53)

/* WinDrawText: also fill prcl with clrBackground first. */
#define DT_ERASERECT 0x8000

/* Draws one line of text (cchText characters, -1: up to the zero) in prcl,
   placed by DT_LEFT/DT_CENTER/DT_RIGHT and DT_TOP/DT_VCENTER/DT_BOTTOM.
   Returns the number of characters drawn, 0 when hps is not a presentation
   space. */
LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrForeground,
                          LONG clrBackground, ULONG flCmd);

/* The anchor block of the thread that created the window; 0 for no window. */
HAB APIENTRY WinQueryAnchorBlock(HWND hwnd);

/* WM_TIMER (mp1: the timer's id) is posted to hwnd every dtTimeout
   milliseconds (at least 10) until WinStopTimer or the window's end.
   Starting a running timer again changes its period. Returns idTimer, 0
   when hwnd is not a window or idTimer is 0. */
#define WM_TIMER 0x0024
ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

/* The presentation space's pen: its colour, its current position, and a
   line from there to a point (which becomes the current position). */
BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
BOOL APIENTRY GpiMove(HPS hps, const POINTL* pptl);
LONG APIENTRY GpiLine(HPS hps, const POINTL* pptl);

/* A box between the current position and the corner pptlCorner, filled
   (DRO_FILL), outlined (DRO_OUTLINE) or both, in the pen's colour; the
   rounding is not drawn. Returns 1, or 0 when hps is not a presentation
   space. */
#define DRO_FILL 1
#define DRO_OUTLINE 2
#define DRO_OUTLINEFILL 3
LONG APIENTRY GpiBox(HPS hps, LONG lControl, const POINTL* pptlCorner, LONG lHRound, LONG lVRound);

/* Draws a picture of cx * cy pixels (0xAARRGGBB, rows from the top, as an
   icon resource holds them; alpha 0 leaves the background) scaled to fill
   the rectangle prcl. FALSE when hps is not a presentation space, the
   rectangle is empty or the size is not 1 to 256 on each side. */
BOOL APIENTRY GpiDrawPixels(HPS hps, const RECTL* prcl, LONG cx, LONG cy, const ULONG* pargb);

#ifdef __cplusplus
}
#endif

#endif
