#include "ui/state/MenuStates.h"

#include "platform/Scheduling.h"
#include "problems/ChessProblem.h"
#include "ui/state/CommandTable.h"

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
    s[ID_TYPE_SELF] = false;
    s[ID_TYPE_HELP] = false;
    s[ID_SAVE] = in.bModified;
    s[ID_UNDO_CHANGE] = (idle && in.bUndoHistory) || in.bUndoOnlyTextChange;
    s[ID_REDO_CHANGE] = (idle && in.bRedoHistory) || in.bRedoOnlyTextChange;
    set({ID_POSITION_SETTING, 210, 211, 212, 213, 171, 177, 179, 194, ID_REGRESSION_TEST, ID_QUICK_REGRESSION_TEST,
         181, 182, 188, 206, 172, 189, 199, 173, 174, 205, 175},
        idle);
    set({178, 193}, idle || (busy && in.bPausedAll && in.byAutoPlay == 0 && in.byPresentation == 0));
    set({135, 136, ID_MOVE_BACK}, idle && movesMade);
    s[ID_MOVE_REDO] = idle && redoAvailable;
    set({ID_COPY_VARIANTS, ID_COPY_VARIANTS_SHORT}, in.bVariants);
    set({ID_SOLVE, ID_KEY_SOLVE_PROMPT, ID_KEY_SOLVE_ALL_PROMPT}, idle && whiteToMove);
    set({ID_HYBRID_BRUTE_FORCE, ID_BRUTE_FORCE}, idle && whiteToMove && !in.bBelowStart);
    s[ID_SOLVE_ALL] = idle && whiteToMove && !movesMade;
    set({ID_DEFENCE, ID_DEFENCE_ALL}, idle && !whiteToMove && in.wRemainingPlies != 0);
    s[ID_SOLVE_MAIN_VARIANT] = idle && in.wRemainingPlies != 0;
    s[ID_COMMENT_LAST_MOVE] = idle && in.bBelowStart;
    s[223] = busy && !in.bBelowStart;
    s[ID_STOP] = busy || eitherRunning;
    s[ID_PAUSE] = (busy || eitherRunning) && !in.bPausedAll && !eitherPaused;
    s[ID_PAUSE_ONE] = busy && !in.bPausedAll && in.shPeekThread != -1 && !eitherPaused;
    s[ID_RESUME] = (in.bPausedAll || eitherPaused) && (busy || eitherRunning);
    set({157, 158}, in.bFindMatches);
    s[ID_PREVIOUS_PROBLEM] = !in.bFirstProblem;
    s[ID_HISTORY_BACK] = in.nViewedIndex >= 1;
    s[ID_HISTORY_FORWARD] = in.nViewedIndex != in.nViewedCount - 1;
    // The main menu's skip follows the search alone; the manual-control
    // option governs the progress panel's reordering items.
    s[ID_SKIP_MOVE] = busy;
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
    std::map<int, bool> checks{{ID_PRIORITY_HIGH, c == HIGH_PRIORITY_CLASS || c == REALTIME_PRIORITY_CLASS},
                               {ID_PRIORITY_ABOVE_NORMAL, c == ABOVE_NORMAL_PRIORITY_CLASS},
                               {ID_PRIORITY_NORMAL, c == NORMAL_PRIORITY_CLASS},
                               {ID_PRIORITY_BELOW_NORMAL, c == BELOW_NORMAL_PRIORITY_CLASS},
                               {ID_PRIORITY_LOW, c == IDLE_PRIORITY_CLASS}};
    // Without a displayed board only the priority is brought up to date; the
    // other marks keep what they showed.
    if (!in.bBoard)
        return checks;
    checks[ID_TYPE_DIRECT] = in.byProblemType == PROBLEM_DIRECT_MATE;
    checks[ID_TYPE_SELF] = in.byProblemType == PROBLEM_SELFMATE;
    for (int j = 0; j < 64; ++j)
        checks[ID_PROCESSOR_FIRST + j] = ((in.nAffinityMask >> j) & 1) != 0;
    return checks;
}

} // namespace ui
