/* HELLO.H - identifiers of the HELLO sample */
#define ID_HELLO     1
#define HELLO_TITLE  "Hello"
#define HELLO_TEXT   "Hello from the ZEL Toolkit"
