
#include "board/makers/BlackKingNeighbourhood.h"

#include "board/checks/UncapturableCheckCount.h"
#include "board/movegen/BoardScratch.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/movegen/KingNeighbours.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/movegen/AttackTests.h"

using board_scratch::IsNextTo;
using board_scratch::PieceValueOf;

namespace {

bool IsBlackMan(TPieceCode code)
{
    return (code & COLOR_BLACK) && (code & KIND_MASK);
}

int CountOwnNeighbours(const TChessboard& b)
{
    return king_neighbours::CountNeighbours(b.m_blackKingFile, b.m_blackKingRank,
                                            [&](int f, int r) { return IsBlackMan(b.m_squares[f + 8 * r]); });
}

bool IsEdge(int coordinate)
{
    return coordinate == 0 || coordinate == 7;
}

// Calls visit(square, distance) for the squares within two files and ranks of
// the black king, its own square left out.
template <class F>
void ForKingBox(const TChessboard& b, F&& visit)
{
    int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    for (int f = kf - 2; f <= kf + 2; ++f)
        for (int r = kr - 2; r <= kr + 2; ++r)
            if (f >= 0 && f < 8 && r >= 0 && r < 8 && (f != kf || r != kr))
                visit(f + 8 * r, SquareDistance(f + 8 * r, kf + 8 * kr));
}

// The flags of the directions in which s lies from the king: 1 above, 2
// below, 4 left, 8 right.
int DirectionsFrom(int king, int s)
{
    int flags = 0;
    if ((s >> 3) > (king >> 3))
        flags |= 1;
    if ((s >> 3) < (king >> 3))
        flags |= 2;
    if ((s & 7) < (king & 7))
        flags |= 4;
    if ((s & 7) > (king & 7))
        flags |= 8;
    return flags;
}

} // namespace

bool HasBlackKingFewOwnNeighboursInPawnEnding(const TChessboard& node)
{
    if (node.m_nWhiteQueens + node.m_nWhiteRooks != 0 || node.m_nWhiteBishops + node.m_nWhiteKnights > 1 || node.m_nWhitePawns == 0)
        return false;
    int n = CountOwnNeighbours(node);
    bool corner = IsEdge(node.m_blackKingFile) && IsEdge(node.m_blackKingRank);
    return corner ? n == 0 : n <= 1;
}

bool HasBlackKingFewOwnNeighbours(const TChessboard& node)
{
    int n = CountOwnNeighbours(node);
    bool fileEdge = IsEdge(node.m_blackKingFile), rankEdge = IsEdge(node.m_blackKingRank);
    if (fileEdge && rankEdge)
        return n == 0;
    if (fileEdge || rankEdge)
        return n <= 1;
    return n <= 3;
}

bool IsBlackKingCornerPocketFree(const TChessboard& node)
{
    int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    if (!IsEdge(kf) && !IsEdge(kr))
        return false;
    int other = IsEdge(kf) ? kr : kf;
    if (g_EdgeDistance[other] > 2)
        return false;
    int f = kf <= 3 ? 1 : 6, r = kr <= 3 ? 1 : 6;
    return node.m_squares[f + 8 * r] == EMPTY && !IsSquareAttackedByWhite(node, f, r);
}

bool IsBlackKingCrowdedIn(const TChessboard& node)
{
    if (node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights + node.m_nBlackPawns <= 8)
        return false;
    int king = node.BlackKingSquare();
    int occupied = 0, black = 0, inner = 0, ring = 0, steady = 0, directions = 0;
    ForKingBox(node, [&](int s, int distance) {
        TPieceCode code = node.m_squares[s];
        if (!code)
            return;
        ++occupied;
        if (distance == 1)
            ++inner;
        if (!IsBlackMan(code))
            return;
        ++black;
        if (distance == 2) {
            ++ring;
            directions |= DirectionsFrom(king, s);
            return;
        }
        uint8_t white[40], defenders[40];
        int attackers = GetWhitePiecesReachingSquare(node, s & 7, s >> 3, white);
        if (attackers <= 1 || node.ListBlackPiecesAttackingSquareExt(s & 7, s >> 3, defenders) >= attackers) {
            ++steady;
            directions |= DirectionsFrom(king, s);
        }
    });
    int recorded = (directions & 1) + ((directions >> 1) & 1) + ((directions >> 2) & 1) + ((directions >> 3) & 1);
    if (steady >= 2 && ring >= 2 && recorded >= 3)
        return true;
    return occupied >= 7 && black >= 3 && inner >= 2;
}

uint16_t TChessboard::CountWhiteControlNearBlackKing(uint16_t, uint16_t)
{
    // White's grip starts from the checks Black cannot answer by taking the
    // checking man.
    int score = CountUncapturableWhiteChecks(*this);
    ForKingBox(*this, [&](int s, int distance) {
        int f = s & 7, r = s >> 3;
        uint8_t list[40];
        if (distance == 2) {
            score += ListWhitePiecesAbleToCapture(f, r, list);
            score -= ListBlackPiecesAttackingSquareDirect(f, r, list);
            return;
        }
        int n = GetWhitePiecesReachingSquare(*this, f, r, list);
        for (int i = 0; i < n; ++i)
            score += list[i] >= 64 ? 1 : m_squares[list[i]] == WHITE_QUEEN ? 3 : 2;
        if (IsBlackMan(m_squares[s]) && n > 1)
            ++score;
        n = ListBlackPiecesAttackingSquareDeep(f, r, list);
        for (int i = 0; i < n; ++i)
            score -= list[i] >= 64 ? 1 : 2;
    });
    return static_cast<uint16_t>(score);
}

uint16_t CountBlackMaterialNotAttacked(const TChessboard& node)
{
    int sum = 0;
    for (int s = 0; s < 64; ++s) {
        TPieceCode code = node.m_squares[s];
        if (code == BLACK_PAWN) {
            ++sum;
            continue;
        }
        if (!(code & COLOR_BLACK) || code == BLACK_KING || !(code & KIND_MASK) || IsPinnedOnLineToBlackKing(node, s & 7, s >> 3))
            continue;
        if (code == BLACK_KNIGHT) {
            const geometry::TKnightTargets& t = geometry::g_KnightTargets[s];
            bool free = false;
            for (int i = 0; i < t.m_nTargets && !free; ++i)
                free = !(node.m_squares[t.m_targets[i]] & COLOR_BLACK);
            if (free)
                continue;
        }
        sum += board_scratch::PieceValueOf(code);
    }
    return static_cast<uint16_t>(sum);
}
