#include "board/AttackerScan.h"

using attacker_scan::Scan;
using attacker_scan::TPinned;
using namespace geometry;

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

// Reads the squares only, never the tracked white squares, so that a man
// lifted for a test no longer covers anything.
bool TChessboard::IsSquareCoveredByWhite(int f, int r) const
{
    const TPieceCode* sq = m_squares;
    int t = f + 8 * r;
    int df = m_whiteKingFile - f, dr = m_whiteKingRank - r;
    if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1)
        return true;
    if (r >= 2 && ((f > 0 && sq[t - 9] == WHITE_PAWN) || (f < 7 && sq[t - 7] == WHITE_PAWN)))
        return true;
    if (m_nWhiteKnights) {
        const TKnightJumps& j = g_KnightJumps[t];
        for (int i = 0; i < 8; ++i)
            if (sq[t + j.m_offsets[i]] == WHITE_KNIGHT)
                return true;
    }
    auto first = [&](int d, TPieceCode pattern) {
        int s = FirstPieceOnRay(sq, t, d);
        return s >= 0 && (sq[s] & pattern) == pattern;
    };
    if (m_nWhiteBishops + m_nWhiteQueens)
        for (int d = DIR_FIRST_DIAGONAL; d < DIR_COUNT; ++d)
            if (first(d, WHITE_BISHOP))
                return true;
    if (m_nWhiteRooks + m_nWhiteQueens)
        for (int d = DIR_UP; d < DIR_FIRST_DIAGONAL; ++d)
            if (first(d, WHITE_ROOK))
                return true;
    return false;
}
