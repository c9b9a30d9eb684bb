#include "search/heuristics/preselectionpredicates/FirstPassPredicates.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "search/heuristics/common/PromotedPieceTrace.h"
#include "search/runtime/SearchContext.h"
#include "board/movegen/AttackTests.h"

namespace {

int8_t IsAlongKingEdgeBeyond(const TChessboard& node, int square, int distance)
{
    const int side = GetBlackKingEdgeSide(node);
    if (side < 0)
        return -1;
    const int d = side == 1 || side == 3 ? std::abs(node.m_blackKingRank - SquareRank(square))
                                         : std::abs(node.m_blackKingFile - SquareFile(square));
    return d > distance ? 1 : 0;
}

} // namespace

bool IsBlackPawnAboveOnFile(const TChessboard& node, int file, int rank)
{
    for (int r = rank + 1; r <= 6; ++r)
        if (node.m_squares[MakeSquare(file, r)] == BLACK_PAWN)
            return true;
    return false;
}

bool IsPawnRunBelowSquareFree(const TChessboard& node, int square)
{
    const int f = SquareFile(square);
    for (int r = SquareRank(square) - 1; r >= 0; --r)
        if (node.m_squares[MakeSquare(f, r)] != EMPTY || IsSquareAttackedByWhite(node, f, r))
            return false;
    return true;
}

int GetBlackKingEdgeSide(const TChessboard& node)
{
    const int f = node.m_blackKingFile, r = node.m_blackKingRank;
    const auto edge = [](int x) { return x < 7 - x ? x : 7 - x; };
    const int line = edge(f) < edge(r) ? edge(f) : edge(r);
    if (line > 1)
        return -1;
    const int lo = line, hi = 7 - line;
    // In a corner, or on the square diagonally next to one.
    if ((f == lo || f == hi) && (r == lo || r == hi))
        return -1;
    if (f == lo)
        return 1;
    if (f == hi)
        return 3;
    return r == lo ? 0 : 2;
}

int8_t IsFarAlongKingEdge(const TChessboard& node, int square) { return IsAlongKingEdgeBeyond(node, square, 1); }

int8_t IsVeryFarAlongKingEdge(const TChessboard& node, int square) { return IsAlongKingEdgeBeyond(node, square, 2); }

bool HasBlockedBlackPawnOnFile(const TChessboard& node, int file)
{
    for (int r = 2; r <= 7; ++r) {
        if (node.m_squares[MakeSquare(file, r)] != BLACK_PAWN || node.m_squares[MakeSquare(file, r - 1)] == EMPTY)
            continue;
        const bool left = file > 0 && IsWhitePiece(node.m_squares[MakeSquare(file - 1, r - 1)]);
        const bool right = file < 7 && IsWhitePiece(node.m_squares[MakeSquare(file + 1, r - 1)]);
        if (!left && !right)
            return true;
    }
    return false;
}

int FindPawnBelowOnFile(const TChessboard& node, int file, int rank, bool& bPassed)
{
    for (int r = rank - 1; r >= 0; --r) {
        const TPieceCode code = node.m_squares[MakeSquare(file, r)];
        if (code == WHITE_PAWN || code == BLACK_PAWN)
            return r;
        if (code != EMPTY)
            bPassed = true;
    }
    return 0;
}

int FindLastMovedBlackOfficer(const TChessboard& node)
{
    const TChessboard* n = &node;
    for (int i = 0; i < 9 && n && n->m_pParent && IsInsideSearch(*n); ++i) {
        const int to = n->m_lastMove.m_to;
        const TPieceCode code = n->m_squares[to];
        const int kind = code & KIND_MASK;
        if (to < 64 && IsBlackPiece(code) && kind >= KIND_BISHOP && kind <= KIND_KNIGHT)
            return node.m_squares[to] == code ? to : -1;
        n = n->m_pParent->m_pParent;
    }
    return -1;
}

namespace {

bool IsTagInForce(const TSolveState& st, uint8_t tag)
{
    for (int i = 0; i < st.m_nActiveUnblockTags && i < 8; ++i)
        if (st.m_activeUnblockTags[i] == tag)
            return true;
    return false;
}

// The entries of the node's unblock-square list that the solving state
// counts, each with its square when it holds one and its tag is in force.
template <class TVisit>
bool AnyTaggedUnblockSquare(const TChessboard& node, TVisit&& visit)
{
    if (!node.m_pContext)
        return false;
    const TSolveState& st = SolveStateOf(node);
    for (int i = 0; i < st.m_guardedFigures.m_nCount && i < 8; ++i) {
        const uint8_t s = node.m_dontLetFigureUnblockSquares[i];
        if (s < 64 && IsTagInForce(st, st.m_unblockTags[i]) && visit(s))
            return true;
    }
    return false;
}

} // namespace

bool HasActiveUnblockTags(const TChessboard& node)
{
    return node.m_pContext && SolveStateOf(node).m_nActiveUnblockTags != 0;
}

bool IsTaggedUnblockSquare(const TChessboard& node, int square)
{
    return AnyTaggedUnblockSquare(node, [square](int s) { return s == square; });
}

bool IsFreeUnblockSquareNear(TChessboard& node, int square)
{
    return AnyTaggedUnblockSquare(node, [&](int s) {
        return SquareDistance(s, square) <= 1 && !IsSquareAttackedByBlack(node, SquareFile(s), SquareRank(s));
    });
}

int GetLeadingEqualScoreRun(const TMove* moves, int count)
{
    if (count <= 1)
        return 1;
    int n = 1;
    while (n < count && moves[n].m_score == moves[0].m_score)
        ++n;
    return n;
}

bool AreWhiteRooksSideBySide(const TChessboard& board)
{
    int rooks[2], n = 0;
    for (int sq = 0; sq < 64 && n < 2; ++sq)
        if (board.m_squares[sq] == WHITE_ROOK)
            rooks[n++] = sq;
    return n == 2 && (SquareFile(rooks[0]) == SquareFile(rooks[1]) || SquareRank(rooks[0]) == SquareRank(rooks[1]));
}

int CountPawnSafeSquaresOnRay(const TChessboard& board, int file, int rank, int df, int dr)
{
    if (df == 0 && dr == 0)
        return 0;
    int n = 0;
    for (int f = file + df, r = rank + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        // Black holds the square with any man but its king; only an
        // undefended pawn among the men covering it leaves it safe.
        uint8_t covering[MAX_ATTACKERS];
        const uint8_t k = board.CollectBlackPiecesCoveringSquareExceptKing(f, r, covering);
        bool bSafe = true;
        for (uint8_t i = 0; i < k && bSafe; ++i) {
            const int c = covering[i] & 63;
            uint8_t defenders[MAX_ATTACKERS * 2];
            bSafe = board.m_squares[c] == BLACK_PAWN && board.ListBlackPiecesAttackingSquare(c & 7, c >> 3, defenders) == 0;
        }
        n += bSafe ? 1 : 0;
    }
    return n;
}
