#pragma once
#include <cstdint>

class TChessboard;

// At the root, after the blocked figures are found: the black figures the
// heuristics are to guard besides them (m_lstExtraGuardedFigures, emptied
// first, never more than eight guarded figures in all) and whether Black
// then has a pawn move (m_bExtraGuardedPawnMove).
void AnalyzeBlockedFigureStructure(TChessboard& root, const uint8_t* blocked, uint8_t blockedCount);

// A pawn of either colour strictly between the two squares of one line.
bool IsPawnBetween(const TChessboard& b, int f1, int r1, int f2, int r2);

// The black man on the square has a move to a square Black still defends
// with it gone and no white pawn can take on.
bool HasDefendedBlackFigureMove(TChessboard& b, int square);
