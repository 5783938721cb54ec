/* ZEL.H - the master include file of the ZEL Toolkit.
 *
 * Define the INCL_ symbols for the parts of the programming interface a
 * source file uses before including this file:
 *
 *   INCL_DOS       control program: files, processes, threads, semaphores
 *   INCL_WIN       window system: windows, messages, dialogs, menus
 *   INCL_GPI       graphics: presentation spaces, fonts, drawing
 *   INCL_HELP      help manager
 *   INCL_DESKTOP   desktop shell: objects and classes
 *
 * INCL_BASE selects INCL_DOS; INCL_ALL selects everything.
 */
#ifndef ZEL_INCLUDED
#define ZEL_INCLUDED

#ifdef INCL_ALL
#define INCL_BASE
#define INCL_WIN
#define INCL_GPI
#define INCL_HELP
#define INCL_DESKTOP
#endif
#ifdef INCL_BASE
#define INCL_DOS
#endif
#ifdef INCL_WIN
#define INCL_HELP
#endif

#include <zeldef.h>

#ifdef INCL_DOS
#include <zeldos.h>
#include <zelerr.h>
#endif
#ifdef INCL_WIN
#include <zelwin.h>
#include <zeldlg.h>
#include <zelmenu.h>
#endif
#ifdef INCL_GPI
#include <zelgpi.h>
#include <zelfont.h>
#endif
#ifdef INCL_HELP
#include <zelhelp.h>
#endif
#ifdef INCL_DESKTOP
#include <zeldesk.h>
#endif

#endif /* ZEL_INCLUDED */
