#include "board/predicates/PromotionValues.h"

#include <algorithm>

#include "board/AttackerScan.h"
#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"

namespace {

using board_scratch::IsNextTo;
using board_scratch::PieceValueOf;
using board_scratch::TLiftedMan;

constexpr TPromotionEstimate kRefused {0, 0};
constexpr TPromotionEstimate kFull {1, 8};

// The side's move from (file, rank) to the target may not be made: a check
// it does not answer, or a pin it leaves.
template <bool kWhite>
bool IsRefused(const TChessboard& b, int from, int target)
{
    const int checker = kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker;
    if (checker != NO_CHECK && checker != target)
        return true;
    return attacker_scan::IsPinnedFor<kWhite>(b, from, target);
}

int CheapestValue(const TChessboard& b, const uint8_t* squares, int n)
{
    int cheapest = 99;
    for (int i = 0; i < n; ++i)
        cheapest = std::min(cheapest, PieceValueOf(b.m_squares[squares[i] & 63]));
    return cheapest;
}

// The other side's answer on the promotion square given the men that take
// there (with the king among them or not) and those that defend it.
TPromotionEstimate Exchange(const TChessboard& b, const uint8_t* takers, int nTakers, int takingKing,
                            const uint8_t* defenders, int nDefenders, bool bKingDefends)
{
    if (nTakers + (takingKing >= 0 ? 1 : 0) == 1) {
        if (nDefenders == 0 && !bKingDefends)
            return kRefused;
        if (takingKing >= 0)
            return kFull;
        return {1, static_cast<uint8_t>(PieceValueOf(b.m_squares[takers[0]]) - 1)};
    }
    if (nDefenders == 0)
        return kRefused;
    int cheapestTaker = CheapestValue(b, takers, nTakers);
    if (takingKing >= 0)
        cheapestTaker = std::min(cheapestTaker, PieceValueOf(b.m_squares[takingKing]));
    const int cheapestDefender = CheapestValue(b, defenders, nDefenders);
    if (cheapestDefender < cheapestTaker)
        return {1, static_cast<uint8_t>(cheapestTaker - cheapestDefender - 1)};
    return kRefused;
}

template <bool kRefined>
TPromotionEstimate EvaluateBlack(TChessboard& b, int file, int rank, int tf, int tr)
{
    const int pawn = MakeSquare(file, rank), target = MakeSquare(tf, tr);
    if (IsRefused<false>(b, pawn, target))
        return kRefused;
    TLiftedMan lifted(b, pawn);
    uint8_t takers[64];
    const int nTakers = b.ListWhitePiecesAttackingSquareDirect(tf, tr, takers);
    const bool bWhiteKingNear = IsNextTo(b.WhiteKingSquare(), target);
    const bool bBlackCovers = bWhiteKingNear && b.IsSquareAttackedByBlack(tf, tr);
    if (nTakers == 0 && (!bWhiteKingNear || bBlackCovers))
        return kFull;
    if constexpr (!kRefined) {
        return kRefused;
    } else {
        uint8_t defenders[64];
        const int nDefenders = ListBlackPiecesReachingSquareExt(b, tf, tr, defenders);
        return Exchange(b, takers, nTakers, bWhiteKingNear ? b.WhiteKingSquare() : -1, defenders, nDefenders,
                        IsNextTo(b.BlackKingSquare(), target));
    }
}

template <bool kRefined>
uint8_t BestBlackPromotionGain(TChessboard& b)
{
    int best = 0;
    for (int file = 0; file < 8; ++file) {
        if (b.m_squares[MakeSquare(file, 1)] != BLACK_PAWN)
            continue;
        int c = 0;
        for (int df : {-1, 1}) {
            const int tf = file + df;
            if (tf < 0 || tf > 7)
                continue;
            const TPieceCode taken = b.m_squares[MakeSquare(tf, 0)];
            if (!IsWhitePiece(taken) || taken == WHITE_KING)
                continue;
            const TPromotionEstimate e = EvaluateBlack<kRefined>(b, file, 1, tf, 0);
            if (e.m_bOk)
                c = std::max(c, e.m_nGain + PieceValueOf(taken));
        }
        if (b.m_squares[MakeSquare(file, 0)] == EMPTY && c < 8) {
            const TPromotionEstimate e = EvaluateBlack<kRefined>(b, file, 1, file, 0);
            if (e.m_bOk)
                c = std::max(c, static_cast<int>(e.m_nGain));
        }
        best = std::max(best, c);
    }
    return static_cast<uint8_t>(best);
}

} // namespace

TPromotionEstimate EvaluateBlackPromotionSimple(TChessboard& b, int file, int rank, int tf, int tr)
{
    return EvaluateBlack<false>(b, file, rank, tf, tr);
}

TPromotionEstimate EvaluateBlackPromotion(TChessboard& b, int file, int rank, int tf, int tr)
{
    return EvaluateBlack<true>(b, file, rank, tf, tr);
}

TPromotionEstimate EvaluateWhitePromotion(TChessboard& b, int file, int rank, int tf, int tr)
{
    const int pawn = MakeSquare(file, rank), target = MakeSquare(tf, tr);
    if (IsRefused<true>(b, pawn, target))
        return kRefused;
    TLiftedMan lifted(b, pawn);
    uint8_t taker = 0;
    const int nTakers = b.FindBlackPieceReachingSquare(tf, tr, &taker) ? 1 : 0;
    const bool bWhiteCovers = b.IsSquareCoveredByWhite(tf, tr);
    const int takingKing = IsNextTo(b.BlackKingSquare(), target) && !bWhiteCovers ? b.BlackKingSquare() : -1;
    if (nTakers == 0 && takingKing < 0)
        return kFull;
    uint8_t defenders[64];
    const int nDefenders = ListWhitePiecesReachingSquareExt(b, tf, tr, defenders);
    // The finder writes an attacker entry: the square in the low six bits.
    const uint8_t takers[1] = {static_cast<uint8_t>(taker & 63)};
    return Exchange(b, takers, nTakers, takingKing, defenders, nDefenders, IsNextTo(b.WhiteKingSquare(), target));
}

uint8_t GetBestBlackPromotionGain(TChessboard& b)
{
    return BestBlackPromotionGain<true>(b);
}

uint8_t GetBestBlackPromotionGainSimple(TChessboard& b)
{
    return BestBlackPromotionGain<false>(b);
}
