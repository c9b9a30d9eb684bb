// The heuristics fallback of the main search: when the black king has just
// been driven from the middle onto the edge in a thin minor-piece ending,
// the node is first searched with the king kept on the edge (and the kings
// kept near when White holds the king's neighbourhood with few pieces).
// Heuristics only narrow White's choice, so a mate found that way is one.
// Also the extra-bishop proof of a node where Black's bishop was replaced by
// the right to pass.

#include "search/main/MainSearchServices.h"

#include "board/node/BoardGeometry.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "search/main/MainMateSearch.h"
#include "search/main/QuickerMates.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchResults.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

namespace {

bool IsEdgeSquare(int s)
{
    const int f = s & 7, r = s >> 3;
    return f == 0 || f == 7 || r == 0 || r == 7;
}

// The White nodes each member searches: its own level kind and log.
template <int kLevelKind, bool kLog>
int8_t SearchAsMember(TChessboard& node)
{
    return FindMateNode<TMateSearchKind<kLevelKind, kLog>>(node, 1);
}

// The quick pre-test of a placement: the best-defence analysis tries the
// shorter mates by its own level search.
template <int kLevelKind>
uint8_t QuickPretest(TChessboard& node)
{
    if constexpr (kLevelKind == 0)
        return QuickMateTest(node);
    else
        return QuickMateTestLevel<kLevelKind>(node);
}

} // namespace

bool IsHeuristicsFallbackPosition(TChessboard& node)
{
    if (!node.m_pContext || !SolveStateOf(node).m_bEnableHeurFallback || !node.m_pParent)
        return false;
    const TMove& last = node.m_lastMove;
    if (node.m_squares[last.m_to] != BLACK_KING || IsEdgeSquare(last.m_from) || !IsEdgeSquare(last.m_to))
        return false;
    if (node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks)
        return false;
    const bool bLoneBishop = node.m_nBlackBishops == 1 && node.m_nBlackKnights == 0;
    const bool bOneColour = node.m_nBlackBishops + node.m_nBlackKnights == 0 &&
                            (node.m_specialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && node.OneColorPlayMode() != 0;
    if (!bLoneBishop && !bOneColour)
        return false;
    if (node.m_nWhiteBishops > 1 || !node.m_bWhitePieceSquaresValid)
        return false;
    if (node.m_nBlackBishops && node.m_nWhiteBishops) {
        int black = -1;
        for (int s = 0; s < 64 && black < 0; ++s)
            if (node.m_squares[s] == BLACK_BISHOP)
                black = s;
        if (black >= 0 && SquareColor(black) == SquareColor(node.m_whiteBishopSquares[0]))
            return false;
    }
    return !HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank);
}

template <int kLevelKind, bool kLog>
TSearchResult RetryLevelSearch(TChessboard& node)
{
    TSolveState& st = SolveStateOf(node);
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    const uint8_t inside = st.m_bKingOnEdgePreTry;
    node.m_specialHeuristics |= SH_KEEPKINGONTHEEDGE;
    uint8_t guards[24] = {};
    if (node.m_nWhiteRooks + node.m_nWhiteQueens == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights <= 2 &&
        CollectPawnGuardsAroundBlackKing(node, guards) > 0)
        node.m_specialHeuristics |= SH_AREKINGSNEAR;
    st.m_bKingOnEdgePreTry = 1;
    node.m_heurParams = ComputeHeurParams(node);
    const int8_t found = SearchAsMember<kLevelKind, kLog>(node);
    node.m_specialHeuristics = mask;
    node.m_heurParams = params;
    st.m_bKingOnEdgePreTry = inside;
    return found > 0 ? TSearchResult{SR_MATE} : TSearchResult{SR_NO_MATE};
}

template <int kLevelKind, bool kLog>
bool TestExtraBishopSquares(TChessboard& node)
{
    // The node comes back as it was either way: the Black node above may
    // still read its child.
    const TChessboard original = node;
    const auto restore = [&](bool bMated) {
        node = original;
        return bMated;
    };
    const uint8_t passBits = node.m_moveFlags & MF_ONE_COLOR_MASK;
    node.m_moveFlags = static_cast<uint8_t>(node.m_moveFlags & ~MF_ONE_COLOR_MASK);
    node.m_heurParams = ComputeHeurParams(node);
    const TChessboard saved = node;
    // Pass bits 1 stand for a bishop on the dark squares, 2 on the light.
    for (int i = 0; i < 32; ++i) {
        const int r = i / 4, bit = passBits & 1;
        const int s = 8 * r + 2 * (i % 4) + ((r & 1) ? bit : 1 - bit);
        node = saved;
        node.m_lastMove = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(s));
        if (node.m_squares[s] != EMPTY)
            continue;
        node.m_squares[s] = BLACK_BISHOP;
        ++node.m_nBlackBishops;
        const int wk = node.WhiteKingSquare();
        if (node.m_whiteKingChecker != NO_CHECK && !IsSquareAttackedByBlackExceptKing(node, wk & 7, wk >> 3))
            node.m_whiteKingChecker = NO_CHECK;
        // A bishop placed on the white king's diagonal gives check: White
        // must be searched as in check there.
        const int df = (s & 7) - (wk & 7), dr = (s >> 3) - (wk >> 3);
        if ((df == dr || df == -dr) && geometry::IsOpenLineBetween(node.m_squares, s, wk))
            node.m_whiteKingChecker = node.m_whiteKingChecker == NO_CHECK ? static_cast<int8_t>(s) : DOUBLE_CHECK;
        const bool bQuick = node.m_shPliesLeft > 2 && !(node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES) && QuickPretest<kLevelKind>(node) != 0;
        if (!bQuick && SearchAsMember<kLevelKind, kLog>(node) <= 0)
            return restore(false);
    }
    return restore(true);
}

template TSearchResult RetryLevelSearch<0, false>(TChessboard&);
template TSearchResult RetryLevelSearch<0, true>(TChessboard&);
template TSearchResult RetryLevelSearch<1, false>(TChessboard&);
template TSearchResult RetryLevelSearch<1, true>(TChessboard&);
template TSearchResult RetryLevelSearch<2, false>(TChessboard&);
template TSearchResult RetryLevelSearch<2, true>(TChessboard&);
template bool TestExtraBishopSquares<0, false>(TChessboard&);
template bool TestExtraBishopSquares<0, true>(TChessboard&);
template bool TestExtraBishopSquares<1, false>(TChessboard&);
template bool TestExtraBishopSquares<1, true>(TChessboard&);
template bool TestExtraBishopSquares<2, false>(TChessboard&);
template bool TestExtraBishopSquares<2, true>(TChessboard&);
