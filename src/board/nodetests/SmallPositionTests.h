#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Small position tests.
bool IsPinnedOnLineToBlackKing(const TChessboard& node, int file, int rank);
// Appends White's rooks, bishops and knights pinned on a line to their
// king (the white king's zone) to the list, each square once.
void CollectPinnedWhitePieces(const TChessboard& node, struct TSquareList& list);
uint8_t FindWhitePieceLeftHanging(TChessboard& node);
uint8_t FindUnderDefendedCoveredPiece(TChessboard& node, int square);
bool CanWhiteCaptureChecker(TChessboard& node);
bool TestRecaptureOfPinnedPiece(const TChessboard& node);
bool HasBlackQueenAtMostTwoMoves(const TChessboard& node, int square);
// The lone black pawn attacking the square, unprotected; else 0.
uint8_t FindLoneUnprotectedBlackPawnAttacker(const TChessboard& node, int square);
bool IsWhitePawnNextToBlackKingProtected(const TChessboard& node);
bool HasWhitePawnNextToBlackKing(const TChessboard& node);
bool HasBlackPieceNearBlackKing(const TChessboard& node, int radius);
bool IsKingConfinementHeuristicActive(const TChessboard& node, bool bWithAssert);
