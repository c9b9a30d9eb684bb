#pragma once
#include <cstddef>
#include <string>

#include "platform/CriticalSection.h"
#include "search/runtime/HeuristicTexts.h"

class TSolveState;
class TChessboard;
struct TMove;

// Per-thread moves logs: "MovesLogger_problem<number>_thread<worker>.log" in
// the working directory, appended to.
namespace MovesLogger {

// Serialises every line of every moves log.
extern platform::TCriticalSection g_csMovesLog;

// Opens the log of the state's worker id, unless the state has it open
// already.  The handle of the parent state that a clone may hold is neither
// closed nor used.  A separator line starts every opening; a second line
// follows when the state had the log of another worker open before.
void Open(TSolveState& state);

// The file name of a problem number and worker id.
std::string FileName(int nProblem, int nWorkerId);

} // namespace MovesLogger


// Moves log lines of a node (written only while its solving state logs).
void LogMoveTried(TChessboard& node, const TMove& move, bool bAfterMove);
void LogMessage(TChessboard& node, const char* pszText);
void LogMoveResult(TChessboard& node, int8_t nResult);
