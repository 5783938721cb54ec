#include "shell/help.h"

#include "shell/install_state.h"

// There is no help instance yet (helpInstance is never set), so there is
// nothing to destroy; the help manager's destroy call joins here with help
// initialisation.
void EndHelp(void) {
    installState.helpInstance = 0;
}
