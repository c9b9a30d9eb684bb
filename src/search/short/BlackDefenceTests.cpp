// Whether Black still has a defence against a quick mate: by piece moves
// only, or by any move but the reversal of the previous one.

#include "search/short/BlackDefenceTests.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

enum class TDepth { MateInOne, MateInTwo };

// The node (White to move, r plies) capped at `cap` plies in its child slot
// with the same parent, when it has more.
TChessboard& Capped(TChessboard& node, uint16_t cap)
{
    if (node.m_shPliesLeft <= cap)
        return node;
    TChessboard& copy = board_scratch::CopyToChildSlot(node);
    copy.m_pParent = node.m_pParent;
    copy.m_shPliesLeft = cap;
    return copy;
}

// White mates within min(plies left, 3) plies.
bool MatesWithinThree(TChessboard& child)
{
    if (child.m_shPliesLeft <= 1)
        return FindMateInOne(child);
    return FindMateInTwo(Capped(child, 3));
}

template <TDepth kDepth>
uint8_t CanBlackPieceMoveAvoid(TChessboard& node)
{
    // Without a ply left White has no time to mate.
    if (!node.m_pContext || node.m_shPliesLeft == 0)
        return 1;
    if (node.IsWhiteToMove())
        return CanBlackPieceMoveAvoid<kDepth>(board_scratch::MakePassChild(node, node.WhiteKingSquare()));
    const bool bPassInCheck = node.m_pParent && node.m_lastMove.m_from == node.m_lastMove.m_to && node.m_pParent->m_whiteKingChecker >= 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!(code & COLOR_BLACK) || IsBlackPawnCode(code))
            continue;
        if (bPassInCheck && s == node.m_pParent->m_whiteKingChecker)
            return 1; // Black takes the white king
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = FilterLegalBlackMoves(node, moves, node.GenerateBlackMovesFromSquare(s, moves));
        if (n == 0)
            continue;
        if (bPassInCheck)
            return 1;
        TLegalBlackReplies walk(node, moves, n);
        while (walk.Next()) {
            TChessboard& child = walk.Child();
            const bool bMate = kDepth == TDepth::MateInOne ? FindMateInOne(child) : MatesWithinThree(child);
            if (!bMate)
                return 1;
        }
        if (walk.Refuted())
            return 1;
    }
    return 0;
}

template <bool kShallow, bool kCheckRule = kShallow>
uint8_t CanBlackDefend(TChessboard& node, const TMove& previous)
{
    if (!node.m_pContext || node.m_shPliesLeft == 0)
        return 1;
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, moves);
    for (int i = 0; i < n; ++i) {
        const TMove m = moves[i];
        if (m.m_from == previous.m_to && m.m_to == previous.m_from)
            continue; // the pendulum swinging back is no defence
        TChessboard& c = board_scratch::CopyToChildSlot(node);
        TMove made = m;
        const TBlackMoveResult answer = c.MakeBlackMove(made, false);
        if (answer == BLACK_MOVE_REFUSED)
            continue;
        if (answer != BLACK_MOVE_MADE)
            return 1;
        if (FindMateInOne(c))
            continue;
        if (kCheckRule && c.m_whiteKingChecker < 0)
            return 1;
        const uint16_t r = c.m_shPliesLeft;
        bool bMate;
        if (r <= 1)
            bMate = FindMateInOne(c);
        else if (kShallow || r <= 3)
            bMate = FindMateInTwo(Capped(c, 3));
        else
            bMate = ProbeNodeWithRegisterB(Capped(c, 5)) != 0;
        if (bMate)
            continue;
        if (m.m_to != previous.m_from)
            return 1;
        // The move only refills the square the previous move left.
        if (r == 1)
            return 1;
        if (r == 3 ? CanBlackPieceMoveAvoid<TDepth::MateInOne>(c) : CanBlackPieceMoveAvoid<TDepth::MateInTwo>(c))
            return 1;
    }
    return 0;
}

} // namespace

uint8_t CanBlackAvoidMateInOneAfterPass(TChessboard& node)
{
    return CanBlackPieceMoveAvoid<TDepth::MateInOne>(node);
}

uint8_t CanBlackAvoidMateInTwo(TChessboard& node)
{
    return CanBlackPieceMoveAvoid<TDepth::MateInTwo>(node);
}

uint8_t CanBlackDefendAgainstQuickMate(TChessboard& node, const TMove& previous)
{
    return CanBlackDefend<false>(node, previous);
}

uint8_t CanBlackDefendAgainstQuickMate1(TChessboard& node, const TMove& previous)
{
    return CanBlackDefend<true>(node, previous);
}

uint8_t CollectBlackPieceMoves(TChessboard& node, const TMove& previous)
{
    return CanBlackDefend<true, false>(node, previous);
}

uint8_t RemoveRepliesRefutedByShortMate(TChessboard& node, TMove* replies, uint8_t n)
{
    uint8_t kept = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& k = board_scratch::CopyToChildSlot(node);
        TMove reply = replies[i];
        if (k.MakeBlackMove(reply, false) != BLACK_MOVE_MADE)
            continue;
        if (MatesWithinThree(k) || FindMateInThree(k))
            continue;
        replies[kept++] = replies[i];
    }
    return kept;
}

bool IsReplyForcedByCheck(TChessboard& node, int from, int to)
{
    TMove checks[MOVE_LIST_SIZE];
    const int n = GenerateWhiteCheckingMoves(node, checks);
    for (TLegalWhiteMoves walk(node, checks, n); walk.Next();) {
        TChessboard& child = walk.Child();
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t legal = FilterLegalBlackMoves(child, replies, GenerateBlackMovesBySquare(child, replies));
        if (legal == 0) {
            if (child.m_blackKingChecker >= 0)
                return true;
            continue;
        }
        if (RemoveRepliesRefutedByShortMate(child, replies, legal) == 1 && replies[0].m_from == from && replies[0].m_to == to)
            return true;
    }
    return false;
}

bool IsMateInFourAfterBlackPass(TChessboard& node)
{
    if (!node.m_pContext || node.m_blackKingChecker >= 0 || node.m_shPliesLeft == 0)
        return false;
    return FindMateInFour(board_scratch::MakePassChild(node, node.BlackKingSquare()));
}
