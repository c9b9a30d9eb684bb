#pragma once

#include "board/predicates/pawns/PawnFreeRunner.h"
#include "board/predicates/pawns/PawnRaceSearches.h"

class TChessboard;
struct TSquareList;

// Whether a white pawn runs to promotion: static tests of its way, Black's
// material and the black king.  None changes the board.

// IsWhitePawnFreeRunner and CanBlackBishopStopPawn are board predicates
// (board/predicates/PawnFreeRunner.h), and so is whether a white officer
// stops a black pawn in time (CanWhitePieceStopBlackPawn) or a black knight
// a white one (CanBlackKnightCatchWhitePawn, both in
// board/predicates/PawnRaceSearches.h).

// After a white pawn move (Black to move): the pawn runs through, counting a
// double step as a single step from the rank behind.
bool CanPawnRunToPromotion(TChessboard& child, int fromRank, int toFile, int toRank);
// The first man below the square on its file is a white pawn that runs.
bool IsWhitePawnBelowFreePasser(TChessboard& board, int file, int rank);
// A white pawn on a higher rank than the square runs.
bool HasFreePasserAboveRank(TChessboard& board, int square);
// Another white pawn on the rank of the one on `square`, farther from the
// black king, runs.
bool HasFartherFreePasserOnSameRank(TChessboard& board, int square);
// A white pawn on the seventh rank steps forward unhindered.
bool CanWhitePawnPromoteSafely(TChessboard& board);
// A white pawn stands on the file below the rank.
bool HasWhitePawnBelow(const TChessboard& board, int file, int rank);
// The black pawns that run (no white man can take them, no single white man
// blockades them) on the lowest rank any of them stands on, appended to
// out once each.
void CollectLowestSafeRunningBlackPawns(TChessboard& board, TSquareList& out);
// A white pawn move from `from` to `to` meets one of those black pawns: one
// below it on the to-file with nothing between, or, on an edge file, the
// one on the mirrored square.
bool IsPasserFacingBlackPawn(TChessboard& board, int from, int to);
// The black pawn on the square outruns White's pawns: no free-running white
// pawn promotes first or as early, none meets a running black pawn on its
// way, and no white officer stops the black pawn.
bool DoesBlackPawnWinRace(TChessboard& board, int square);
