#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// The single-defence step of the first forced-mate run's root lists: White
// moves after which Black has one defence only against a quick mate while
// White keeps a short threat, and quiet squeezes of a weaker Black into
// zugzwang.

// Black to move: exactly one legal reply escapes a quick mate (a mate in
// one, the short searches within five plies, a mate by checks alone within
// seven); it is written to escape.  A reply that cuts the line: false.
bool HasSingleEscapingReply(TChessboard& board, TMove& escape);
// The single-defence rule for one White move of the node: Black is left a
// single escaping reply while White threatens a short mate after a pass,
// or the move squeezes Black into zugzwang (ThreatFilters.h).
bool IsSingleDefenceMove(TChessboard& node, const TMove& move);
// The White moves of the node (the answers to a check when in check) not
// among the first `start` entries that the rule admits, in generation order.
// With pOnly the rule judges that move alone, where the node generates it.
uint8_t AddSingleDefenceMoves(TChessboard& node, uint8_t start, TMove* list, const TMove* pOnly = nullptr);
