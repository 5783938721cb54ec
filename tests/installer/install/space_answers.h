// Answers the installer's message boxes in a test as a user would: an input
// hook on the test's own queue takes a private "answer now" message inside
// the box's modal loop and presses the next answer of a list on the box
// that is active; while answers remain it posts itself again, so that the
// next box's loop takes it. The boxes shown are read back from the
// transcript the test machine keeps.
#ifndef TESTS_INSTALLER_INSTALL_SPACE_ANSWERS_H
#define TESTS_INSTALLER_INSTALL_SPACE_ANSWERS_H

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

inline BOOL EXPENTRY AnswerHook(HAB, PQMSG q, ULONG) {
    if (q->msg != UM_ANSWERNOW) return FALSE;
    std::deque<USHORT>& answers = PendingAnswers();
    if (answers.empty()) return TRUE;
    HWND box = WinQueryActiveWindow(HWND_DESKTOP);
    // Taken by another modal loop before the box is up: wait for it.
    if (!box) return TRUE;
    if (!WinWindowFromID(box, MBID_YES)) {
        WinPostQueueMsg(installState.mainQueue, UM_ANSWERNOW, MPVOID, MPVOID);
        return TRUE;
    }
    USHORT id = answers.front();
    answers.pop_front();
    WinPostMsg(box, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    if (!answers.empty()) WinPostQueueMsg(installState.mainQueue, UM_ANSWERNOW, MPVOID, MPVOID);
    return TRUE;
}

// Answers the boxes of the next call with `answers`, in order. Call Drain()
// after it: a "answer now" left over when fewer boxes came stays queued.
inline void AnswerBoxesWith(std::vector<USHORT> answers) {
    PendingAnswers().assign(answers.begin(), answers.end());
    if (!answers.empty()) WinPostQueueMsg(installState.mainQueue, UM_ANSWERNOW, MPVOID, MPVOID);
}

inline void Drain() {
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
