// The transfer status dialog for the engine's, the dialogs' and the legacy
// passes' tests: dialog 102 from the program's resources, on the test's own
// thread, with a procedure that records the error reports (UM_REPORTERROR)
// and answers them as the user would in the error report dialog (Yes:
// retryAnswer 1; No: retryAnswer 0 and installCancelled 1). The code under
// test runs on the same thread, so its sends and text changes are carried
// out at once.
#ifndef TESTS_INSTALLER_SUPPORT_STATUS_SINK_H
#define TESTS_INSTALLER_SUPPORT_STATUS_SINK_H

#include <zel/zel.h>

#include <functional>
#include <string>
#include <vector>

#include "report_sink.h"

namespace engine_test {

using StatusReport = installer_test::Report;

struct StatusSink {
    std::vector<StatusReport> reports;
    // The user's answer: true for Yes. Without one, the answer is No.
    std::function<bool(const StatusReport&)> answer;

    // Opens the dialog (installState.statusDialog) and sets anchorBlock.
    void Open();
    // The text of line 260, 270 or 280 now.
    std::string Line(ULONG id) const;
    ~StatusSink();

    HWND dialog = 0;
};

}  // namespace engine_test

#endif
