// The square from which the white king attacks a key figure: next to one of
// its two squares, reached over usable squares, nearest to the king.

#include "search/heuristics/seasnake/KingApproachSquare.h"

#include <cstring>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/SeaSnakeRecords.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsAttackedByBlack(const TChessboard& node, int s)
{
    return IsSquareAttackedByBlack(node, s & 7, s >> 3);
}

// The neighbours of a square in the scan order: file offsets outer, rank
// offsets inner, the square itself and squares off the board left out.
int Neighbours(int s, int* out)
{
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = (s & 7) + df, r = (s >> 3) + dr;
            if ((df || dr) && OnBoard(f, r))
                out[n++] = f + 8 * r;
        }
    return n;
}

// The key figure moved from its square to the other record square for the
// length of a scope, the guarded-square entry following it.
class TShiftedFigure {
public:
    TShiftedFigure(TChessboard& node, int from, int to, bool bGuardEntry)
        : m_node(node), m_from(from), m_to(to), m_fromCode(node.m_squares[from]), m_toCode(node.m_squares[to])
    {
        std::memcpy(m_guarded, node.m_dontLetFigureUnblockSquares, sizeof m_guarded);
        if (from == to)
            return;
        node.m_squares[to] = m_fromCode;
        node.m_squares[from] = EMPTY;
        if (bGuardEntry)
            for (uint8_t& g : node.m_dontLetFigureUnblockSquares)
                if (g == from)
                    g = static_cast<uint8_t>(to);
    }
    ~TShiftedFigure()
    {
        m_node.m_squares[m_from] = m_fromCode;
        m_node.m_squares[m_to] = m_toCode;
        std::memcpy(m_node.m_dontLetFigureUnblockSquares, m_guarded, sizeof m_guarded);
    }
    TShiftedFigure(const TShiftedFigure&) = delete;
    TShiftedFigure& operator=(const TShiftedFigure&) = delete;

private:
    TChessboard& m_node;
    int m_from, m_to;
    TPieceCode m_fromCode, m_toCode;
    uint8_t m_guarded[8];
};

bool HasRoute(TChessboard& node, int to, const uint8_t* grid)
{
    uint8_t route[64];
    return FindKingPath(node, node.WhiteKingSquare(), to, grid, route) >= 0;
}

} // namespace

uint8_t FindWhiteKingApproachSquare(TChessboard& node, int a, int b, const TSeaSnakeRecord& record)
{
    const int p0 = record.m_sqKeyFigure, p1 = record.m_sqKeyFigureTarget;
    // Squares off the board, or a record whose figure stands on neither of
    // its squares, name no approach.
    if (a < 0 || a > 63 || b < 0 || b > 63 || p0 > 63 || p1 > 63)
        return 255;
    const TPieceCode pc = record.m_pcKeyFigure;
    if (node.m_squares[p0] != pc && node.m_squares[p1] != pc)
        return 255;
    const int figure = node.m_squares[p0] == pc ? p0 : p1;
    const int other = figure == p0 ? p1 : p0;
    const bool bGuardEntry = (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) != 0;
    TSeaSnakeRecord copy = record;
    TSquareList scratch;

    // 1. Usable squares of the king's walk.
    uint8_t grid[64];
    for (int s = 0; s < 64; ++s) {
        scratch.m_nCount = 0;
        grid[s] = !IsAttackedByBlack(node, s) && IsSeaSnakeKingSquare<SEA_SNAKE_0>(node, s & 7, s >> 3, copy, scratch, nullptr) != 0 ? 1 : 0;
    }
    grid[a] = grid[b] = 0;

    // 2. Next to a or b: a square the key square is no longer covered from.
    const int wk = node.WhiteKingSquare();
    int best = 255;
    for (const int t : {a, b}) {
        int around[8];
        const int nAround = Neighbours(t, around);
        for (int i = 0; i < nAround; ++i) {
            const int n = around[i];
            const TPieceCode code = node.m_squares[n];
            if (IsWhitePiece(code) && code != WHITE_KING)
                continue;
            if (IsAttackedByBlack(node, n)) {
                if (n == other)
                    continue;
                bool bStillAttacked;
                {
                    TShiftedFigure shifted(node, figure, other, false);
                    bStillAttacked = IsAttackedByBlack(node, n);
                }
                if (bStillAttacked)
                    continue;
                if (code == EMPTY || code == WHITE_KING || code == BLACK_PAWN) {
                    TShiftedFigure onP1(node, figure, p1, bGuardEntry);
                    scratch.m_nCount = 0;
                    grid[n] = SearchBlackKingEscape<SEA_SNAKE_0>(node, n & 7, n >> 3, copy, scratch, false, nullptr);
                }
            }
            int next[8];
            const int nNext = Neighbours(n, next);
            bool bReach = false;
            for (int k = 0; k < nNext && !bReach; ++k)
                bReach = grid[next[k]] != 0;
            if (!bReach || !HasRoute(node, n, grid))
                continue;
            uint8_t cover;
            bool bCovered;
            {
                board_scratch::TSquareOverride emptied(node, p0, EMPTY);
                bCovered = node.FindBlackPieceCoveringSquare(t & 7, t >> 3, &cover) && cover != n;
            }
            if (bCovered)
                continue;
            if (best == 255 || SquareDistance(n, wk) < SquareDistance(best, wk))
                best = n;
        }
    }
    if (best != 255)
        return static_cast<uint8_t>(best);

    // 4-5. A square next to a black man that guards the black king.
    const int holder = node.m_squares[a] != EMPTY ? a : b;
    if (node.m_squares[holder] == BLACK_KNIGHT)
        return 255;
    const int bk = node.BlackKingSquare();
    for (const int t : {a, b}) {
        int around[8];
        const int nAround = Neighbours(t, around);
        for (int i = 0; i < nAround; ++i) {
            const int n = around[i];
            if (!IsBlackPiece(node.m_squares[n]) || SquareDistance(n, bk) != 1 ||
                !IsSquareAttackedByWhite(node, n & 7, n >> 3))
                continue;
            int beside[8];
            const int nBeside = Neighbours(n, beside);
            for (int k = 0; k < nBeside; ++k) {
                const int s = beside[k];
                const TPieceCode code = node.m_squares[s];
                if ((code == EMPTY || code == WHITE_KING) && !IsAttackedByBlack(node, s) && (s == wk || HasRoute(node, s, grid)))
                    return static_cast<uint8_t>(s);
            }
        }
    }
    return 255;
}
