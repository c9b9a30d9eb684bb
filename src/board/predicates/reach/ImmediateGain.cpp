// The best immediate gain of the side to move, for the material balance of
// reply ordering.

#include "board/predicates/reach/ImmediateGain.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

using board_scratch::IsNextTo;
using board_scratch::TLiftedMan;

namespace {

// The colour-dependent tests, White's side first.
template <bool kWhite>
struct TSide {
    static constexpr TPieceCode Pawn = kWhite ? WHITE_PAWN : BLACK_PAWN;
    static constexpr TPieceCode EnemyPawn = kWhite ? BLACK_PAWN : WHITE_PAWN;
    static int OwnKing(const TChessboard& b) { return kWhite ? b.WhiteKingSquare() : b.BlackKingSquare(); }
    static int EnemyKing(const TChessboard& b) { return kWhite ? b.BlackKingSquare() : b.WhiteKingSquare(); }
    static int Checker(const TChessboard& b) { return kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker; }
    // An enemy man a pawn may take (never the king).
    static bool IsEnemy(TPieceCode c) { return kWhite ? IsBlackPiece(c) && c != BLACK_KING : IsWhitePiece(c) && c != WHITE_KING; }
    // The own side covers s with the enemy king lifted (for the enemy king's capture).
    static bool OwnCovers(TChessboard& b, int s)
    {
        TLiftedMan king(b, EnemyKing(b));
        return kWhite ? IsSquareCoveredByWhite(b, s & 7, s >> 3) : IsSquareAttackedByBlack(b, s & 7, s >> 3);
    }
    // The enemy attacks s with the own king lifted (for the own king's capture).
    static bool EnemyAttacksWithoutOwnKing(TChessboard& b, int s)
    {
        TLiftedMan king(b, OwnKing(b));
        return kWhite ? IsSquareAttackedByBlack(b, s & 7, s >> 3) : IsSquareCoveredByWhite(b, s & 7, s >> 3);
    }
    static bool EnemyManAttacks(const TChessboard& b, int s)
    {
        uint8_t found;
        return kWhite ? b.FindBlackPieceAttackingSquare(s & 7, s >> 3, &found) : b.FindWhitePieceAttackingSquare(s & 7, s >> 3, &found);
    }
    static bool OwnManAttacks(const TChessboard& b, int s)
    {
        uint8_t found;
        return kWhite ? b.FindWhitePieceAttackingSquare(s & 7, s >> 3, &found) : b.FindBlackPieceAttackingSquare(s & 7, s >> 3, &found);
    }
    static bool EnPassantIllegal(TChessboard& b, const TMove& m)
    {
        return kWhite ? b.IsWhiteEnPassantIllegal(m) : b.IsBlackEnPassantIllegal(m);
    }
};

template <bool kWhite>
bool PromotionCounts(TChessboard& b, int s, int t, bool bCapture)
{
    using S = TSide<kWhite>;
    const int checker = S::Checker(b);
    if (checker == DOUBLE_CHECK || (checker != NO_CHECK && (!bCapture || t != checker)))
        return false;
    const bool bSafe = (!IsNextTo(t, S::EnemyKing(b)) || S::OwnCovers(b, t)) && !S::EnemyManAttacks(b, t);
    if (bSafe)
        return !attacker_scan::IsPinnedFor<kWhite>(b, s, t);
    // A second white pawn that retakes on the square makes a capture count
    // when Black holds it only once.
    if (!kWhite || !bCapture || checker != NO_CHECK)
        return false;
    // The pawn on the seventh rank two files on, beyond the target's file.
    const int sf = 2 * (t & 7) - (s & 7);
    if (sf < 0 || sf > 7 || b.m_squares[48 + sf] != WHITE_PAWN || !b.CanWhitePawnCaptureOn(t & 7, t >> 3))
        return false;
    const int second = 48 + sf;
    TLiftedMan secondPawn(b, second);
    uint8_t attackers[32];
    return b.ListBlackPiecesAttackingSquare(t & 7, t >> 3, attackers) <= 1;
}

template <bool kWhite>
bool HasPromotion(TChessboard& b)
{
    using S = TSide<kWhite>;
    const int first = kWhite ? 48 : 8, step = kWhite ? 8 : -8;
    for (int s = first; s < first + 8; ++s) {
        // A blocked black pawn promotes by a capture only: its push is refused.
        const bool bBlocked = !kWhite && b.m_squares[s] == BLOCKED_BLACK_PAWN;
        if (b.m_squares[s] != S::Pawn && !bBlocked)
            continue;
        const int f = s & 7, ahead = s + step;
        TLiftedMan pawn(b, s);
        if (!bBlocked && b.m_squares[ahead] == EMPTY && PromotionCounts<kWhite>(b, s, ahead, false))
            return true;
        if (f > 0 && S::IsEnemy(b.m_squares[ahead - 1]) && PromotionCounts<kWhite>(b, s, ahead - 1, true))
            return true;
        if (f < 7 && S::IsEnemy(b.m_squares[ahead + 1]) && PromotionCounts<kWhite>(b, s, ahead + 1, true))
            return true;
    }
    return false;
}

template <bool kWhite>
bool CaptureCounts(TChessboard& b, int t)
{
    using S = TSide<kWhite>;
    const int checker = S::Checker(b);
    const bool bByKing = IsNextTo(t, S::OwnKing(b)) && !S::EnemyAttacksWithoutOwnKing(b, t);
    if (checker != NO_CHECK && t != checker)
        return bByKing;
    if (bByKing || S::OwnManAttacks(b, t))
        return true;
    // En passant of a pawn that has just made its double step.
    const int r = t >> 3, fifth = kWhite ? 4 : 3, step = kWhite ? 8 : -8;
    if (b.m_squares[t] != S::EnemyPawn || r != fifth || !b.m_pParent || b.m_lastMove.m_to != t || b.m_lastMove.m_from != t + 2 * step)
        return false;
    for (int df : {-1, 1}) {
        const int f = (t & 7) + df;
        if (f < 0 || f > 7 || b.m_squares[f + 8 * r] != S::Pawn)
            continue;
        TMove ep{};
        ep.m_from = static_cast<uint8_t>(f + 8 * r);
        ep.m_to = static_cast<uint8_t>(t + step);
        if (!S::EnPassantIllegal(b, ep))
            return true;
    }
    return false;
}

template <bool kWhite>
uint8_t BestGain(TChessboard& b)
{
    if (HasPromotion<kWhite>(b))
        return 9;
    struct TGroup {
        TPieceCode a, c;
        uint8_t value;
    };
    const TPieceCode base = kWhite ? COLOR_BLACK : COLOR_WHITE;
    const TGroup groups[4] = {{TPieceCode(base | KIND_QUEEN), 0, 9},
                              {TPieceCode(base | KIND_ROOK), 0, 5},
                              {TPieceCode(base | KIND_BISHOP), TPieceCode(base | KIND_KNIGHT), 3},
                              {TPieceCode(base | KIND_PAWN), 0, 1}};
    for (const TGroup& g : groups)
        for (int t = 0; t < 64; ++t) {
            // A blocked black pawn is still a pawn to be won.
            const TPieceCode c = b.m_squares[t] == BLOCKED_BLACK_PAWN ? BLACK_PAWN : b.m_squares[t];
            if ((c == g.a || (g.c && c == g.c)) && CaptureCounts<kWhite>(b, t))
                return g.value;
        }
    return 0;
}

} // namespace

uint8_t GetBestImmediateGain(TChessboard& b)
{
    return b.IsWhiteToMove() ? BestGain<true>(b) : BestGain<false>(b);
}

bool KeepsLeadAfterBestImmediateGain(TChessboard& b, int lead)
{
    constexpr int kLargestGain = 9;
    return lead > 0 && (lead > kLargestGain || lead > GetBestImmediateGain(b));
}
