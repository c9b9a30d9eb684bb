#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class TProblemCollection;

// Finding problems of the open collection by description, position,
// stipulation, material and tags, and moving through the matches.
namespace ui {

class TRedoLists;

// A range of a count; a range at its no-restriction bounds restricts nothing.
struct TCountRange {
    int32_t from;
    int32_t to;
};

// The material ranges, in the order they are tested and described.
enum TCountKind {
    COUNT_PIECES, COUNT_FIGURES, COUNT_WHITE_PIECES, COUNT_BLACK_PIECES, COUNT_WHITE_FIGURES, COUNT_BLACK_FIGURES,
    COUNT_MAJORS, COUNT_WHITE_MAJORS, COUNT_BLACK_MAJORS, COUNT_PAWNS, COUNT_WHITE_PAWNS, COUNT_BLACK_PAWNS,
    COUNT_KINDS
};

// What a count range may hold and how it is named and refused.
struct TCountRangeInfo {
    TCountRange unrestricted;
    const char* sLine;    // criteria line, followed by "from to to"
    const char* sRefusal; // the message of a refused range
};
const TCountRangeInfo& CountRangeInfo(TCountKind kind);

struct TFindCriteria {
    std::string sText;
    bool bCaseSensitive = false;
    bool bRegex = false;
    TCountRange mateIn = {1, 300};
    TCountRange counts[COUNT_KINDS];
    bool bBlackKingOnEdge = false;
    bool bUnsolvedOnly = false; // problems without a solved mark (book sign)
    std::string sFen; // a placement compared exactly
    std::set<std::string> tags;
    // The heuristics the solver would choose (one switch, 0 none); for the
    // forced-mate switch its company (0 without, 1 with, 255 partially with
    // other heuristics), for the edge switch the king's (0 none, 1 don't let
    // it move, 2 with exceptions).  Not kept from one search to the next.
    uint32_t nHeuristicsMask = 0;
    uint8_t byForcedMateMode = 0;
    uint8_t byKingMoveMode = 0;
    bool bRelaxed = false;      // the heuristics after relaxations count too
    bool bSafeModeOnly = false; // problems the solver would solve in safe mode
    bool bSimilarOnly = false;  // positions like the find text's, not equal to it

    TFindCriteria();
};

struct TProblemSearchResults {
    std::vector<int32_t> matches; // ascending
    std::vector<std::string> criteriaLines;
    int32_t nIndex = 0;
    // 0 exact matches (or none); 1 only similar positions, not yet told; 2 told.
    uint8_t bySimilarState = 0;
    std::string sError; // a search that failed
};

// How a search runs: the flag that stops it, its two logs (empty: none), the
// problem whose memory stays after its heuristics are prepared (the current
// one), the progress of a search by heuristics (fraction done, matches so
// far) and the differences a FEN text may have from the first pass on.
struct TProblemSearchRun {
    const std::atomic<bool>* pRunning = nullptr;
    std::string sLogFile;
    std::string sHeuristicsLogFile;
    int64_t nCurrentProblem = -1;
    std::function<void(double, int)> progress;
    uint8_t byFirstAllowance = 0;
    // The moves taken back on the window's board, per problem: a problem
    // prepared for the heuristics test is back at its start, so its list
    // no longer follows.
    TRedoLists* pUndoneMoves = nullptr;
};

// Names the two logs every search writes in the working directory:
// "SearchProblems.log" (the matches) and "SearchHeuristics.log" (the
// problems whose heuristics were prepared).
void SetSearchLogFiles(TProblemSearchRun& run);

// Collects the problems that meet every criterion, in ascending number.
// An invalid regular expression throws std::regex_error before any problem
// is visited; a cleared bRunning stops the search with the matches so far.
// The matches are written to logFile, one number a line, when it opens.
// A FEN text that finds no problem with its placement finds, in a second
// pass, those within a fifth of its men (plus one) of it.  A search by
// heuristics prepares each candidate as the solver would.
TProblemSearchResults SearchProblems(const TProblemCollection& collection, const TFindCriteria& criteria,
                                     const TProblemSearchRun& run);
// The items of the heuristics list: every named switch, the forced-mate
// switch in its three companies and the edge switch with the king's modes,
// each with its value (5 and 6 the king's modes, 513 and 511 the forced-mate
// companies).
std::vector<std::pair<std::string, uint32_t>> HeuristicsSearchItems();
// Splits an item's value into the criteria's mask and modes.
void SetHeuristicsCriterion(TFindCriteria& criteria, uint32_t nValue);

// Where the next step through the matches goes from problem nCurrent: the
// first match, or the next one forward or backward.  The index of the
// current match follows the rules of the status text.  -1 when none.
int32_t NextSearchMatch(TProblemSearchResults& results, int32_t nCurrent, bool bFirst, bool bBackward);

} // namespace ui
