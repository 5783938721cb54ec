/* CLOCK.H - identifiers of the CLOCK sample */
#define ID_CLOCK  1
#define ID_TIMER  1
