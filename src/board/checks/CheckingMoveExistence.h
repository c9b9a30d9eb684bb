#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Checks by single pieces.
bool CanBlackPieceGiveCheck(const TChessboard& node);
// Checking-move existence, without move lists.
bool HasBlackCheckingMove(TChessboard& node);
bool HasBlackCheckingEvasion(TChessboard& node);
bool HasWhiteCheckingMove(TChessboard& node);
bool HasWhiteCheckingEvasion(TChessboard& node);
