#pragma once
#include <cstdint>

#include "board/node/SquareList.h"

class TChessboard;

// Whether a black queen, rook or bishop is trapped: every square it can go to
// is lost to White.  While they run the tests collect in `guards` the squares
// of the white pieces that would win the figure.  The node is left as found
// (the queen test moves the queen for a moment and puts it back).

// 1 when a black figure coming from the origin could stand on the target
// without being won; bSingleGuard tells that one white piece alone reaches it.
uint8_t IsSquareSafeForBlackFigure(TChessboard& b, int targetFile, int targetRank, int originFile, int originRank,
                                   uint8_t& bSingleGuard, TSquareList& guards);

// 1 when an escape lies on the start square's rank or file (respectively its
// diagonals, or three squares each guarded by one white piece alone).  A white
// figure on the way is an escape by capture when bFigureCapture, else only a
// rook or queen.  An answer of 1 restores `guards` as on entry.
uint8_t HasOrthogonalEscape(TChessboard& b, int startFile, int startRank, int originFile, int originRank,
                            bool bFigureCapture, TSquareList& guards);
uint8_t HasDiagonalEscape(TChessboard& b, int startFile, int startRank, int originFile, int originRank,
                          bool bFigureCapture, TSquareList& guards);

// The queen's square and its escape squares go to `escapes`; an answer of 0
// restores `guards` as on entry.
uint8_t IsBlackQueenTrapped(TChessboard& b, int file, int rank, TSquareList& escapes, TSquareList& guards);
// nSafe counts the figure's own square and the safe squares met; `guards` is
// not restored.
uint8_t IsBlackRookTrapped(TChessboard& b, int file, int rank, uint8_t& nSafe, TSquareList& guards);
uint8_t IsBlackBishopTrapped(TChessboard& b, int file, int rank, uint8_t& nSafe, TSquareList& guards, bool bFigureCapture);

// Appends a square the list does not hold yet, while there is room.
void AppendSquareOnce(TSquareList& list, uint8_t square);

// 64 squares, then the count.
bool IsGuardedQueenConfined(TChessboard& node, int square);
// 64 squares, then the count.
bool IsGuardedRookConfined(TChessboard& node, int square);
// 64 squares, then the count.
bool IsGuardedBishopConfined(TChessboard& node, int square);
