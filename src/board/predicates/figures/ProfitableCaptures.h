#pragma once
#include <cstdint>

class TChessboard;

// Captures by White that win material, judged statically: the cheapest
// white man that reaches the black man takes it when it is worth less than
// the black man, or when no black man defends it and (for a lone attacker)
// the black king does not stand beside it.  Under SH_SWEEPINGWHITEROOK only
// rooks take.

// The cheapest white man (not on `excluded`) that takes the black man on
// (file, rank) with profit; 255 when none.
uint8_t FindGoodWhiteCapturer(TChessboard& b, int file, int rank, int excluded);
// The dearest black man the white man on the square takes with profit (the
// lone attacker lifted for the defence test); 255 when none.
uint8_t FindBestCaptureTarget(TChessboard& b, int square);
// After the White move from `from` to `to` (played on the squares and taken
// back), White takes the black man on (file, rank) with profit.
bool HasGoodCaptureAfterMove(TChessboard& b, int file, int rank, int from, int to);
// A white bishop or queen (rook or queen) takes on the square and Black
// cannot take back.
bool CanWhiteDiagonalPieceCaptureOn(TChessboard& b, int file, int rank);
bool CanWhiteStraightPieceCaptureOn(TChessboard& b, int file, int rank);
