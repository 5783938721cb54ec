// An invisible window on the test's own thread that takes the configuration
// phase's error reports (UM_REPORTERROR) in place of the transfer status
// dialog: it records each report and answers it as the user would in the
// error report dialog (Yes: retryAnswer 1; No: retryAnswer 0 and
// installCancelled 1). The editor runs on the same thread, so its
// WinSendMsg is delivered at once.
#ifndef TESTS_INSTALLER_SUPPORT_REPORT_SINK_H
#define TESTS_INSTALLER_SUPPORT_REPORT_SINK_H

#include <zel/zel.h>

#include <functional>
#include <string>
#include <vector>

namespace installer_test {

struct Report {
    std::string text;
    int group;
    int error;
};

// Takes one error report (the parameters of UM_REPORTERROR): records it in
// `reports` and answers it as the user would, Yes when `answer` says so and
// No otherwise (retryAnswer, installCancelled). Either may be null.
void TakeReport(std::vector<Report>* reports, const std::function<bool(const Report&)>* answer, MPARAM mp1,
                MPARAM mp2);

struct ReportSink {
    std::vector<Report> reports;
    // The user's answer: true for Yes. Without one, the answer is No.
    std::function<bool(const Report&)> answer;

    // Creates the window (once per process) and makes it installState's
    // statusDialog; registers the program's resources (its string table).
    void Attach();
    ~ReportSink();
};

}  // namespace installer_test

#endif
