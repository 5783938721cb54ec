/* ZELWIN.H as the toolkit's ZEL.H includes it, for a build on this platform: the
   part of the programming interface it stands for. */
#ifndef ZELWIN_INCLUDED
#define ZELWIN_INCLUDED
#include <zel/win.h>
#include <zel/paint.h>
#endif
