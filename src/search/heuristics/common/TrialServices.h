#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "search/short/ShortSolvers.h"

class TChessboard;
struct TMoveTrial;

// Operations the move trial asks of the searches and pattern tests around
// it.

// The plain variants' first reply test near the root: White mates by a
// check at once or, with more than one ply left, in two (the recording
// mate-in-one scan without its record).
inline bool SearchWhiteMovesVariant(TChessboard& node)
{
    return IsMateInTwoByChecks(node);
}
