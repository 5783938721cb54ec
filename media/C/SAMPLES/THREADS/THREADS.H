/* THREADS.H - identifiers of the THREADS sample */
#define ID_THREADS   1
#define UM_RESULT    (WM_USER + 1)
#define PRIME_LIMIT  200000UL
#define STACK_SIZE   16384
