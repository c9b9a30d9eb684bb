#pragma once

class TChessboard;

// With more than 13 plies left: the only black pawn of the second rank,
// away from its king, is lifted, and White mates in three without it.
bool IsMateInThreeWithoutAdvancedBlackPawn(TChessboard& node);
