#pragma once
#include <cstdint>

class TChessboard;

// Move-trial services the heuristic decisions ask for their answers only.

// A short sub-search from the man on the square succeeds.
bool TrySubsearchAtNode(TChessboard& node, int square, int mode);
// White's men with a useful move after a Black pass.
uint8_t CountWhiteMobileFiguresAfterBlackPass(TChessboard& node, uint8_t a, uint8_t b);
// The white pawn on the square promotes whatever Black does.
bool CanWhitePawnPromote(TChessboard& node, int square);
// A lone black knight on the rim has no safe jump.
bool IsBlackKnightWithoutSafeJump(TChessboard& node);
