#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"

// The queen against the rook defence: White (to move) wins within n moves,
// by mate or by taking the black rook with a queen Black cannot take back.
// Only checks, mate threats and captures of the rook are searched.  False at
// once while a command other than run is addressed to this worker.
bool CanQueenWinAgainstRook(TChessboard& node, uint16_t n);
// Black to move: every reply leads to a node where White wins within n - 1
// moves; with n at most 2 no reply may be a plain refutation
// (IsGoodBlackDefence).  Stalemate: false; mate: true.
bool DoAllRepliesLoseAgainstQueen(TChessboard& node, uint16_t n);
// Black to move: after every reply White can take the black man followed
// from `square` (on its new square when the reply moved it).  A reply that
// cuts the line: false; no reply: true exactly when Black is in check.
bool CanWhiteWinPieceAfterEveryReply(TChessboard& node, int square);
// White can take the black man on the square: the king when the square is
// next to it and unguarded once the king has left its square, or another
// white man, pins and checks respected.
bool CanWhiteCaptureOnSquare(const TChessboard& node, int square);
