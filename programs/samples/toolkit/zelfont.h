/* ZELFONT.H as the toolkit's ZEL.H includes it, for a build on this platform: the
   part of the programming interface it stands for. */
#ifndef ZELFONT_INCLUDED
#define ZELFONT_INCLUDED
#include <zel/gpi.h>
#endif
