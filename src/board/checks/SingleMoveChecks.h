#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Check and line tests of single moves (the moves are not made).
bool DoesWhiteMoveGiveCheck(TChessboard& node, const TMove& move);
bool IsEnPassantDiscoveredCheck(TChessboard& node, const TMove& move);
bool DoesBlackMoveAttackSquare(const TChessboard& node, int square, const TMove& move);
bool DoesMoveUncoverBlackLine(const TPieceCode* squares, const TMove& move, int square);
uint8_t ListWhiteKingBatteryMoves(TChessboard& node, int file, int rank, TMove* out);
bool IsOnOpenLinesToOwnKingAndSquare(const TChessboard& node, int p, int a);
// The White move, not yet made, checks by its promotion or by uncovering a
// white line piece aimed at the black king (en passant through either
// square it empties).  A direct check by the moving man is not looked at.
uint8_t DoesWhiteMoveCheckIndirectly(TChessboard& b, const TMove& move);
