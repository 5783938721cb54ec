// Answers the installer's message boxes in a test as a user would: an input
// hook on the test's own queue takes a private "answer now" message inside
// the box's modal loop and presses the next answer of a list on the box
// that is active. The boxes shown are read back from the transcript the
// test machine keeps.
#ifndef TESTS_INSTALLER_SUPPORT_SPACE_ANSWERS_H
#define TESTS_INSTALLER_SUPPORT_SPACE_ANSWERS_H

#include <zel/win.h>

#include <deque>
#include <string>
#include <vector>

#include "shell/install_state.h"
#include "test_machine.h"

namespace install_test {

inline constexpr ULONG UM_ANSWERNOW = WM_USER + 77;

inline std::deque<USHORT>& PendingAnswers() {
    static std::deque<USHORT> answers;
    return answers;
}
inline bool& AnswersArmed() {
    static bool armed = false;
    return armed;
}

// While armed, the hook keeps its message going round: whatever modal loop
// takes it next finds out whether a message box is active and answers it,
// with the next answer of the list or, once they are used up, with the
// box's default (Enter), so that a box the test did not expect shows up in
// the transcript instead of hanging the test.
inline BOOL EXPENTRY AnswerHook(HAB, PQMSG q, ULONG) {
    if (q->msg != UM_ANSWERNOW) return FALSE;
    if (!AnswersArmed()) return TRUE;
    HWND box = WinQueryActiveWindow(HWND_DESKTOP);
    if (box && (WinWindowFromID(box, MBID_YES) || WinWindowFromID(box, MBID_OK))) {
        std::deque<USHORT>& answers = PendingAnswers();
        USHORT id = WinWindowFromID(box, MBID_YES) ? MBID_YES : MBID_OK;
        if (!answers.empty()) {
            id = answers.front();
            answers.pop_front();
        }
        WinPostMsg(box, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    }
    WinPostQueueMsg(installState.mainQueue, UM_ANSWERNOW, MPVOID, MPVOID);
    return TRUE;
}

// Answers the boxes of what the test does next with `answers`, in order.
// Call Drain() afterwards: it disarms the hook and empties the queue.
inline void AnswerBoxesWith(std::vector<USHORT> answers) {
    PendingAnswers().assign(answers.begin(), answers.end());
    AnswersArmed() = true;
    WinPostQueueMsg(installState.mainQueue, UM_ANSWERNOW, MPVOID, MPVOID);
}

inline void Drain() {
    AnswersArmed() = false;
    PendingAnswers().clear();
    QMSG msg;
    while (WinPeekMsg(installState.anchorBlock, &msg, 0, 0, 0, PM_REMOVE)) {
    }
}

// The message boxes of one id the transcript has recorded, as
// "msgbox ID STYLE CAPTION TEXT" without the program name.
inline std::vector<std::string> BoxesShown(const zel::test::TestMachine& machine, int id) {
    std::vector<std::string> boxes;
    std::string key = "msgbox " + std::to_string(id) + " ";
    for (const std::string& line : machine.transcript()) {
        size_t at = line.find(' ');
        if (at != std::string::npos && line.compare(at + 1, key.size(), key) == 0) boxes.push_back(line.substr(at + 1));
    }
    return boxes;
}

}  // namespace install_test

#endif
