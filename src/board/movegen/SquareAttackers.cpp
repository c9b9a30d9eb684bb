#include "board/movegen/AttackerScan.h"

using attacker_scan::Scan;
using attacker_scan::TPinned;

bool TChessboard::FindBlackPieceAttackingSquare(int f, int r, uint8_t* out) const
{
    return Scan<false, false, TPinned::Skip, false, true>(*this, f, r, out) != 0;
}

bool TChessboard::FindBlackPieceReachingSquare(int f, int r, uint8_t* out) const
{
    return FindBlackPieceAttackingSquare(f, r, out);
}

bool TChessboard::FindBlackAttackerIncludingKing(int f, int r, uint8_t* out) const
{
    return Scan<false, true, TPinned::Skip, false, true>(*this, f, r, out) != 0;
}

bool TChessboard::FindBlackPieceAttackingSquareMarkPinned(int f, int r, uint8_t* out) const
{
    return Scan<false, false, TPinned::Flag, false, true>(*this, f, r, out) != 0;
}

bool TChessboard::FindWhitePieceAttackingSquare(int f, int r, uint8_t* out) const
{
    return Scan<true, false, TPinned::Skip, false, true>(*this, f, r, out) != 0;
}

bool TChessboard::FindWhiteAttackerIncludingKingMarkPinned(int f, int r, uint8_t* out) const
{
    return Scan<true, true, TPinned::Flag, false, true>(*this, f, r, out) != 0;
}

bool TChessboard::FindWhitePieceAttackingSquareMarkPinned(int f, int r, uint8_t* out) const
{
    return Scan<true, false, TPinned::Flag, false, true>(*this, f, r, out) != 0;
}

uint8_t TChessboard::ListBlackPiecesAttackingSquareDirect(int f, int r, uint8_t* out) const
{
    return static_cast<uint8_t>(Scan<false, false, TPinned::Skip, false, false>(*this, f, r, out));
}

uint8_t TChessboard::ListBlackPiecesAttackingSquare(int f, int r, uint8_t* out) const
{
    return static_cast<uint8_t>(Scan<false, true, TPinned::Skip, true, false>(*this, f, r, out));
}

uint8_t TChessboard::ListBlackPiecesAttackingSquareDeep(int f, int r, uint8_t* out) const
{
    return static_cast<uint8_t>(Scan<false, false, TPinned::Flag, true, false>(*this, f, r, out));
}

uint8_t TChessboard::ListBlackPiecesAttackingSquareExt(int f, int r, uint8_t* out) const
{
    return static_cast<uint8_t>(Scan<false, true, TPinned::Flag, true, false>(*this, f, r, out));
}

uint8_t TChessboard::ListWhitePiecesAttackingSquareDirect(int f, int r, uint8_t* out) const
{
    return static_cast<uint8_t>(Scan<true, false, TPinned::Skip, false, false>(*this, f, r, out));
}

uint8_t TChessboard::ListWhitePiecesAttackingSquareExt(int f, int r, uint8_t* out) const
{
    return static_cast<uint8_t>(Scan<true, true, TPinned::Skip, true, false>(*this, f, r, out));
}

uint8_t TChessboard::ListWhitePiecesAttackingSquareDeep(int f, int r, uint8_t* out) const
{
    return static_cast<uint8_t>(Scan<true, false, TPinned::Flag, true, false>(*this, f, r, out));
}

// Pin-aware lists of the men of one colour that can go to a square.
uint8_t TChessboard::ListBlackPiecesAbleToCapture(int file, int rank, uint8_t* out) const
{
    return static_cast<uint8_t>(attacker_scan::Scan<false, true, attacker_scan::TPinned::Skip, false, false>(*this, file, rank, out));
}

uint8_t TChessboard::ListWhitePiecesAbleToCapture(int file, int rank, uint8_t* out) const
{
    return static_cast<uint8_t>(attacker_scan::Scan<true, true, attacker_scan::TPinned::Skip, false, false>(*this, file, rank, out));
}

uint8_t TChessboard::ListWhitePiecesAttackingSquareExceptKing(int file, int rank, uint8_t* out) const
{
    return static_cast<uint8_t>(attacker_scan::Scan<true, false, attacker_scan::TPinned::Flag, false, false>(*this, file, rank, out));
}
