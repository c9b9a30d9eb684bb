#include "board/AttackerScan.h"
#include "board/BoardScratch.h"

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
    if (df == dr || df == -dr) {
        if (!IsLineClear(sq, king, c))
            return false;
        int p = board_scratch::FirstManBeyond(sq, king, c);
        return p >= 0 && IsSliderFor(sq[p], enemy, g_Direction[king][c]);
    }
    if (kr != captureRank)
        return false;
    TSquareOverride vacated(b, from, EMPTY);
    if (!IsLineClear(sq, king, c))
        return false;
    int p = board_scratch::FirstManBeyond(sq, king, c);
    return p >= 0 && IsSliderFor(sq[p], enemy, g_Direction[king][c]);
}

// A slider of the capturing side attacks the enemy king through a square the
// capture empties; the capturing pawn's own check is not part of it.
template <bool kWhite>
bool DiscoversCheck(TChessboard& b, int from, int to)
{
    constexpr TPieceCode own = kWhite ? COLOR_WHITE : COLOR_BLACK;
    const TPieceCode* sq = b.m_squares;
    int king = kWhite ? b.BlackKingSquare() : b.WhiteKingSquare();
    int kf = king & 7, kr = king >> 3;
    int ff = from & 7, fr = from >> 3, tf = to & 7, tr = to >> 3;
    int c = tf + 8 * fr;
    auto opensThrough = [&](int s) {
        if (!IsLineClear(sq, king, s))
            return false;
        int p = board_scratch::FirstManBeyond(sq, king, s);
        return p >= 0 && IsSliderFor(sq[p], own, g_Direction[king][s]);
    };
    auto absDiff = [](int a, int b2) { return a > b2 ? a - b2 : b2 - a; };
    if (absDiff(tf, kf) == absDiff(fr, kr) && opensThrough(c))
        return true;
    if (kr == fr) {
        TSquareOverride vacated(b, from, EMPTY);
        if (opensThrough(c))
            return true;
    }
    if (fr == kr || ff == kf) {
        TSquareOverride captured(b, c, EMPTY);
        if (opensThrough(from))
            return true;
    }
    if (absDiff(fr, kr) == absDiff(ff, kf)) {
        if (absDiff(tr, kr) == absDiff(tf, kf))
            return false;
        return opensThrough(from);
    }
    return false;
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
    return DiscoversCheck<true>(*this, move.m_from, move.m_to);
}

// The pawn on (file, rank) takes the pawn of the last move en passant.  The
// tests of the lines are those of the move form above, which also requires
// the line through the captured pawn's square to be open up to the king.
bool TChessboard::DoesWhiteEnPassantDiscoverCheck(int file, int rank)
{
    int from = file + 8 * rank, to = (m_lastMove.m_to & 7) + 8 * (rank + 1);
    return DiscoversCheck<true>(*this, from, to);
}

bool TChessboard::DoesBlackEnPassantDiscoverCheck(int file, int rank)
{
    int from = file + 8 * rank, to = (m_lastMove.m_to & 7) + 8 * (rank - 1);
    return DiscoversCheck<false>(*this, from, to);
}
