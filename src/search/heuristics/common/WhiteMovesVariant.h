#pragma once
#include "search/short/ShortSolvers.h"

class TChessboard;

// The plain variants' first reply test near the root: White mates by a
// check at once or, with more than one ply left, in two (the recording
// mate-in-one scan without its record).
inline bool SearchWhiteMovesVariant(TChessboard& node)
{
    return IsMateInTwoByChecks(node);
}
