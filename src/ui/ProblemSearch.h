#pragma once
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class TProblemCollection;

// Finding problems of the open collection by description, position,
// stipulation, material and tags, and moving through the matches.
namespace ui {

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
    std::string sFen; // a placement compared exactly
    std::set<std::string> tags;

    TFindCriteria();
};

struct TProblemSearchResults {
    std::vector<int32_t> matches; // ascending
    std::vector<std::string> criteriaLines;
    int32_t nIndex = 0;
    std::string sError; // a search that failed
};

// Collects the problems that meet every criterion, in ascending number.
// An invalid regular expression throws std::regex_error before any problem
// is visited; a cleared bRunning stops the search with the matches so far.
// The matches are written to logFile, one number a line, when it opens.
TProblemSearchResults SearchProblems(const TProblemCollection& collection, const TFindCriteria& criteria,
                                     const std::atomic<bool>& bRunning, const std::string& logFile);

// Where the next step through the matches goes from problem nCurrent: the
// first match, or the next one forward or backward.  The index of the
// current match follows the rules of the status text.  -1 when none.
int32_t NextSearchMatch(TProblemSearchResults& results, int32_t nCurrent, bool bFirst, bool bBackward);

} // namespace ui
