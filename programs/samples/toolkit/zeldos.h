/* ZELDOS.H as the toolkit's ZEL.H includes it, for a build on this platform: the
   part of the programming interface it stands for. */
#ifndef ZELDOS_INCLUDED
#define ZELDOS_INCLUDED
#include <zel/dos.h>
#endif
