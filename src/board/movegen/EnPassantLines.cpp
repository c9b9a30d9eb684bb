#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/RayTests.h"

using namespace geometry;
using board_scratch::IsSliderFor;
using board_scratch::TSquareOverride;

namespace {

// An en-passant capture empties the capturing pawn's square and the
// captured pawn's square C on the capture rank.  Both functions take the
// capturing side as kWhite.

// Emptying C (and, on the capture rank, the from-square) opens a line of an
// enemy slider onto the own king.
template <bool kWhite>
bool Exposes(TChessboard& b, int from, int to)
{
    constexpr int captureRank = kWhite ? 4 : 3;
    constexpr TPieceCode enemy = kWhite ? COLOR_BLACK : COLOR_WHITE;
    const TPieceCode* sq = b.m_squares;
    int king = kWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    int kf = king & 7, kr = king >> 3;
    int c = (to & 7) + 8 * captureRank;
    int df = (to & 7) - kf, dr = captureRank - kr;
    if (df == dr || df == -dr)
        return board_scratch::IsLineBehindOpenTo(sq, king, c, enemy);
    if (kr != captureRank)
        return false;
    TSquareOverride vacated(b, from, EMPTY);
    return board_scratch::IsLineBehindOpenTo(sq, king, c, enemy);
}

// The slider of the capturing side that attacks the enemy king through a
// square the capture empties, or -1; the capturing pawn's own check is not
// part of it.  With bPawnOnLanding (White only) the diagonal through the
// capturing pawn's square is read with the pawn put on its landing square.
template <bool kWhite>
int DiscoveredChecker(TChessboard& b, int from, int to, bool bPawnOnLanding = false)
{
    constexpr TPieceCode own = kWhite ? COLOR_WHITE : COLOR_BLACK;
    const TPieceCode* sq = b.m_squares;
    int king = kWhite ? b.BlackKingSquare() : b.WhiteKingSquare();
    int c = (to & 7) + (from & ~7);
    auto sliderThrough = [&](int s, bool diagonal) {
        int d = g_Direction[king][s];
        if (d == DIR_NONE || IsDiagonal(d) != diagonal || !IsLineClear(sq, king, s))
            return -1;
        int p = FirstPieceOnRay(sq, s, d);
        return p >= 0 && IsSliderFor(sq[p], own, d) ? p : -1;
    };
    if (int p = sliderThrough(c, true); p >= 0)
        return p;
    bool sameRank = (king >> 3) == (from >> 3);
    if (sameRank) {
        TSquareOverride vacated(b, from, EMPTY);
        if (int p = sliderThrough(c, false); p >= 0)
            return p;
    }
    if (sameRank || (king & 7) == (from & 7)) {
        TSquareOverride captured(b, c, EMPTY);
        if (int p = sliderThrough(from, false); p >= 0)
            return p;
    }
    int d = g_Direction[king][from];
    if (d == DIR_NONE || !IsDiagonal(d))
        return -1;
    if constexpr (kWhite) {
        if (bPawnOnLanding) {
            if (!IsPathClearWithPieceOn(b, king & 7, king >> 3, from & 7, from >> 3, WHITE_PAWN, to))
                return -1;
            TSquareOverride landed(b, to, WHITE_PAWN);
            int p = FirstPieceOnRay(sq, from, d);
            return p >= 0 && IsSliderFor(sq[p], own, d) ? p : -1;
        }
    }
    // A pawn that stays on the diagonal keeps it shut.
    return g_Direction[king][to] != d ? sliderThrough(from, true) : -1;
}

} // namespace

bool TChessboard::DoesWhiteEnPassantExposeKing(const TMove& move)
{
    return Exposes<true>(*this, move.m_from, move.m_to);
}

bool TChessboard::DoesBlackEnPassantExposeKing(const TMove& move)
{
    return Exposes<false>(*this, move.m_from, move.m_to);
}

bool TChessboard::IsWhiteEnPassantIllegal(const TMove& move)
{
    return attacker_scan::IsPinnedFor<true>(*this, move.m_from, move.m_to) || Exposes<true>(*this, move.m_from, move.m_to);
}

bool TChessboard::IsBlackEnPassantIllegal(const TMove& move)
{
    return attacker_scan::IsPinnedFor<false>(*this, move.m_from, move.m_to) || Exposes<false>(*this, move.m_from, move.m_to);
}

bool TChessboard::DoesWhiteEnPassantDiscoverCheck(const TMove& move)
{
    return DiscoveredChecker<true>(*this, move.m_from, move.m_to) >= 0;
}

uint8_t TChessboard::FindEnPassantDiscoveredChecker(const TMove& move)
{
    int p = DiscoveredChecker<true>(*this, move.m_from, move.m_to);
    return p >= 0 ? static_cast<uint8_t>(p) : NO_SQUARE;
}

// The pawn on (file, rank) takes the pawn of the last move en passant.  The
// tests of the lines are those of the move form above, which also requires
// the line through the captured pawn's square to be open up to the king.
bool TChessboard::DoesWhiteEnPassantDiscoverCheck(int file, int rank)
{
    int from = file + 8 * rank, to = (m_lastMove.m_to & 7) + 8 * (rank + 1);
    return DiscoveredChecker<true>(*this, from, to, true) >= 0;
}

bool TChessboard::DoesBlackEnPassantDiscoverCheck(int file, int rank)
{
    int from = file + 8 * rank, to = (m_lastMove.m_to & 7) + 8 * (rank - 1);
    return DiscoveredChecker<false>(*this, from, to) >= 0;
}
