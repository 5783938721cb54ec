/*
 * Stands in for the installer's status dialog and answers its error reports without a user. Open
 * loads the real dialog with StatusSinkProc and enters it in installState; each UM_REPORTERROR is
 * then recorded in the sink opened last. The sink's answer function decides between retry and
 * cancel, and without one the answer is no.
 */
#include "status_sink.h"

#include <gtest/gtest.h>

#include "resources/resources.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"

namespace engine_test {
namespace {

StatusSink* current = nullptr;
HAB hab = NULLHANDLE;

MRESULT EXPENTRY StatusSinkProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != UM_REPORTERROR) return WinDefDlgProc(hwnd, msg, mp1, mp2);
    StatusReport r{static_cast<const char*>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)};
    bool yes = false;
    if (current) {
        current->reports.push_back(r);
        if (current->answer) yes = current->answer(r);
    }
    installState.retryAnswer = yes ? 1 : 0;
    // A yes leaves installCancelled as it was; it does not clear an earlier cancel.
    if (!yes) installState.installCancelled = 1;
    return 0;
}

}  // namespace

void StatusSink::Open() {
    if (!hab) {
        hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        RegisterProgramResources();
    }
    installState.anchorBlock = hab;
    dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, StatusSinkProc, NULLHANDLE, DLG_TRANSFILES, nullptr);
    ASSERT_NE(dialog, NULLHANDLE);
    current = this;
    installState.statusDialog = dialog;
}

std::string StatusSink::Line(ULONG id) const {
    char text[512] = "";
    WinQueryDlgItemText(dialog, id, sizeof text, text);
    return text;
}

StatusSink::~StatusSink() {
    // A sink opened later has already taken over current and must keep receiving reports.
    if (current == this) current = nullptr;
    if (dialog) WinDestroyWindow(dialog);
}

}  // namespace engine_test
