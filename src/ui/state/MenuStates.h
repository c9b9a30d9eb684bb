#pragma once
#include <cstdint>
#include <map>

// Which commands of the main window are available in a program state.
namespace ui {

struct TMenuStateInput {
    bool bBoard = false;           // a board is displayed
    bool bSolving = false;         // the current problem is being solved
    bool bRegressionTest = false;  // a regression test runs
    bool bMovesMade = false;       // the displayed board is not the start board
    bool bRedoList = false;        // the problem's undone-moves list is not empty
    uint16_t wRemainingPlies = 0;  // of the displayed board
    bool bBelowStart = false;      // remaining plies below the plies at the root
    bool bPausedAll = false;       // the problem's command is pause for every thread
    bool bModified = false;
    uint8_t byAutoPlay = 0;        // 0 off, 1 running, 2 paused
    uint8_t byPresentation = 0;
    bool bUndoHistory = false;
    bool bRedoHistory = false;
    // The newest undo / redo snapshot changes only the description or tags,
    // which a running search does not read.
    bool bUndoOnlyTextChange = false;
    bool bRedoOnlyTextChange = false;
    bool bVariants = false;
    bool bMainVariant = false;
    bool bFindMatches = false;
    bool bFirstProblem = false;    // the current problem is the collection's first
    int32_t nViewedIndex = -1;
    int32_t nViewedCount = 0;
    int16_t shPeekThread = -1;
    uint8_t byProblemType = 1;
    uint32_t nPriorityClass = 0;   // the process's priority class
    uint64_t nAffinityMask = 0;    // processors the process may run on
};

// Enabled state of every command the table governs (absent ids stay enabled).
std::map<int, bool> ComputeMenuStates(const TMenuStateInput& in);
// Checked state of the problem-type, priority (200-204) and processor
// (2000 + i) items.
std::map<int, bool> ComputeMenuChecks(const TMenuStateInput& in);

} // namespace ui
