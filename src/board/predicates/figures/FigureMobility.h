#pragma once
#include <cstdint>

#include "board/SquareList.h"

class TChessboard;

// Is a black figure boxed in by its own men?  A neighbour is free when it
// holds no black man (the black king blocks only with bKingBlocks).  A free
// neighbour answers false unless bUseReachTests and the figure's trap test
// holds.  On false the guard list is as on entry.
bool IsBlackFigureBoxedIn(TChessboard& b, int square, bool bKingBlocks, bool bUseReachTests);
bool IsBlackQueenBoxedIn(TChessboard& b, int file, int rank, TSquareList& escapes, TSquareList& guards, bool bKingBlocks,
                         bool bUseReachTests);
bool IsBlackRookBoxedIn(TChessboard& b, int file, int rank, uint8_t& nSafe, TSquareList& guards, bool bKingBlocks,
                        bool bUseReachTests);
// The white-pawn rule of the bishop tests: a white pawn diagonally next to a
// black bishop, on (x, y), blocks the bishop's way out when Black cannot win
// it (few black attackers, no black pawn beside it ahead, and a white pawn
// behind it or White's one piece that reaches it safe).
bool IsWhitePawnBlocking(TChessboard& b, int x, int y);
// With bNoPawnRule false, a white pawn next to the bishop that Black cannot
// win blocks too.  bLine is the figure-capture flag of the trap test.
bool IsBlackBishopBoxedIn(TChessboard& b, int file, int rank, uint8_t& nSafe, TSquareList& guards, bool bKingBlocks,
                          bool bNoPawnRule, bool bUseReachTests, bool bLine);

// The black man on the square has a legal first step (the king: a flight square).
bool CanBlackPieceStepLegally(TChessboard& b, int square);
// A black man next to the figure on the square, in one of the figure's
// directions with room beyond, can step away.
bool CanBlackBlockerStepAside(TChessboard& b, int square);

// A pawn or king move to (file, rank) keeps things safe: a black pawn above
// the square keeps its key square and no boxed-in figure behind it; then the
// piece on the square can move (the white king: to a flight square).
bool IsPawnOrKingMoveSafe(TChessboard& b, int file, int rank);

// The move (a, b) -> (d, e) leaves the line of a pin against the own king.
// The piece on `lifted` (if any) is taken off for the test and put back.
// A piece on the edge is pinned only along that edge with its king on it.
bool IsWhitePiecePinnedForMove(TChessboard& b, int a, int bRank, int d, int e, int lifted);
bool IsBlackPiecePinnedForMove(TChessboard& b, int a, int bRank, int d, int e, int lifted);
