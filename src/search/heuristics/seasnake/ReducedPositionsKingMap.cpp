// The sea-snake king map of a node: where the white king may stand while
// Black is to move so that only the key figure's swing escapes, stored with
// the node's reduced position, and the turn-back square of the king's walk.

#include "search/heuristics/seasnake/ReducedPositions.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/heuristics/seasnake/SeaSnakeKingRoutes.h"
#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"
#include "search/runtime/SearchProblem.h"

namespace {

// bTraced: the variant that admits the present squares of the figures the
// structure recorded without the square test, and overwrites an earlier
// record of the reduced position; it has no fallback of its own.
template <TSeaSnakeMember kMember, bool bTraced = false>
void CollectKingPathsOf(TChessboard& node, TSeaSnakeRecord& data, uint8_t* kingMap, TResolvedSquares& resolved)
{
    const int approach = data.m_sqSeaSnakeFrom, p2 = data.m_sqKeyFigure, p1 = data.m_sqKeyFigureTarget;
    TSquareList traced;
    if (bTraced && node.m_pProblem && !node.m_pProblem->m_setRestrictedMoves.empty())
        CollectCurrentSquaresOfRecordedFigures(node, traced);
    for (int s = 0; s < 64; ++s)
        kingMap[s] = ADMIT_AFTER_PAWNS;
    if (approach < 64)
        kingMap[approach] = 1;
    for (int s : {p2, p1})
        if (s < 64)
            kingMap[s] = 0;
    // Squares from which the walk must go on through the king moves of the
    // mating lines found there.
    std::map<int8_t, TSquareList> pending;
    for (int f = 0; f < 8; ++f) {
        for (int r = 0; r < 8; ++r) {
            const int s = MakeSquare(f, r);
            if (traced.Holds(static_cast<uint8_t>(s))) {
                kingMap[s] = 1;
                continue;
            }
            if (s == approach || s == p2 || s == p1)
                continue;
            TSquareList list;
            uint8_t bPawns = 0;
            const uint8_t result = IsSeaSnakeKingSquare<kMember>(node, f, r, data, list, &bPawns);
            kingMap[s] = result;
            if (result == 1 && list.m_nCount > 0) {
                pending[static_cast<int8_t>(s)] = list;
                kingMap[s] = 0;
            } else if (result != 1 && bPawns) {
                kingMap[s] = ADMIT_AFTER_PAWNS;
            }
        }
    }
    for (bool bResolved = true; bResolved && !pending.empty();) {
        bResolved = false;
        for (auto it = pending.begin(); it != pending.end() && !bResolved; ++it) {
            for (int i = 0; i < it->second.m_nCount && !bResolved; ++i) {
                uint8_t route[64];
                const int from = it->second.m_squares[i];
                bResolved = approach >= 64 || FindKingPath(node, from, approach, kingMap, route) > 0;
            }
            if (bResolved) {
                kingMap[static_cast<uint8_t>(it->first)] = 1;
                resolved[it->first] = it->second;
                pending.erase(it);
            }
        }
    }
    if (bTraced)
        ReplaceReducedPosition(node, data, kingMap, p2, p1, approach, resolved);
    else
        AddReducedPosition(node, data, kingMap, p2, p1, approach, resolved);
    const TKingRouteDataPtr record = FindReducedPosition(node, data, p2, p1);
    if (!record)
        data.m_sqSeaSnakeTo = NO_SQUARE;
    const int limit = record ? std::min(node.m_shPliesLeft / 2 + 1, 32) : 0;
    for (int n = 1; n < limit; ++n) {
        const auto start = std::chrono::steady_clock::now();
        data.m_sqSeaSnakeTo = FindTriangulationStep(node, n, approach, *record, TSquareList64{}, approach, nullptr);
        const auto took = std::chrono::steady_clock::now() - start;
        // Long walks cost more with each step; one slow search ends the loop.
        if (data.m_sqSeaSnakeTo != NO_SQUARE || (n >= 16 && took >= std::chrono::milliseconds(500)))
            break;
    }
    // No turn-back square: when the root is restricted to the structure's
    // first moves, the figures it recorded are followed to where they stand
    // now and the map is built again with their squares open to the king.
    if (!bTraced && data.m_sqSeaSnakeTo == NO_SQUARE && node.m_pProblem && !node.m_pProblem->m_setRestrictedMoves.empty())
        CollectKingPathsOf<kMember, true>(node, data, kingMap, resolved);
}

} // namespace

void CollectKingPaths(TChessboard& node, TSeaSnakeRecord& data, uint8_t* kingMap, TResolvedSquares& resolved)
{
    CollectKingPathsOf<SEA_SNAKE_0>(node, data, kingMap, resolved);
}

int SeaSnakeLevelOf(const TChessboard& node)
{
    return node.m_pContext ? node.m_pContext->Fields().m_chSeaSnakeCount : 0;
}

void CollectKingPathsAtLevel(TChessboard& node, TSeaSnakeRecord& data, uint8_t* kingMap, TResolvedSquares& resolved, int level)
{
    if (level >= 2)
        CollectKingPathsOf<SEA_SNAKE_0>(node, data, kingMap, resolved);
    else if (level == 1)
        CollectKingPathsOf<SEA_SNAKE_1>(node, data, kingMap, resolved);
    else
        CollectKingPathsOf<SEA_SNAKE_2>(node, data, kingMap, resolved);
}
