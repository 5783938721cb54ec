// Everything a ZEL program may use.
#ifndef ZEL_ZEL_H
#define ZEL_ZEL_H
#include <zel/types.h>
#include <zel/dos.h>
#include <zel/runtime.h>
#include <zel/win.h>
#include <zel/gpi.h>
#include <zel/paint.h>
#include <zel/desktop.h>
#include <zel/help.h>
#endif
