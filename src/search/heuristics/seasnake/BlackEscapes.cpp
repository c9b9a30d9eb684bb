// Black's escapes after White got out of check: every reply is tried with a
// quicker-mate look-up, and a reply that survives it may still be answered
// by the checker being forced back, a search with additional moves, or a
// white pawn's promotion.

#include "search/heuristics/seasnake/BlackEscapes.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "search/heuristics/seasnake/AdditionalMovesSearch.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/QuietMateThreats.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/makers/HeurParams.h"

namespace {

enum class TTry { Escapes, Refuted, Survives };

// The shuttling black man of the sea-snake record: its two squares and code.
struct TPendulum {
    uint8_t m_sq1, m_sq2, m_code;
    bool Moves(const TChessboard& node, const TMove& r) const
    {
        return (r.m_from == m_sq1 || r.m_from == m_sq2) && node.m_squares[r.m_from] == m_code;
    }
    bool On(int s) const { return s == m_sq1 || s == m_sq2; }
};

TPendulum PendulumOf(const TChessboard& node)
{
    const TSeaSnakeRecord& ss = node.m_pContext->Fields().m_SeaSnake;
    return {ss.m_sqKeyFigure, ss.m_sqKeyFigureTarget, ss.m_pcKeyFigure};
}

bool IsBlackPawnPush(const TChessboard& node, const TMove& r)
{
    return node.m_squares[r.m_from] == BLACK_PAWN && node.m_squares[r.m_to] == EMPTY;
}

// Make the reply in the child slot and look for a quicker mate there.
TTry TryReply(TChessboard& node, const TMove& r, const TPendulum& pendulum, TChessboard*& pChild)
{
    TChessboard& child = board_scratch::CopyToChildSlot(node);
    pChild = &child;
    TMove made = r;
    const TBlackMoveResult answer = child.MakeBlackMove(made, false);
    if (answer == BLACK_MOVE_REFUSED)
        return TTry::Refuted; // not a move: nothing to escape with
    if (answer != BLACK_MOVE_MADE)
        return TTry::Escapes;
    if ((made.m_flags & MOVE_PROMOTION_MASK) != 0 && !TestWhiteKingNeighbourhoodForSquare(child, made.m_to))
        return TTry::Escapes;
    child.m_specialHeuristics &= ~SH_SEASNAKE;
    child.m_heurParams = ComputeHeurParams(child);
    const bool bAway = pendulum.Moves(node, r) && !pendulum.On(r.m_to);
    const uint8_t mate = bAway ? LookForQuickerMate<11>(child) : LookForQuickerMate<9>(child);
    return mate ? TTry::Refuted : TTry::Survives;
}

// A black pawn diagonally in front of the first-rank square q that is not
// pinned for the step onto q gives the additional-moves search two more plies.
uint16_t AdditionalMovesBudget(const TChessboard& node, const TChessboard& child, int q)
{
    if (q >= 8 || node.m_nBlackPawns == 0)
        return 9;
    for (int pawn : {q & 7 ? q + 7 : -1, (q & 7) != 7 ? q + 9 : -1}) {
        if (pawn >= 0 && child.m_squares[pawn] == BLACK_PAWN && !attacker_scan::IsPinnedFor<false>(child, pawn, q))
            return 11;
    }
    return 9;
}

bool HasBlackPawnOnFirstTwoRanks(const TChessboard& node)
{
    for (int s = 0; s < 16; ++s)
        if (node.m_squares[s] == BLACK_PAWN)
            return true;
    return false;
}

// White promotes the pawn on s (seventh rank) safely: a capture of the
// checking man on the last rank when White is in check, else a step or a
// capture Black cannot answer on the new square.
bool CanPawnPromoteSafely(TChessboard& child, int s)
{
    const int f = s & 7;
    board_scratch::TLiftedMan lifted(child, s);
    const int checker = child.m_whiteKingChecker;
    if (checker >= 0) {
        if (checker >= 64 || checker < 56 || !((f > 0 && checker == s + 7) || (f < 7 && checker == s + 9)))
            return false;
        return !CanBlackCaptureOn(child, checker) && !attacker_scan::IsPinnedFor<true>(child, s, checker);
    }
    if (child.m_squares[s + 8] == EMPTY && !CanBlackCaptureOn(child, s + 8) && !attacker_scan::IsPinnedFor<true>(child, s, s + 8))
        return true;
    for (int side : {-1, 1}) {
        if ((side < 0 && f == 0) || (side > 0 && f == 7))
            continue;
        const int t = s + 8 + side;
        if (!(child.m_squares[t] & COLOR_BLACK))
            continue;
        if (!CanBlackCaptureOn(child, t)) {
            if (!attacker_scan::IsPinnedFor<true>(child, s, t))
                return true;
            continue;
        }
        // A second pawn beside takes over the capture; Black may retake once.
        const int other = s + 2 * side;
        if (f + 2 * side < 0 || f + 2 * side > 7 || child.m_squares[other] != WHITE_PAWN)
            continue;
        if (!child.CanWhitePawnCaptureOn(t & 7, t >> 3))
            continue;
        board_scratch::TLiftedMan second(child, other);
        uint8_t attackers[16];
        if (child.ListBlackPiecesAttackingSquare(t & 7, t >> 3, attackers) <= 1)
            return true;
    }
    return false;
}

bool CanSomePawnPromoteSafely(TChessboard& child)
{
    for (int s = 48; s < 56; ++s)
        if (child.m_squares[s] == WHITE_PAWN && CanPawnPromoteSafely(child, s))
            return true;
    return false;
}

// A reply that survived the look-up in the evasion test: true when it is an
// escape, false when one of the patterns refutes it.
bool SurvivorEscapes(TChessboard& node, TChessboard& child, const TMove& r, const TPendulum& pendulum, int x, int y)
{
    const int q = r.m_to;
    const bool bQuiet = r.m_from == r.m_to || node.m_squares[q] == EMPTY;
    if (!bQuiet)
        return true;
    if (r.m_from == x) {
        if (child.m_whiteKingChecker >= 0 && !TestWhiteKingNeighbourhoodForSquare(child, q))
            return true;
        if (IsReplyForcedByCheck(child, q, y))
            return false;
        const uint16_t budget = AdditionalMovesBudget(node, child, q);
        if (node.m_pContext->Fields().m_SeaSnake.m_bPawnsChecked == 0 || child.m_nBlackPawns == 0 ||
            !HasBlackPawnOnFirstTwoRanks(child))
            return true;
        return !FindMateWithAdditionalMovesAfterPromotion(child, budget, static_cast<uint8_t>(q), static_cast<uint8_t>(y));
    }
    if (!pendulum.Moves(node, r))
        return true;
    if (CanSomePawnPromoteSafely(child))
        return false;
    if (pendulum.On(q))
        return !IsReplyForcedByCheck(child, x, y);
    return true;
}

} // namespace

