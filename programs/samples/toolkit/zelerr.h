/* ZELERR.H as the toolkit's ZEL.H includes it, for a build on this platform: the
   part of the programming interface it stands for. */
#ifndef ZELERR_INCLUDED
#define ZELERR_INCLUDED
#include <zel/dos.h>
#endif
