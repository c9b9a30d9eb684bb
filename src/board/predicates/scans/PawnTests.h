#pragma once

#include "board/node/PieceCodes.h"

class TChessboard;

// Questions about pawns on their way to promotion.

// With the man on `lifted` taken off, the white pawn on `pawn` has a free
// run: no pawn ahead on its file and no black pawn on a neighbouring file
// up to the seventh rank.  The node is put back as it was.
bool IsWhitePawnPassedWithoutPiece(TChessboard& node, int pawn, int lifted);
// The white pawn's promotion from (a, b) to (c, d) leaves the new piece
// safe: legal (in check only by interposing against a pinned checker, never
// in double check; the pawn not pinned), no black man can reach the square
// and the black king is not next to it unless White covers it.
bool IsWhitePromotionSafe(TChessboard& node, int a, int b, int c, int d);
// The same, and a queen on (c, d) would give check.
bool IsWhitePromotionSafeCheck(TChessboard& node, int a, int b, int c, int d);
// The black pawn on `pawn` can get to (file, rank), or attack it, on its
// way down the board (pushes over empty squares or black pawns, captures
// of white men); the step form counts its own square.  The squares form
// judges a position that is not a node, such as a target position.
bool CanBlackPawnReachSquare(const TChessboard& node, int file, int rank, int pawn);
bool CanBlackPawnReachSquare(const TPieceCode* squares, int file, int rank, int pawn);
bool CanBlackPawnReachSquareFrom(const TChessboard& node, int file, int rank, int square);
