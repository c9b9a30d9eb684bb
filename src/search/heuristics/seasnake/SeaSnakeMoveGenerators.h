#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"
#include "search/heuristics/seasnake/SeaSnakeMoveTests.h"

class TChessboard;
struct TKingRouteData;

// Generators of the sea-snake move generation: each writes a filtered set of
// White moves from index `count` of the caller's list and returns the new
// count (the count given when it finds nothing).  The route entry is the
// reduced position's king-route data of the node, or null.

// After the white pawn's move (startFile, startRank) -> (targetFile,
// targetRank), the key figure on keySquare can check the white king.  The
// checks onto squares other than keyB that the entry does not admit, or
// that are not next to the king, set bOutFlag; the answer is true when such
// a square lies diagonally in front of the pawn's start square.
bool DoesKeyPieceCheckAfterPawnMove(TChessboard& node, int startFile, int startRank, int targetFile, int targetRank,
                                    int keySquare, bool& bOutFlag, const TKingRouteData* entry, int keyB);

// The pushes of the marching pawns in `pawns` (their current squares): single
// steps (from the seventh rank the four promotions, queen first) and double
// steps from the second rank, each only when it neither lets the key figure
// check nor steps onto a guard square.
uint8_t SelectPawnAdvanceMoves(TChessboard& node, const TSeaSnakeMarchLists& lists, const TSquareList& pawns, int keySquare,
                               TMove* moves, uint8_t count, const TKingRouteData* entry, int keyB);

// Adds the white pawn on (file, rank), diagonally below the black pawn that
// just moved, to the marching pawns when it is usable for the march.
void AddPawnBehindBlackPawn(TChessboard& node, const TSeaSnakeMarchLists& lists, TSquareList& pawns, int file, int rank);

// White's captures of the key figure by the men allowed to take it
// (MayPieceCaptureKeyPiece); the key figure's square is where it stands, or
// where it went when it stood on the start square of Black's last move.
uint8_t SelectKeyPieceCaptures(TChessboard& node, const TSeaSnakeMarchLists& lists, const TSeaSnakeRecord& record, TMove* moves,
                               uint8_t count);

// On a line whose squares are being recorded: the moves of the white men on
// the recorded squares (followed along the recording line; a man Black took
// is left out) that take a black man on a trigger square, or after which
// Black has no more replies than before (its men on harmless squares not
// counted), then the moves of the marching pawns (followed from their root
// squares, marchRoots) except those that open a flight square for a black
// king boxed in beside a white man that bears on it.  Written from moves[0];
// the count.
uint8_t SelectRecordedPawnMoves(TChessboard& node, const TSeaSnakeMarchLists& lists, const TSquareList& marchRoots,
                                TMove* moves);

// White's checking captures of a black pawn by a bishop, rook, queen or
// knight that Black can neither refute, nor meet by a capture, nor answer
// so that the checker's return with check allows more than the reply's
// exact reversal.
uint8_t AddPawnCapturesWithCheck(TChessboard& node, TMove* moves, uint8_t count);

// The moves of the white men with guard duties in the sea snake (followed
// from their root squares) after which each guarded black man still finds
// every square of its duty list it can go to attacked by White.
uint8_t AddMovesFromSeaSnakeMap(TChessboard& node, TMove* moves, uint8_t count);
// The root square is one of a white man with guard duties.
bool IsSeaSnakeDutySquare(const TChessboard& node, int rootSquare);
