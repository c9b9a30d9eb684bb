// Can White's queen alone force the position back to a reference (or win
// Black's queen) while every Black reply is met?  The forcing lines found
// are kept as a tree of moves.

#include "search/heuristics/preselection/QueenManoeuvreTree.h"

#include <algorithm>
#include <iterator>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

bool SameSquares(const TChessboard& a, const TChessboard& b)
{
    return geometry::AreSquaresEqual(a.m_squares, b.m_squares);
}

// Black could take the white man on s: the king where White does not cover
// it, or (unless another man checks the black king) another black man.
bool IsExposedTo(TChessboard& node, int s)
{
    const int king = node.BlackKingSquare();
    const int checker = node.m_blackKingChecker;
    if (SquareDistance(s, king) == 1) {
        board_scratch::TLiftedMan lifted(node, king);
        if (!IsSquareCoveredByWhite(node, s & 7, s >> 3))
            return true;
    }
    if (checker != NO_CHECK && checker != s)
        return false;
    uint8_t found[2];
    return node.FindBlackPieceReachingSquare(s & 7, s >> 3, found);
}

// A short mate after the reply: one move, two, or two on a copy capped at
// three plies.
bool IsReplyMatedSoon(TChessboard& node, TChessboard& child, uint8_t n)
{
    if (FindMateInOne(child))
        return true;
    if (n < 4)
        return false;
    const uint16_t r = child.m_shPliesLeft;
    if (r <= 1)
        return FindMateInOne(child);
    if (r <= 3)
        return FindMateInTwo(child);
    TChessboard& capped = board_scratch::CopyToChildSlot(child);
    capped.m_shPliesLeft = 3;
    capped.m_pParent = &node;
    return FindMateInTwo(capped);
}

template <bool bKingOnly>
bool BlackStep(TChessboard& node, uint8_t n, TMoveTree& tree, const TChessboard& reference, bool forced)
{
    if (n == 0)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    uint8_t count;
    if constexpr (bKingOnly)
        count = node.GenerateBlackKingMoves(node.m_blackKingFile, node.m_blackKingRank, moves);
    else
        count = GenerateBlackMovesBySquare(node, moves);
    count = FilterLegalBlackMoves(node, moves, count);
    if (count == 0)
        return true;
    const bool bForced = forced && count == 1;
    const int wk = node.WhiteKingSquare();
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& m = moves[i];
        if ((m.m_from >> 3) == 7 && node.m_squares[m.m_from - 8] == WHITE_PAWN)
            continue;
        if (node.m_squares[m.m_from] == BLACK_PAWN && node.m_blackKingChecker == NO_CHECK &&
            SquareDistance(m.m_to, wk) > 2 && SquareDistance(m.m_from, wk) > 2)
            continue;
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove made = m;
        const TBlackMoveResult result = child.MakeBlackMove(made, false);
        if (result == BLACK_MOVE_REFUSED)
            continue;
        if (result == BLACK_MOVE_REFUTES || TestPositionByHeuristics<false>(child, nullptr) > 0)
            return false;
        if (IsReplyMatedSoon(node, child, n))
            continue;
        TMoveTree& next = AppendMoveTreeEntry(tree, m);
        if (!ExtendQueenManoeuvreTree(child, static_cast<uint8_t>(n - 1), next, reference, bForced)) {
            RemoveMoveTreeEntry(tree, m);
            return false;
        }
    }
    return true;
}

bool WhiteStep(TChessboard& node, uint8_t n, TMoveTree& tree, const TChessboard& reference, bool forced)
{
    if (SameSquares(node, reference))
        return true;
    if (node.m_nWhiteQueens == 0)
        return false;
    int q = 0;
    while (q < 64 && node.m_squares[q] != WHITE_QUEEN)
        ++q;
    if (q == 64)
        return false;
    if (forced && !IsExposedTo(node, q) && node.m_whiteKingChecker == NO_CHECK) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        if (child.MakeWhitePassMove()) {
            TMoveTree& next = AppendMoveTreeEntry(tree, PackMove(0, 0));
            if (BuildQueenManoeuvreTree(child, static_cast<uint8_t>(n - 1), next, child, false))
                return true;
            RemoveMoveTreeEntry(tree, PackMove(0, 0));
        }
    }
    TMove moves[MOVE_LIST_SIZE];
    uint8_t count = node.GenerateWhiteMovesFromSquare(q, moves);
    if (n > 10) {
        uint8_t mate = 0, marked = 0;
        count = PreselectWhiteMoves(node, count, moves, &mate, &marked, 0, nullptr);
        if (mate)
            return true;
    }
    for (TLegalWhiteMoves walk(node, moves, count); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        const int s = moves[i].m_to;
        if (node.m_squares[s] == BLACK_QUEEN && !IsExposedTo(child, s))
            return true;
        if (n == 1 && child.m_blackKingChecker != NO_CHECK) {
            TMove replies[MOVE_LIST_SIZE];
            const uint8_t nReplies = FilterLegalBlackMoves(child, replies, child.GenerateBlackMovesOutOfCheck(replies));
            if (nReplies == 1) {
                // A reply after which White can no longer win is no success,
                // as it ends any line of Black's steps with false.
                TChessboard& g = board_scratch::CopyToChildSlot(child);
                if (g.MakeBlackMove(replies[0], false) == BLACK_MOVE_MADE && SameSquares(g, reference))
                    return true;
            }
        }
        TMoveTree& next = AppendMoveTreeEntry(tree, moves[i]);
        if (ExtendQueenManoeuvreTree(child, static_cast<uint8_t>(n - 1), next, reference, forced))
            return true;
        RemoveMoveTreeEntry(tree, moves[i]);
    }
    return false;
}

} // namespace

TMoveTree& AppendMoveTreeEntry(TMoveTree& tree, const TMove& move)
{
    tree.push_back(TMoveTreeEntry{move, {}});
    return tree.back().m_children;
}

void RemoveMoveTreeEntry(TMoveTree& tree, const TMove& move)
{
    // The newest entry first: promotions share their squares.
    const auto it = std::find_if(tree.rbegin(), tree.rend(), [&](const TMoveTreeEntry& e) {
        return e.m_move.m_from == move.m_from && e.m_move.m_to == move.m_to;
    });
    if (it != tree.rend())
        tree.erase(std::next(it).base());
}

bool BuildQueenManoeuvreTree(TChessboard& node, uint8_t n, TMoveTree& tree, const TChessboard& reference, bool forced)
{
    return (n & 1) ? WhiteStep(node, n, tree, reference, forced) : BlackStep<true>(node, n, tree, reference, forced);
}

bool ExtendQueenManoeuvreTree(TChessboard& node, uint8_t n, TMoveTree& tree, const TChessboard& reference, bool forced)
{
    return (n & 1) ? WhiteStep(node, n, tree, reference, forced) : BlackStep<false>(node, n, tree, reference, forced);
}
