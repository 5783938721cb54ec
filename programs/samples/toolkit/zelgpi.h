/* ZELGPI.H as the toolkit's ZEL.H includes it, for a build on this platform: the
   part of the programming interface it stands for. */
#ifndef ZELGPI_INCLUDED
#define ZELGPI_INCLUDED
#include <zel/gpi.h>
#include <zel/paint.h>
#endif
