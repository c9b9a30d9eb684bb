#pragma once
#include <cstdint>
#include <string>

class TChessboard;

// The parameter text of one switch of the mask for the node ("STRICT,incl.corner",
// "#2+-Preliminary", "EFF,H1,D5"); empty when the switch shows no parameters,
// none is set, or pBoard is null.  The solving state read is the node's
// context's, or a fresh one's when the node has none.
std::string GetSpecialHeuristicsText(uint32_t bit, const TChessboard* pBoard);

// One line naming the node's active heuristics with their parameters, in
// ascending order of bit; with bShowQuickMode it also says " QuickMode" on
// the passes with heuristics unless the problem runs in safe mode.
std::string GetHeuristicsDescription(const TChessboard& board, bool bShowQuickMode);
