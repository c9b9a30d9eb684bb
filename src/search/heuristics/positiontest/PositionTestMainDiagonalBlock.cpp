// The SH_DONTLEAVEMAINDIAGONAL block of the position test: the black piece
// pinned on the black king's diagonal at the root is not to leave it, while
// the edge switch keeps the king from moving.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/common/WhiteMovesVariant.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"

namespace {

bool OnDiagonalOf(int a, int b)
{
    const int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    return df == dr || df == -dr;
}

} // namespace

int WatchedBlackPieceSquare(const TChessboard& node, int rootSquare)
{
    // Followed from the top of the line down; taken: -1.
    const uint8_t s = node.TraceSquareFromRoot(rootSquare);
    return s < 64 ? s : -1;
}

int FindDiagonalKeySquare(const TChessboard& node)
{
    if (!(node.m_specialHeuristics & SH_DONTLEAVEMAINDIAGONAL) || !node.m_pContext)
        return -1;
    const int root = SolveStateOf(node).m_sqMainDiagonal;
    const int x = root < 64 ? WatchedBlackPieceSquare(node, root) : -1;
    return x >= 0 && OnDiagonalOf(x, node.BlackKingSquare()) ? x : -1;
}

int8_t TestMainDiagonalBlock(TChessboard& node, TMove*, bool&)
{
    const TSolveState& st = SolveStateOf(node);
    if (st.m_sqMainDiagonal >= 64 || !(node.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) || !st.m_bKeepKingOnTheEdgeStrict ||
        !node.m_pParent)
        return PT_CONTINUE;
    const int s = WatchedBlackPieceSquare(node, st.m_sqMainDiagonal);
    const int bk = node.BlackKingSquare();
    const int m = node.m_lastMove.m_to;
    if (s >= 0 && !OnDiagonalOf(s, bk)) {
        // The piece left the diagonal: unless Black's moved man is simply
        // lost, White must show a way on.
        const bool bLost = node.CanWhitePawnCaptureOn(m & 7, m >> 3) ||
                           (IsSquareAttackedByWhite(node, m & 7, m >> 3) && !IsSquareAttackedByBlack(node, m & 7, m >> 3));
        if (!bLost)
            return SearchWhiteMovesVariant(node) ? PT_PASSES : PT_REJECTED;
    }
    if (node.m_pParent->m_squares[m] == WHITE_BISHOP && (m == bk || OnDiagonalOf(m, bk))) {
        if (!IsSquareAttackedByWhite(node, m & 7, m >> 3))
            return PT_REJECTED;
        if (m == s)
            return PT_CONTINUE;
        return FindMateInTwoCapped(node) ? PT_PASSES : PT_REJECTED;
    }
    return PT_CONTINUE;
}
