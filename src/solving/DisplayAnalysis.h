#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board/node/Move.h"

class TChessboard;

// Every move of the side to move with its outcome, from the precalculated
// tables alone (no search): the window lists them beside a table position.
// Keys: 1 to 0x7FFE White mates in that many White moves (the move counted
// when White moves); -1 and below Black mates in that many Black moves;
// DISPLAY_NO_MATE neither side mates (final only when the analysis says it
// is complete); DISPLAY_NOT_AVAILABLE the tables cannot judge the move.
constexpr int16_t DISPLAY_NO_MATE = 0x7FFF;
constexpr int16_t DISPLAY_NOT_AVAILABLE = static_cast<int16_t>(0x8000);

struct TDisplayMove {
    TMove m_move{};
    std::string m_sText;
};
using TDisplayMap = std::map<int16_t, std::vector<TDisplayMove>>;

// Fills the map (adding to it) and answers whether every "no mate" in it is
// final: false when, for some move filed under DISPLAY_NO_MATE, a mate of
// the other side is not ruled out.  A node with fewer than 2 remaining plies
// adds nothing and answers false.  The node's child slots are scratch.
bool AnalyzePositionForDisplay(TChessboard& node, TDisplayMap& out);

// The table's mate length in plies for the side to move, 0 for no mate, -1
// when no table holds the position or it has no answer.
int16_t LookUpGlobalRegisterMate(const TChessboard& node);
