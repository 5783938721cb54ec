/* ZELHELP.H as the toolkit's ZEL.H includes it, for a build on this platform: the
   part of the programming interface it stands for. */
#ifndef ZELHELP_INCLUDED
#define ZELHELP_INCLUDED
#include <zel/help.h>
#endif
