#include "ui/MenuStates.h"

#include "platform/Scheduling.h"
#include "problems/ChessProblem.h"

#include <initializer_list>

namespace ui {

std::map<int, bool> ComputeMenuStates(const TMenuStateInput& in)
{
    std::map<int, bool> s;
    auto set = [&s](std::initializer_list<int> ids, bool bOn) {
        for (int id : ids)
            s[id] = bOn;
    };
    const bool busy = in.bSolving || in.bRegressionTest;
    const bool movesMade = !busy && in.bMovesMade;
    const bool redoAvailable = !busy && in.bRedoList;
    const bool whiteToMove = (in.wRemainingPlies & 1) != 0;
    const bool idle = !busy && in.byAutoPlay == 0 && in.byPresentation == 0;
    const bool eitherRunning = in.byAutoPlay != 0 || in.byPresentation != 0;
    const bool eitherPaused = in.byAutoPlay == 2 || in.byPresentation == 2;

    if (!in.bBoard)
        return s;
    s[196] = false;
    s[197] = false;
    s[123] = in.bModified;
    s[208] = idle && in.bUndoHistory;
    s[209] = idle && in.bRedoHistory;
    set({137, 210, 211, 212, 213, 171, 177, 179, 194, 184, 215, 181, 182, 188, 206, 172, 189, 199, 173, 174, 205, 175},
        idle);
    set({178, 193}, idle || (busy && in.bPausedAll && in.byAutoPlay == 0 && in.byPresentation == 0));
    set({135, 136, 150}, idle && movesMade);
    s[151] = idle && redoAvailable;
    set({214, 216}, in.bVariants);
    set({140, 677, 679}, idle && whiteToMove);
    set({288, 234}, idle && whiteToMove && !in.bBelowStart);
    s[141] = idle && whiteToMove && !movesMade;
    set({152, 153}, idle && !whiteToMove && in.wRemainingPlies != 0);
    s[164] = idle && in.wRemainingPlies != 0;
    s[176] = idle && in.bBelowStart;
    s[223] = busy && !in.bBelowStart;
    s[142] = busy || eitherRunning;
    s[143] = (busy || eitherRunning) && !in.bPausedAll && !eitherPaused;
    s[169] = busy && !in.bPausedAll && in.shPeekThread != -1 && !eitherPaused;
    s[144] = (in.bPausedAll || eitherPaused) && (busy || eitherRunning);
    set({157, 158}, in.bFindMatches);
    s[146] = !in.bFirstProblem;
    s[167] = in.nViewedIndex >= 1;
    s[168] = in.nViewedIndex != in.nViewedCount - 1;
    s[149] = busy;
    set({270, 271}, !busy && in.bBelowStart && in.byPresentation == 0);
    set({274, 275}, !busy && in.bMainVariant && in.byPresentation == 0);
    s[278] = in.byPresentation != 0;
    set({276, 277, 280}, !busy && in.bVariants && in.byPresentation == 0);
    return s;
}

std::map<int, bool> ComputeMenuChecks(const TMenuStateInput& in)
{
    using namespace platform;
    const uint32_t c = in.nPriorityClass;
    std::map<int, bool> checks{{195, in.byProblemType == PROBLEM_DIRECT_MATE},
                               {196, in.byProblemType == PROBLEM_SELFMATE},
                               {200, c == HIGH_PRIORITY_CLASS || c == REALTIME_PRIORITY_CLASS},
                               {201, c == ABOVE_NORMAL_PRIORITY_CLASS},
                               {202, c == NORMAL_PRIORITY_CLASS},
                               {203, c == BELOW_NORMAL_PRIORITY_CLASS},
                               {204, c == IDLE_PRIORITY_CLASS}};
    for (int j = 0; j < 64; ++j)
        checks[2000 + j] = ((in.nAffinityMask >> j) & 1) != 0;
    return checks;
}

} // namespace ui
