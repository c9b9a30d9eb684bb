#include "search/forcedmate/ForcedMatePreSearch.h"

#include <cstdlib>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/short/BlackDefenceTests.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"
#include "board/predicates/scans/KingZoneCounts.h"

namespace {

// A rook or queen move of the test: onto a line next to the black king,
// crossing to it (not sliding along it), from a square not already on the
// king's lines, and not a far square behind a crowd of men.
bool IsApproach(const TChessboard& node, const TMove& move)
{
    const int king = node.BlackKingSquare();
    const int kf = king & 7, kr = king >> 3;
    const int ff = move.m_from & 7, fr = move.m_from >> 3, tf = move.m_to & 7, tr = move.m_to >> 3;
    const bool bFile = std::abs(tf - kf) <= 1 && tf != ff;
    const bool bRank = std::abs(tr - kr) <= 1 && tr != fr;
    if (!bFile && !bRank)
        return false;
    if (SquareDistance(move.m_to, king) > 3 && GetBlackKingPathCost(node, tf, tr) > 2)
        return false;
    return !IsSquareInBlackKingReach(node, ff, fr);
}

// The arrived piece on the child cannot simply be taken: next to the king it
// is covered (the king lifted), and no other black man reaches it; a
// discovered check needs only the cover.
bool IsApproachSafe(TChessboard& child, const TMove& move)
{
    const int king = child.BlackKingSquare();
    const int t = move.m_to, tf = t & 7, tr = t >> 3;
    const bool bCheck = child.m_blackKingChecker != NO_CHECK;
    const bool bOwnCheck = bCheck && child.m_blackKingChecker == t;
    if (!bCheck || bOwnCheck) {
        if (SquareDistance(t, king) <= 1 && !IsAttackedWithSquareVacated(child, tf, tr, king))
            return false;
        uint8_t found[2];
        return !child.FindBlackPieceReachingSquare(tf, tr, found);
    }
    return SquareDistance(t, king) != 1 || IsAttackedWithSquareVacated(child, tf, tr, king);
}

} // namespace

uint32_t ChooseFFMPreSearchMask(const TChessboard& node, TVerifyHeuristics verifyHeuristics, bool& bTakesEdgeFlag,
                                bool bStrictEdge)
{
    bTakesEdgeFlag = false;
    if (verifyHeuristics == TVerifyHeuristics::WithoutOthers || !node.m_pContext)
        return 0;
    const TSolveState& st = SolveStateOf(node);
    uint32_t mask = node.m_specialHeuristics & ~static_cast<uint32_t>(SH_FINDFORCEDMATE);
    if (st.m_bFFMCycleTwice)
        mask &= ~static_cast<uint32_t>(SH_ASSERTBLACKKINGSURROUNDED);
    if (verifyHeuristics != TVerifyHeuristics::PartlyWithOthers || !(mask & SH_KEEPKINGONTHEEDGE))
        return mask;
    const int officers = node.m_nWhiteKnights + node.m_nWhiteBishops + node.m_nWhiteQueens + node.m_nWhiteRooks;
    bool bSwap;
    if (bStrictEdge ? st.m_bKeepKingOnTheEdgeStrict != 0 : st.m_bEdgeHeuristicByAnalysis != 0) {
        bTakesEdgeFlag = true;
        bSwap = officers == 2 && node.m_nWhiteQueens == 1 && node.m_nWhiteBishops == 1;
    } else {
        bSwap = node.m_nWhiteQueens == 0 && node.m_nWhiteRooks <= 1 && officers >= 4 &&
                SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) >= 3;
    }
    if (bSwap)
        mask = (mask & ~static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE)) | SH_ASSERTBLACKKINGSURROUNDED;
    return mask;
}

namespace {

uint8_t& EdgeFlag(TChessboard& node, bool bStrictEdge)
{
    TSolveState& st = SolveStateOf(node);
    return bStrictEdge ? st.m_bKeepKingOnTheEdgeStrict : st.m_bEdgeHeuristicByAnalysis;
}

} // namespace

TFFMPreSearchHeuristics::TFFMPreSearchHeuristics(TChessboard& node, TVerifyHeuristics verifyHeuristics,
                                                 bool bStrictEdge)
    : m_node(node), m_nMask(node.m_specialHeuristics), m_nHeurParams(node.m_heurParams), m_bStrictEdge(bStrictEdge)
{
    node.m_specialHeuristics = ChooseFFMPreSearchMask(node, verifyHeuristics, m_bEdgeFlagTaken, bStrictEdge);
    if (m_bEdgeFlagTaken)
        EdgeFlag(node, bStrictEdge) = 0;
    node.m_heurParams = ComputeHeurParams(node);
}

TFFMPreSearchHeuristics::~TFFMPreSearchHeuristics()
{
    m_node.m_specialHeuristics = m_nMask;
    m_node.m_heurParams = m_nHeurParams;
    if (m_bEdgeFlagTaken)
        EdgeFlag(m_node, m_bStrictEdge) = 1;
}

bool QuickMateByRookOrQueenNearKing(TChessboard& node)
{
    if (node.m_shPliesLeft <= 10)
        return false;
    TMove moves[ffm_detail::FFM_LIST_ROOM];
    int count = 0;
    for (int s = 0; s < 64 && count < MAX_MOVES; ++s) {
        const TPieceCode piece = node.m_squares[s];
        if ((piece & WHITE_ROOK) == WHITE_ROOK)
            count += node.GenerateWhiteMovesFromSquare(s, moves + count);
    }
    if (count > MAX_MOVES)
        count = MAX_MOVES;
    for (int i = 0; i < count; ++i) {
        if (!IsApproach(node, moves[i]))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        if (!IsApproachSafe(child, move))
            continue;
        const bool bCheck = child.m_blackKingChecker != NO_CHECK;
        if (!bCheck && !IsMateInFourAfterBlackPass(child))
            continue;
        TMove replies[ffm_detail::FFM_LIST_ROOM];
        bool bPass;
        const int n = ffm_detail::CollectLegalReplies(child, replies, bPass);
        if (n == 0) {
            if (bCheck)
                return true;
            continue; // stalemate
        }
        const auto answer = [](TChessboard& next) {
            return static_cast<int8_t>(main_search::RunQuickerMateSolver(next, 9) != 0 ? 1 : 0);
        };
        if (ffm_detail::AnswerReplies<false>(child, replies, n, answer) == 1)
            return true;
    }
    return false;
}
