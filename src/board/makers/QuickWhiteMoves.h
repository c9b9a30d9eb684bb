#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Mate tests of single White moves, built on the quick White maker.  The
// node is as before on return.

// The move made with the quick maker on the child slot checks, and Black
// cannot escape.  Castling is given by the king's target square.
bool IsMateByMoveSquares(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);
bool IsMateByMove(TChessboard& node, int from, int to);
bool IsMateByMoveWithPromotion(TChessboard& node, int from, int to, uint8_t kind);
bool IsMateByCastling(TChessboard& node, int to);
// A quiet direct check of a rook, bishop, knight or queen, tested on the
// node itself: the man moves, the checker is set and Black's escape is
// asked (a discovered line onto the black king makes a double check), then
// everything is put back.  A man pinned off the move's line mates nowhere.
bool IsMateByRookMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);
bool IsMateByBishopMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);
bool IsMateByKnightMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);
bool IsMateByQueenMove(TChessboard& node, int from, int to);
