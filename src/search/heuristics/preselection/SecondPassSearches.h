#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// The small searches and floods of the analysis pass's node values.  They
// play on the boards of the following plies and leave the node as it was.

// White wins material within `plies` (odd, White to move): a first move
// whose capture and promotion, with `gain` won before, reach `target` once
// Black's best immediate take-back is deducted (11 or more while Black keeps
// an officer), or after which every Black reply still loses that much.  A
// mate counts as a win, a stalemate does not.  With `out` the winning first
// moves are stored there and counted; without, the answer is 0 or 1.
uint8_t FindMaterialWinningMoves(TChessboard& node, int plies, int target, int gain, TMove* out);

// White forces a promotion or wins Black's officers within `plies` (odd),
// trying only seventh-rank pawn lines and captures of black officers;
// `balance` is the material won so far.  With `out` the successful first
// moves are stored and counted; without, 0 or 1.
uint8_t SearchPromotionLines(TChessboard& node, int plies, TMove* out, int balance);

// The black bishop on `bishop`: its fewest moves to a square of its colour
// next to the black king, over squares where White cannot win it, with the
// man on `lifted` taken off the board; 255 when it cannot get there.
uint8_t GetBishopRaceValue(TChessboard& node, int bishop, int lifted);

// White can take a black officer without losing material: a lone officer
// next to a checked white king, the checker, or any black officer whose
// cheapest White taker is worth less or cannot be taken back.
bool CanWhiteCaptureBlackOfficerSafely(TChessboard& node);

// With Black able to pass: a black man other than the king, on a square of
// the pass colour, passes the white king's neighbourhood test.
bool TestBlackPiecesOnPassColour(const TChessboard& node);

// A White man other than one on `from` can move to `square`.
bool IsSquareReachableByOtherWhitePiece(const TChessboard& node, int square, int from);

