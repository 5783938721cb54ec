/*
 * Loads the real status dialog for each sink and passes its error reports to
 * installer_test::TakeReport. The anchor block, message queue and resources are set up by the
 * first Open and reused, while the dialog belongs to its sink and is destroyed with it.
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
    installer_test::TakeReport(current ? &current->reports : nullptr, current ? &current->answer : nullptr, mp1, mp2);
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
    // Set only once the dialog exists, so a failed load leaves the previous sink current.
    current = this;
    installState.statusDialog = dialog;
}

std::string StatusSink::Line(ULONG id) const {
    char text[512] = "";
    WinQueryDlgItemText(dialog, id, sizeof text, text);
    return text;
}

StatusSink::~StatusSink() {
    // Cleared before the dialog is destroyed, so its procedure no longer points at a sink that is
    // going away.
    if (current == this) current = nullptr;
    if (dialog) WinDestroyWindow(dialog);
}

}  // namespace engine_test