bool CanBlackEscapeAfterCheckerCaptured(TChessboard& node)
{
    if (!node.m_pContext || node.m_shPliesLeft == 0)
        return true;
    const TPendulum pendulum = PendulumOf(node);
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, replies);
    for (int i = 0; i < n; ++i) {
        if (IsBlackPawnPush(node, replies[i]))
            continue;
        TChessboard* child = nullptr;
        if (TryReply(node, replies[i], pendulum, child) != TTry::Refuted)
            return true;
    }
    return false;
}

bool CanBlackEscapeAfterCheckEvasion(TChessboard& node)
{
    if (!node.m_pContext || node.m_shPliesLeft == 0 || !node.m_pParent)
        return true;
    const TPendulum pendulum = PendulumOf(node);
    const int x = node.m_pParent->m_lastMove.m_to;
    const int y = node.m_pParent->m_lastMove.m_from;
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, replies);
    for (int i = 0; i < n; ++i) {
        const TMove r = replies[i];
        if ((r.m_from == x && r.m_to == y) || IsBlackPawnPush(node, r))
            continue;
        TChessboard* child = nullptr;
        const TTry tried = TryReply(node, r, pendulum, child);
        if (tried == TTry::Escapes)
            return true;
        if (tried == TTry::Survives && SurvivorEscapes(node, *child, r, pendulum, x, y))
            return true;
    }
    return false;
}
