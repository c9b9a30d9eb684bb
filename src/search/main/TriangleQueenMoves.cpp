#include "search/main/TriangleQueenMoves.h"

#include <utility>

#include "board/node/SpecialHeuristics.h"
#include "search/main/ZugzwangTriangleSearch.h"
#include "search/runtime/SearchContext.h"
#include "board/makers/HeurParams.h"

uint8_t GetTriangleQueenMoves(TChessboard& node, TMove* out)
{
    if (node.m_nWhiteQueens != 1 || node.m_nBlackRooks == 0) {
        node.m_specialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
        node.m_heurParams = ComputeHeurParams(node);
        return 0;
    }
    const uint8_t* q = SolveStateOf(node).m_zugzwangTriangle.m_whiteQueenSquares;
    const uint8_t queen = node.m_whiteQueenSquare;
    if (queen != q[3]) {
        const uint8_t target = queen == q[0] ? q[3] : q[0];
        if (target == 255)
            return 0;
        out[0] = PackMove(queen, target);
        return 1;
    }
    uint8_t n = 0;
    for (const uint8_t target : {q[2], q[1]})
        if (target != 255)
            out[n++] = PackMove(queen, target);
    if (n == 2 && !DoesMoveKeepZugzwangTriangle(node, out[0]))
        std::swap(out[0], out[1]);
    return n;
}

void PutTriangleQueenMovesFirst(TChessboard& node, uint8_t count, TMove* moves)
{
    TMove suggested[2];
    const uint8_t k = GetTriangleQueenMoves(node, suggested);
    // Every suggestion is asked of the entry at i, also after a move to the
    // front brought the entry before it there: the second suggestion may
    // then go in front of the first.
    for (int i = 1; i < count; ++i) {
        for (uint8_t s = 0; s < k; ++s) {
            if (moves[i] == suggested[s]) {
                const TMove found = moves[i];
                for (int j = i; j > 0; --j)
                    moves[j] = moves[j - 1];
                moves[0] = found;
            }
        }
    }
}
