#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "endgame/TableVerification.h"

class TChessboard;

// What the window's commands on the precalculated tables show: the loaded
// tables, the stored value of the displayed position, the positions of a
// type one by one or by index, the positions of a type's longest mate, and
// the tables present on disk.  Each returns the text to show; a board given
// is changed only when a position was found for it.

// "Current size of global register in memory: n MB" and the loaded types.
std::string GlobalRegisterStatusText();
// "#n (index of this position: i)", or why there is nothing to say (then
// *pbValue, when given, is false: a message rather than the position's value).
std::string PositionInfoText(const TChessboard& board, bool* pbValue = nullptr);
// The next (step +1) or previous (-1) index of the board's type that is a
// placement; "" when the board moved, else a message.
std::string StepPositionOfType(TChessboard& board, int step);
// The placement of the index the text gives; "" when the board moved.
std::string PastePositionByIndex(TChessboard& board, const std::string& text);
// One step of the walk over the positions of the board's type's longest
// mate: "#n (k/m)" with *pbMoved (when given) true, as the board moved;
// askRestart answers "No more such positions. Restart search from beginning?".
std::string FindMaxMateForType(TChessboard& board, bool bPrevious, const std::function<bool()>& askRestart,
                               bool* pbMoved = nullptr);

// The type strings of a class of men, in the walk's order: the next one
// after type (in place); false after the last.
bool NextPositionTypeName(int nLetters, std::string& type, bool bPawns);
// Types for which no table is expected (no mate can be forced).
bool IsTypeWithoutMates(const std::string& type);

// The walk over the tables on disk, 3 to 7 men, without and with pawns:
// the missing types of each class (those expected to have mates), and, when
// verifying, one log line per table found.  startType: verify only from that
// type on.  continueAfterMissing answers whether to go on after a class with
// missing tables ("" for none).
struct TFilesWalk {
    bool m_bVerify = false;
    std::string m_sStartType;
    int m_nMaxMen = 7;
    std::function<bool(const std::string& missingText, bool bLastClass)> m_continueAfterMissing;
    std::function<void(const std::string& logLine)> m_log;
    // How one table's check runs: the window runs it off its thread, with
    // the problem marked as solving and its stop command in the run; without
    // it the check runs here.
    std::function<TVerifyResult(TVerifyRun& run)> m_runVerification;
};
void VerifyPrecalculatedFiles(const TFilesWalk& walk);
