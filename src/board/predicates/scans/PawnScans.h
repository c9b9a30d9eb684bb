#pragma once
#include <cstdint>

class TChessboard;

// Pawn predicates and scans of White-move preselection and the reply
// ordering.  Pawns are found by scanning a1..h8; a man moved for a test is
// put back with its bookkeeping.  255 stands for no square.

// A white man moving from p to t leaves no pin on its king open: p is off
// the king's lines, or the line ends at p on the edge, or t stays on the
// line, or no black line piece pins it.
bool IsPinFreeWhiteMove(const TChessboard& b, int p, int t);
// The same for a black man and the black king.
bool IsPinFreeBlackMove(const TChessboard& b, int p, int t);

// A white pawn can step or take onto a square from which it checks the
// black king (pin-free).
bool CanWhitePawnGiveCheck(const TChessboard& b);
// White's move from `from` to `to` does not give up the only guard of a
// black pawn's promotion square, unless it checks.
bool KeepsPromotionSquaresGuarded(TChessboard& b, int from, int to);
// Black's second-lowest pawn (the lowest unless it is on s's file) stands
// on ranks 1 to 3, and a black man other than the king can move onto a
// first-rank square beside a black pawn on the third rank.
bool TestBlackPromotionSquareSupport(const TChessboard& b, int s);
// The empty eighth-rank square s above a white pawn: no other white man can
// move there and exactly one black man attacks it: 1, else 0.
int CanPawnPromoteOnSquare(TChessboard& b, int s);
// The most advanced white pawn; among several on that rank the one with the
// cheapest way ahead, the higher file on a tie.
uint8_t ScanWhitePawns(const TChessboard& b);

// A black pawn stands on the white pawn's file or a neighbour file above it,
// up to the seventh rank; never for a pawn already there.
bool HasBlackPawnAhead(const TChessboard& b, int file, int rank);
// A lone white rook on its first rank with a single pawn against split black
// pawns near promotion: the rook cannot stop both.
bool HasSplitPromotingBlackPawns(const TChessboard& b);
