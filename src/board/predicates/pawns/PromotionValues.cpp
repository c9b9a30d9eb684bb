#include "board/predicates/pawns/PromotionValues.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/makers/ReachPrimitives.h"
#include "board/movegen/AttackTests.h"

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
    const bool bBlackCovers = bWhiteKingNear && IsSquareAttackedByBlack(b, tf, tr);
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
            const TPromotionEstimate e =
                kRefined ? EvaluateBlackPromotion(b, file, 1, tf, 0) : EvaluateBlackPromotionSimple(b, file, 1, tf, 0);
            if (e.m_bOk)
                c = std::max(c, e.m_nGain + PieceValueOf(taken));
        }
        if (b.m_squares[MakeSquare(file, 0)] == EMPTY && c < 8) {
            const TPromotionEstimate e =
                kRefined ? EvaluateBlackPromotion(b, file, 1, file, 0) : EvaluateBlackPromotionSimple(b, file, 1, file, 0);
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
    const bool bWhiteCovers = IsSquareCoveredByWhite(b, tf, tr);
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

bool IsBlackPawnPathFree(const TChessboard& b, int file, int rank)
{
    // The name keeps the caller's wording: true means the path is not free.
    for (int r = rank + 1; r <= 7; ++r)
        for (int f = std::max(file - 1, 0); f <= std::min(file + 1, 7); ++f)
            if (b.m_squares[MakeSquare(f, r)] == BLACK_PAWN)
                return true;
    return false;
}

namespace {

// The first white bishop's square, the tracked one while it is valid.
int WhiteBishopSquare(const TChessboard& b)
{
    if (b.m_bWhitePieceSquaresValid && b.m_nWhiteBishops > 0)
        return b.m_whiteBishopSquares[0];
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_BISHOP)
            return s;
    return -1;
}

// Against black pawns only, with at least two white officers: whether the
// pieces escort the pawn home.
bool DoWhiteOfficersEscort(const TChessboard& b, int file, int rank)
{
    if (file >= 2 && file <= 5 && CountBlackPawnsOnFileAbove(b, file, rank) <= 1)
        return true;
    const int u = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteKnights;
    if (u >= 2)
        return true;
    if (u != 1 || b.m_nWhiteBishops == 0)
        return false;
    if (b.m_nWhiteBishops > u && AreWhiteBishopsOnDifferentColors(b))
        return true;
    const int bishop = WhiteBishopSquare(b);
    if (bishop < 0)
        return false;
    const int colour = SquareColor(bishop);
    for (int r = rank; r <= 7; ++r)
        for (int f = std::max(file - 1, 0); f <= std::min(file + 1, 7); ++f) {
            const int s = MakeSquare(f, r);
            if (b.m_squares[s] == BLACK_PAWN && SquareColor(s) != colour)
                return false;
        }
    return true;
}

} // namespace

bool CanWhitePawnPromote(TChessboard& b, int square)
{
    if (square < 0 || square >= 64 || b.m_squares[square] != WHITE_PAWN)
        return false;
    const int file = SquareFile(square), rank = SquareRank(square);
    if (rank == 7)
        return false;
    if (rank == 6) {
        if (b.m_squares[square + 8] == EMPTY && !IsSquareAttackedByBlack(b, file, 7))
            return true;
        for (int df : {-1, 1}) {
            const int tf = file + df;
            if (tf < 0 || tf > 7)
                continue;
            const TPieceCode taken = b.m_squares[MakeSquare(tf, 7)];
            if (IsBlackPiece(taken) && taken != BLACK_KING && !IsSquareAttackedByBlack(b, tf, 7))
                return true;
        }
    }
    const int plies = b.m_shPliesLeft;
    const int blackOfficers = b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens;
    const int whiteOfficers = b.m_nWhiteKnights + b.m_nWhiteBishops + b.m_nWhiteRooks + b.m_nWhiteQueens;
    const int freeOfficers = CountUnguardedBlackOfficers(b);
    const bool bBlocked = IsBlackPawnPathFree(b, file, rank);
    const int kingFileGap = std::abs(b.m_blackKingFile - file);
    if (freeOfficers - 1 <= 0 && !bBlocked) {
        if (b.m_blackKingRank < rank) {
            if ((plies + 1) / 2 >= 7 - rank)
                return true;
        } else if (whiteOfficers > 0) {
            const int e = (plies + 1) & ~1;
            if (SquareDistance(b.WhiteKingSquare(), square) < e / 3) {
                const int u = rank >= b.m_blackKingRank || kingFileGap > 1 ? (plies + 1) / 2 : (plies + 1) / 4;
                if (u >= 7 - rank)
                    return true;
            }
        }
    }
    if (b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens > 0 || b.m_nBlackKnights > 1)
        return false;
    const int o = std::min((plies + 1) / 2, 127) / 2;
    const int R = std::max(7 - o, 0);
    const int t = kingFileGap <= 1 && b.m_blackKingRank > rank ? R + 1 : R;
    if (rank < t)
        return false;
    if (!bBlocked)
        return true;
    if (whiteOfficers < 2 || blackOfficers > 0 || rank < R + 2)
        return false;
    return DoWhiteOfficersEscort(b, file, rank);
}
