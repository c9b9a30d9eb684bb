#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Material and draw tests.
bool AreWhiteBishopsOnSameColor(const TChessboard& node);
bool AreWhiteBishopsOnDifferentColors(const TChessboard& node);
void RecomputeTrackedWhitePieceSquares(TChessboard& node);
// No white pawn can still take part in a mate.
bool TestWhitePawnSquareRule(const TChessboard& node);
bool IsKingAndPawnDraw(const TChessboard& node);
bool IsWrongBishopRookPawnDraw(const TChessboard& node);
// Lifts White's only minor piece when it masks no line to the black king:
// its code (square in `square`), else 0.
uint8_t RemoveIrrelevantWhiteMinorPiece(TChessboard& node, uint8_t& square);
