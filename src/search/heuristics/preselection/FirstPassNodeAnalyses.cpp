#include "search/heuristics/preselection/FirstPassNodeAnalyses.h"

#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/movegen/AttackTests.h"

namespace {

// Sums a per-square count over the squares within kRadius steps of the
// black king (its own square left out) that lie on the board.
template <int kRadius = 1, class Count>
int SumAroundBlackKing(const TChessboard& node, Count count)
{
    int n = 0;
    for (int df = -kRadius; df <= kRadius; ++df)
        for (int dr = -kRadius; dr <= kRadius; ++dr) {
            const int f = node.m_blackKingFile + df, r = node.m_blackKingRank + dr;
            if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8)
                n += count(f, r);
        }
    return n;
}

int CountEmptyFrom(const TChessboard& node, int f, int r, int df, int dr)
{
    int n = 0;
    for (f += df, r += dr; f >= 0 && f < 8 && r >= 0 && r < 8 && node.m_squares[MakeSquare(f, r)] == EMPTY;
         f += df, r += dr)
        ++n;
    return n;
}

} // namespace

int CountWhiteAttacksAroundBlackKing(const TChessboard& node)
{
    uint8_t list[MAX_ATTACKERS * 2];
    return SumAroundBlackKing(node, [&](int f, int r) { return node.ListWhitePiecesAttackingSquareExt(f, r, list); });
}

int CountWhiteReachAroundBlackKing(const TChessboard& node)
{
    uint8_t list[MAX_ATTACKERS * 2];
    return SumAroundBlackKing(node, [&](int f, int r) { return GetWhitePiecesReachingSquare(node, f, r, list); });
}

int CountFreeSquaresOnKingDiagonal(const TChessboard& node, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    const int df = node.m_blackKingFile > f ? 1 : -1, dr = node.m_blackKingRank > r ? 1 : -1;
    return CountEmptyFrom(node, f, r, df, dr) + CountEmptyFrom(node, f, r, -df, -dr);
}

uint16_t FindWhiteRookShuttle(const TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent || !parent->m_pParent || !parent->m_pParent->m_pParent)
        return 0;
    const TMove w1 = parent->m_lastMove, w2 = parent->m_pParent->m_pParent->m_lastMove;
    if (w1.m_to > 63 || w2.m_to > 63 || node.m_squares[w1.m_to] != WHITE_ROOK || node.m_squares[w2.m_to] != WHITE_ROOK)
        return 0;
    const bool alongRank1 = SquareFile(w1.m_from) != SquareFile(w1.m_to);
    const bool alongRank2 = SquareFile(w2.m_from) != SquareFile(w2.m_to);
    if (alongRank1 != alongRank2)
        return 0;
    const auto line = [&](int square) { return alongRank1 ? SquareFile(square) : SquareRank(square); };
    if (line(w1.m_from) != line(w2.m_to) || line(w1.m_to) != line(w2.m_from))
        return 0;
    return static_cast<uint16_t>((w2.m_to << 8) | w1.m_to);
}

uint8_t FindBlackBishopSquare(const TChessboard& node)
{
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == BLACK_BISHOP)
            return static_cast<uint8_t>(s);
    return 255;
}

