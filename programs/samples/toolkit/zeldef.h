/* ZELDEF.H as the toolkit's ZEL.H includes it, for a build on this platform: the
   part of the programming interface it stands for. */
#ifndef ZELDEF_INCLUDED
#define ZELDEF_INCLUDED
#include <zel/types.h>
#endif
