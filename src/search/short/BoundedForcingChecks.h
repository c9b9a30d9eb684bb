#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// White to move: a mate within min(plies left, 7) plies by checks only, each
// leaving Black at most one reply that does not allow a mate in one, and no
// check whose checking man Black can simply take.  1 found, 0 not (also
// with one ply left).  The node is as before on return.
uint8_t FindMateByForcingChecks(TChessboard& node);
// The step of that search at depth d: a mate in one first, then the checks.
uint8_t FindMateByForcingChecksStep(TChessboard& node, uint16_t depth);
// After the move made provisionally on the squares alone (castling rook and
// en-passant pawn included), a black man other than the king attacks the
// square.  Counts and king squares are not updated for the test.
bool TestMoveWithSquareSwap(const TChessboard& node, int file, int rank, const TMove& move);
// Black to move: 2 when every reply that can be made allows a mate in one (or
// Black is mated), 1 when exactly one reply escapes (written to *pEscape),
// 0 when more escape, Black is stalemated or a reply cuts the line.
uint8_t IsBlackMoveMateInOneTarget(TChessboard& node, TMove* pEscape);
