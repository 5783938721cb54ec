/* ZELDESK.H as the toolkit's ZEL.H includes it, for a build on this platform: the
   part of the programming interface it stands for. */
#ifndef ZELDESK_INCLUDED
#define ZELDESK_INCLUDED
#include <zel/desktop.h>
#endif
