/*
 * Routes UM_REPORTERROR from a hidden window to whichever ReportSink attached last. The window
 * procedure has no object of its own, so it finds the sink through `current`, and TakeReport
 * stores the report and writes the answer into installState. Attach belongs after any reset of
 * installState, because it sets the anchor block and dialog handle there.
 */
#include "report_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "resources/resources.h"
#include "shell/install_state.h"

namespace installer_test {
namespace {

ReportSink* current = nullptr;
HAB hab = NULLHANDLE;
HWND window = NULLHANDLE;

MRESULT EXPENTRY ReportSinkProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != UM_REPORTERROR) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    TakeReport(current ? &current->reports : nullptr, current ? &current->answer : nullptr, mp1, mp2);
    return 0;
}

}  // namespace

void TakeReport(std::vector<Report>* reports, const std::function<bool(const Report&)>* answer, MPARAM mp1,
                MPARAM mp2) {
    Report r{static_cast<const char*>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)};
    bool yes = false;
    if (reports) reports->push_back(r);
    if (answer && *answer) yes = (*answer)(r);
    installState.retryAnswer = yes ? 1 : 0;
    // A Yes leaves installCancelled as it was, so it does not undo an earlier No.
    if (!yes) installState.installCancelled = 1;
}

void ReportSink::Attach() {
    // The window outlives the sink that created it; later sinks reuse it and only redirect
    // `current`.
    if (!window) {
        hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        RegisterProgramResources();
        WinRegisterClass(hab, "InstallerTestReportSink", ReportSinkProc, 0, 0);
        window = WinCreateWindow(HWND_DESKTOP, "InstallerTestReportSink", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                 NULLHANDLE, 1, nullptr, nullptr);
    }
    // Without the window a failing row would be retried for ever.
    if (!window) {
        ADD_FAILURE() << "the report window could not be created";
        std::abort();
    }
    current = this;
    installState.anchorBlock = hab;
    installState.statusDialog = window;
}

ReportSink::~ReportSink() {
    // A sink attached later stays current when an older one goes away.
    if (current == this) current = nullptr;
}

}  // namespace installer_test
