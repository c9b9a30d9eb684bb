#pragma once
#include <cstdint>

#include "board/node/SquareList.h"

class TChessboard;

// The black king's walks to its pawns in the pawn endings of preselection.

// The black king's steps from `from` until it stands on or next to `to`,
// over squares White does not cover (the king lifted) and without cutting
// back to its own walk; 255 when there is no walk or the search is
// stopped.  With a path buffer (64 squares) the king's squares of the walk
// are copied into it, `from` first and the square next to `to` last.
uint8_t FindBlackKingPath(TChessboard& board, int from, int to, uint8_t* path);
// Is the black king far from the listed black pawns (White's single
// officer lifted for the test)?  0 when Black has an officer or White more
// than one, 1 when a pawn is out of the king's reach or none is listed, 255
// when its walks are long (an average above 5, or above 4 with one longer
// than 7), else 0.  The second form copies each walk into route.
uint8_t IsBlackKingFarFromPawns(TChessboard& board, const TSquareList& pawns);
uint8_t IsBlackKingFarFromPawnsWithRoute(TChessboard& board, const TSquareList& pawns, uint8_t* route);
// A white king step beside the black king's walk (route, its first square
// the black king's) makes the king far from its pawns.
bool CanWhiteKingInterceptRoute(TChessboard& board, const TSquareList& pawns, const uint8_t* route);
// The black pawns of `in`, then every other black pawn with no white pawn
// below it on its own or a neighbouring file.
void CollectWatchedBlackPawns(const TChessboard& board, const TSquareList& in, TSquareList& out);
// A lone white rook on the first rank against black pawns: the middle file
// between the two listed pawns of the second and third ranks four files
// apart; 0 when the pattern fails.
int FindRookPawnsMiddleFile(const TChessboard& board, const TSquareList& pawns);
// A white rook on the first rank against three or more black pawns: a
// file whose pawns stand close above one another from the second rank (one
// on the third or fourth), another pawn's file with no white pawn below it,
// and on both files' neighbours no black pawn low down and no white pawn on
// the second or third rank; the black king above the white one.  The two
// files go to files[0] and files[1].
bool MatchRookAgainstPawnsPattern(const TChessboard& board, int files[2]);
// Black's unprotected pawns by their way down: those whose file below is
// barred (a man other than the white king, a white pawn beside a square, a
// white man that can reach one) go to `barred`, those with a free way to
// `free`.
void SplitBlackPawnsByPath(TChessboard& board, TSquareList& barred, TSquareList& free);
// The black pawns standing above s up to the seventh rank, unbroken, and
// one of them guarded by a black officer beside it (or a knight's move
// away).
bool IsBlackPawnChainDefended(const TChessboard& board, int s);
// A black officer stands next to the square.
bool IsBlackOfficerNextTo(const TChessboard& board, int square);
// Every common neighbour of a and b holds a white man or is attacked by
// Black (also when they have none).
bool AreCommonNeighboursClosed(const TChessboard& board, int a, int b);
