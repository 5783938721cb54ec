/* ZELMENU.H as the toolkit's ZEL.H includes it, for a build on this platform: the
   part of the programming interface it stands for. */
#ifndef ZELMENU_INCLUDED
#define ZELMENU_INCLUDED
#include <zel/win.h>
#endif
