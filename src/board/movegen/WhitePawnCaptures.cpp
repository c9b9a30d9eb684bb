#include "board/movegen/WhitePawnCaptures.h"

#include "board/movegen/AttackerScan.h"

using attacker_scan::IsPinnedFor;
using namespace geometry;

bool TChessboard::CanWhitePawnCaptureOn(int f, int r) const
{
    if (r <= 1 || m_nWhitePawns == 0)
        return false;
    int t = f + 8 * r;
    if (f > 0 && m_squares[t - 9] == WHITE_PAWN && !IsPinnedFor<true>(*this, t - 9, t))
        return true;
    return f < 7 && m_squares[t - 7] == WHITE_PAWN && !IsPinnedFor<true>(*this, t - 7, t);
}

uint8_t TChessboard::FindWhitePawnCapturingOn(int f, int r) const
{
    if (r <= 1 || m_nWhitePawns == 0)
        return NO_SQUARE;
    int t = f + 8 * r;
    uint8_t found = NO_SQUARE;
    if (f > 0 && m_squares[t - 9] == WHITE_PAWN && !IsPinnedFor<true>(*this, t - 9, t))
        found = static_cast<uint8_t>(t - 9);
    if (f < 7 && m_squares[t - 7] == WHITE_PAWN && !IsPinnedFor<true>(*this, t - 7, t))
        found = found == NO_SQUARE ? static_cast<uint8_t>(t - 7) : 64;
    return found;
}

bool TChessboard::CanWhiteBishopCaptureOn(int f, int r) const
{
    if (m_nWhiteBishops == 0)
        return false;
    int t = f + 8 * r;
    for (int d : {DIR_DOWN_LEFT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_UP_RIGHT}) {
        int s = FirstPieceOnRay(m_squares, t, d);
        if (s >= 0 && m_squares[s] == WHITE_BISHOP && !IsPinnedFor<true>(*this, s, t))
            return true;
    }
    return false;
}

uint8_t CountWhitePawnsWithLegalMove(const TChessboard& node)
{
    if (node.m_nWhitePawns == 0)
        return 0;
    int n = 0;
    for (int s = 8; s < 56; ++s) {
        if (node.m_squares[s] != WHITE_PAWN)
            continue;
        int f = s & 7;
        auto mayGo = [&](int to) { return !IsPinnedFor<true>(node, s, to); };
        auto takes = [&](int to) { return (node.m_squares[to] & COLOR_BLACK) && node.m_squares[to] != BLACK_KING && mayGo(to); };
        if ((node.m_squares[s + 8] == EMPTY && mayGo(s + 8)) || (f > 0 && takes(s + 7)) || (f < 7 && takes(s + 9)))
            ++n;
    }
    return static_cast<uint8_t>(n);
}
