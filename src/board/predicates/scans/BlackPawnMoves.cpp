// Single black pawn moves with the pin rule, and pawn counts near the
// promotion rank and the black king.

#include "board/predicates/scans/BlackPawnMoves.h"

#include <algorithm>

#include "board/AttackerScan.h"
#include "board/Chessboard.h"
#include "board/Move.h"

namespace {

// The black pawn on s may step or take towards file offset dir (-1, 0, 1)
// as far as a pin against its king is concerned.
bool PinAllows(const TChessboard& b, int s, int dir)
{
    return !attacker_scan::IsPinnedFor<false>(b, s, s - 8 + dir);
}

bool IsWhite(TPieceCode c) { return (c & COLOR_WHITE) != 0; }

uint8_t CountInKingBox(const TChessboard& b, int radius, TPieceCode pawn, bool bWhiteLowBound)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const int f0 = std::max(0, kf - radius - 1), f1 = std::min(7, kf + radius + 1);
    int r0 = std::max(0, kr - radius - 1);
    const int r1 = std::min(7, kr + radius + 1);
    if (bWhiteLowBound && r0 == 2)
        r0 = 1;
    uint8_t n = 0;
    for (int r = r0; r <= r1; ++r)
        for (int f = f0; f <= f1; ++f)
            n += b.m_squares[f + 8 * r] == pawn;
    return n;
}

} // namespace

bool IsBlackPawnMoveAllowedByPin(const TChessboard& b, int s, int dir) { return PinAllows(b, s, dir); }

bool HasBlackPawnMove(const TChessboard& b)
{
    if (b.m_nBlackPawns == 0)
        return false;
    for (int f = 0; f < 8; ++f)
        for (int r = 6; r >= 1; --r) {
            const int s = f + 8 * r;
            if (b.m_squares[s] != BLACK_PAWN)
                continue;
            if (b.m_squares[s - 8] == EMPTY || (f > 0 && IsWhite(b.m_squares[s - 9])) || (f < 7 && IsWhite(b.m_squares[s - 7])))
                return true;
        }
    return false;
}

bool CanBlackPawnMoveLegally(const TChessboard& b, int s)
{
    const int f = s & 7, r = s >> 3;
    if (s < 8 || s > 63)
        return false;
    if (b.m_squares[s - 8] == EMPTY && PinAllows(b, s, 0))
        return true;
    if (f > 0 && IsWhite(b.m_squares[s - 9]) && PinAllows(b, s, -1))
        return true;
    if (f < 7 && IsWhite(b.m_squares[s - 7]) && PinAllows(b, s, 1))
        return true;
    if (r != 3)
        return false;
    const TMove& last = b.m_lastMove;
    auto takesEnPassant = [&](int df) {
        const int nf = f + df;
        return nf >= 0 && nf <= 7 && b.m_squares[nf + 24] == WHITE_PAWN && last.m_from == nf + 8 && last.m_to == nf + 24 &&
               !const_cast<TChessboard&>(b).IsBlackEnPassantIllegal(MakeMove(static_cast<uint8_t>(s), static_cast<uint8_t>(s - 8 + df)));
    };
    return takesEnPassant(-1) || takesEnPassant(1);
}

bool CanBlackPawnCaptureFrom(const TChessboard& b, int s)
{
    if (s < 8 || s > 63)
        return false;
    const int f = s & 7;
    auto takes = [&](int t) { return IsWhite(b.m_squares[t]) && b.m_squares[t] != WHITE_KING; };
    return (f > 0 && takes(s - 9) && PinAllows(b, s, -1)) || (f < 7 && takes(s - 7) && PinAllows(b, s, 1));
}

bool HasBlackPawnCapture(const TChessboard& b)
{
    if (b.m_nBlackPawns == 0)
        return false;
    for (int s = 8; s < 64; ++s) {
        if (b.m_squares[s] != BLACK_PAWN)
            continue;
        const int f = s & 7;
        if ((f > 0 && IsWhite(b.m_squares[s - 9]) && PinAllows(b, s, -1)) || (f < 7 && IsWhite(b.m_squares[s - 7]) && PinAllows(b, s, 1)))
            return true;
    }
    return false;
}

bool CanBlackPawnStepToAttack(const TChessboard& b, int t)
{
    if (t < 0 || t >= 40)
        return false;
    const int f = t & 7, r = t >> 3;
    auto pushes = [&](int pf, int from, bool bDouble) {
        if (b.m_squares[pf + 8 * from] != BLACK_PAWN || b.m_squares[pf + 8 * (from - 1)] != EMPTY)
            return false;
        if (bDouble && b.m_squares[pf + 8 * (from - 2)] != EMPTY)
            return false;
        return PinAllows(b, pf + 8 * from, 0);
    };
    if ((f > 0 && pushes(f - 1, r + 2, false)) || (f < 7 && pushes(f + 1, r + 2, false)))
        return true;
    if (r != 3)
        return false;
    return (f > 0 && pushes(f - 1, 6, true)) || (f < 7 && pushes(f + 1, 6, true));
}

uint8_t CountBlackPawnsNearPromotion(const TChessboard& b, bool bThirdRank)
{
    const int end = bThirdRank ? 24 : 16;
    uint8_t n = 0;
    for (int s = 0; s < end; ++s)
        n += b.m_squares[s] == BLACK_PAWN;
    return n;
}

uint8_t CountBlackPawnsNearBlackKing(const TChessboard& b, int radius)
{
    return b.m_nBlackPawns == 0 ? 0 : CountInKingBox(b, radius, BLACK_PAWN, false);
}

uint8_t CountWhitePawnsNearBlackKing(const TChessboard& b, int radius)
{
    return b.m_nWhitePawns == 0 ? 0 : CountInKingBox(b, radius, WHITE_PAWN, true);
}
