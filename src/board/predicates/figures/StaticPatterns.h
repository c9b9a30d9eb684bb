#pragma once
#include <cstdint>

class TChessboard;

// Material and small patterns read off one node; none changes it.

// Men over the 64 squares: pieces are all men but pawns (kings included).
// Black's figures follow by subtraction.
struct TMaterialCount {
    uint8_t m_nPieces = 0;
    uint8_t m_nPawns = 0;
    uint8_t m_nWhitePieces = 0;
    uint8_t m_nWhitePawns = 0;
};

// Scans the squares rather than reading the counters, so it also sees a
// position whose counters have not been built yet.
TMaterialCount CountPiecesByColorAndKind(const TChessboard& node);

// 9 per queen, 5 per rook, 3 per bishop or knight, from the counters.
uint8_t WhiteMaterialValue(const TChessboard& node);
uint8_t BlackMaterialValue(const TChessboard& node);
// White's force is too thin for the heavier heuristics: at most one
// officer, two bishops or two officers with no pawn on the board, minor
// pieces against a crowded black king, or a few minor pieces against a
// bare-officered Black with no pawns.
bool IsWhiteForceLimited(const TChessboard& node);

// Sets the node's wrong-bishop flag when White has only bishops of one colour
// and pawns on one rook file whose promotion square is of the other colour
// (no queen, rook or knight); clears it otherwise.
void UpdateWrongBishopFlag(TChessboard& node);

// The square lies on the key diagonal of the word (one square in each byte):
// its differences to both are multiples of 9, or both of 7 (no file check,
// so a step of 7 across the board's edge counts too).
bool AreSquaresOnDiagonal(int square, uint16_t keyDiagonal);
// Queen and pawn on the seventh rank beside a black king on h7 (or a7) with
// the white king near: the queen mates or promotes at once.
bool IsQueenAndPawnSeventhRankWin(const TChessboard& node);
// White is in check from a black queen that has checked on four Black moves
// in a row, each time moving on from the square it was checking from.
bool HasBlackQueenCheckedRepeatedly(const TChessboard& node);
