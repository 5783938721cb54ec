/* ZELDLG.H as the toolkit's ZEL.H includes it, for a build on this platform: the
   part of the programming interface it stands for. */
#ifndef ZELDLG_INCLUDED
#define ZELDLG_INCLUDED
#include <zel/win.h>
#endif
