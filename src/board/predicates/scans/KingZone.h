#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Men around the black king (pieces: men other than pawns).
// White pawns in files kf-3..kf+3 and ranks max(1, kr-3)..min(6, kr+1)
// around the black king, clipped to the board.
uint8_t CountWhitePawnsInWideBox(const TChessboard& node);
// White pawns of the king's own box: two files either side, from two
// ranks below the king to one above.
uint8_t CountWhitePawnsNearBlackKing(const TChessboard& node);
uint8_t CountWhitePiecesWithin1OfBlackKing(const TChessboard& node);
uint8_t CountWhitePiecesWithin2OfBlackKing(const TChessboard& node);
uint8_t CountWhitePiecesWithin3OfBlackKing(const TChessboard& node);
uint8_t CountBlackPiecesWithin2OfBlackKing(const TChessboard& node);
uint8_t CountWhiteAttackersOfBlackKingZone(const TChessboard& node);
uint8_t CountWhiteAttackersOfBlackKingZoneWithKing(const TChessboard& node);
uint8_t CollectWhiteAttackersOfBlackKingZone(const TChessboard& node, struct TSquareList* pList = nullptr);
// Without a list the men are collected into an empty one and counted.
uint8_t CollectBlackDefendersOfKingZone(const TChessboard& node, struct TSquareList* pList = nullptr);
uint8_t CollectBlackPieceDefendersOfKingZone(const TChessboard& node, struct TSquareList* pList = nullptr);
