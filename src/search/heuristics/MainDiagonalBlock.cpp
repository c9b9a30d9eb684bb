// The SH_DONTLEAVEMAINDIAGONAL block of the position test: the black piece
// pinned on the black king's diagonal at the root is not to leave it, while
// the edge switch keeps the king from moving.

#include <vector>

#include "board/Chessboard.h"
#include "board/SpecialHeuristics.h"
#include "search/heuristics/PositionTest.h"
#include "search/heuristics/TrialServices.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"

namespace {

bool OnDiagonalOf(int a, int b)
{
    const int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    return df == dr || df == -dr;
}

} // namespace

int WatchedBlackPieceSquare(const TChessboard& node, int rootSquare)
{
    std::vector<const TChessboard*> line;
    for (const TChessboard* p = &node; p->m_pParent; p = p->m_pParent)
        line.push_back(p);
    int s = rootSquare;
    // From the top of the line down: the watched piece moves on, or is taken.
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        const TMove& move = (*it)->m_lastMove;
        if (move.m_from == move.m_to)
            continue;
        if (move.m_from == s)
            s = move.m_to;
        else if (move.m_to == s)
            return -1;
    }
    return s;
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
                           (node.IsSquareAttackedByWhite(m & 7, m >> 3) && !node.IsSquareAttackedByBlack(m & 7, m >> 3));
        if (!bLost)
            return SearchWhiteMovesVariant(node) ? PT_PASSES : PT_REJECTED;
    }
    if (node.m_pParent->m_squares[m] == WHITE_BISHOP && (m == bk || OnDiagonalOf(m, bk))) {
        if (!node.IsSquareAttackedByWhite(m & 7, m >> 3))
            return PT_REJECTED;
        if (m == s)
            return PT_CONTINUE;
        return FindMateInTwoCapped(node) ? PT_PASSES : PT_REJECTED;
    }
    return PT_CONTINUE;
}
