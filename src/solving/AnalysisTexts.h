#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "solving/PositionAnalysis.h"
#include "solving/ResultReports.h"

class TChessboard;

// The status texts of the analyses of a position reached on the board, in
// the language in force.

// A stopped search that found nothing: "Analysis stopped by user"; one that
// found moves has " (stopped by user)" after them.
std::string StoppedByUserText();
std::string StoppedByUserMark();

// White to move: the keys grouped by the plies of their mates ("Qd1-h5x
// (#1) | Rd1-d8+"), the mates that need more moves than asked after " >> #n "
// with n counted from the problem's start (wProblemPlies), then
// " (from register)" for an answer from the tables or the time used, and the
// threat of the first key.  No key: the no-solution text.
std::string WhiteAnalysisText(const TWhiteAnalysis& analysis, TChessboard& node, uint16_t wProblemPlies, uint64_t nMs,
                              const TThreatMap& threats);

// White to move and no key: "No solution found" with the longer mates in
// brackets (or why nothing was proved), without the time; the result box
// shows it as it stands, with a note when the pass without heuristics was
// switched off.
std::string NoSolutionText(const TWhiteAnalysis& analysis, TChessboard& node, uint16_t wProblemPlies,
                           bool bPassSwitchedOff = false);

// Black to move: the reply shown with the verdict's wording ("The only
// reply: ", "Not found any defence against mate. The best looks: ", "Mate
// in the requested stipulation was refuted with: "), the equivalent replies,
// and the mark of a stopped choice.
std::string DefenceText(const TBestDefence& defence, const TChessboard& node);


// The move texts of an analysis by the depth (plies) they were found at.
using TDepthTexts = std::map<uint16_t, std::vector<std::string>>;

// A move text without its check or mate mark: cut before the first "+",
// else the first "x", else the first "=".
std::string StripMoveTextSuffix(const std::string& text);

// Takes the first text of the depth's group that is the given one but for
// its marks out of the group (a move found again at a smaller depth).
void RemoveMoveTextAtDepth(TDepthTexts& texts, uint16_t depth, const std::string& text);

// The groups by ascending depth: ", " inside a group, " | " between groups,
// each group but the last labelled " (#n) " with its White moves, unless
// bNoDepthLabels (some moves came from the register, whose depths are
// bounds only).
std::string JoinDepthGroupTexts(const TDepthTexts& texts, bool bNoDepthLabels);

