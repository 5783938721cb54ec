// The input hook of the main thread's queue: every way of quitting ends in
// a WM_QUIT, which this hook turns into the question "Do you really want to
// exit?" (message box 600), in modal loops too.
#ifndef INSTALLER_SHELL_INPUT_HOOK_H
#define INSTALLER_SHELL_INPUT_HOOK_H

#include <zel/win.h>

// TRUE discards the message. On Yes it kills a running transfer utility,
// ends help and ends the process with exit code 0 (the exit routine runs).
extern "C" BOOL EXPENTRY INPUTHOOK(HAB hab, PQMSG message, ULONG options);

#endif
