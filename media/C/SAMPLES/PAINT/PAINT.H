/* PAINT.H - identifiers of the PAINT sample */
#define ID_PAINT    1
#define MAX_POINTS  4096
