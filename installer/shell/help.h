// The installer's side of help: the help instance over the help library.
// Help initialisation (the copy of the library and the instance) is not
// built yet: helpInstance stays 0, so every help command does nothing.
#ifndef INSTALLER_SHELL_HELP_H
#define INSTALLER_SHELL_HELP_H

#include <zel/win.h>

// Help manager messages (exact values).
#ifndef HM_DISPLAY_HELP
#define HM_DISPLAY_HELP 0x0222
#endif
#ifndef HM_EXT_HELP
#define HM_EXT_HELP 0x0223
#endif
#ifndef HM_HELP_INDEX
#define HM_HELP_INDEX 0x022A
#endif
#ifndef HM_KEYS_HELP
#define HM_KEYS_HELP 0x022C
#endif
#ifndef HM_ERROR
#define HM_ERROR 0x022E
#endif
#ifndef HM_QUERY_KEYS_HELP
#define HM_QUERY_KEYS_HELP 0x0230
#endif
#ifndef HMERR_NO_MEMORY
#define HMERR_NO_MEMORY 0x2007
#endif

// Ends the help instance, if there is one; helpInstance is 0 afterwards and
// stays 0 for the rest of the process.
void EndHelp(void);

#endif
