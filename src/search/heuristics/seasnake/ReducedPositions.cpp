// The reduced positions of the sea snake: many positions of one search share
// the position without the white king and the key figure, so the king map
// and the walks over it are built once for each.

#include "search/heuristics/seasnake/ReducedPositions.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "board/node/Chessboard.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/heuristics/seasnake/SeaSnakeKingRoutes.h"
#include "search/runtime/SearchProblem.h"

namespace {

// One section for the reduced-position maps of every problem; re-entrant,
// since the find-or-build step stores while it holds it.
std::recursive_mutex& ReducedPositionSection()
{
    static std::recursive_mutex section;
    return section;
}

using TKey = std::array<uint8_t, 64>;

TKey ReducedKey(const TChessboard& node, const TSeaSnakeRecord& data, int a, int b)
{
    TKey key;
    MakeReducedPosition(node, data, key.data(), a, b);
    return key;
}

// A line piece a step beside `anchor` that could be the key figure
// shuttling towards `other` (the pendulum rules of the locator).
bool IsShuttlingPieceAt(const uint8_t* s, int anchor, int square, int other)
{
    const TPieceCode code = s[square];
    if (!IsBlackPiece(code) || code == BLACK_KING)
        return false;
    const bool bDiagonal = (square & 7) != (anchor & 7) && (square >> 3) != (anchor >> 3);
    const bool bShares = other < 64 && ((square & 7) == (other & 7) || (square >> 3) == (other >> 3));
    return ((code & KIND_BISHOP) && bDiagonal && bShares) || ((code & KIND_ROOK) && !bDiagonal && !bShares);
}

TKingRouteDataPtr BuildRecord(TChessboard& node, const uint8_t* kingMap, int approach, const TResolvedSquares& resolved)
{
    auto record = std::make_shared<TKingRouteData>();
    std::memcpy(record->m_kingMap, kingMap, 64);
    record->m_restrictions.m_successors = resolved;
    BuildKingRouteData(node, *record, approach);
    record->m_bShortDepth = node.m_shPliesLeft < 9 ? 1 : 0;
    return record;
}

void Store(TChessboard& node, const TSeaSnakeRecord& data, const uint8_t* kingMap, int p2, int p1, int approach,
           const TResolvedSquares& resolved, bool bReplace)
{
    if (!node.m_pProblem)
        return;
    const TKey key = ReducedKey(node, data, p2, p1);
    auto& map = SeaSnakeDataOf(*node.m_pProblem).m_mapReducedPositions;
    if (!bReplace) {
        std::lock_guard<std::recursive_mutex> lock(ReducedPositionSection());
        const auto it = map.find(key);
        if (it != map.end() && !it->second->m_bShortDepth)
            return;
    }
    // Built outside the section, published whole inside it.
    TKingRouteDataPtr record = BuildRecord(node, kingMap, approach, resolved);
    std::lock_guard<std::recursive_mutex> lock(ReducedPositionSection());
    map[key] = std::move(record);
}

// Whether the squares are adjacent, and whether both hold at least value 1.
inline bool Admitted(const uint8_t* map, int file, int rank) { return OnBoard(file, rank) && map[MakeSquare(file, rank)] >= 1; }

// The third square of a triangle on s and its neighbour n, or -1.
int TriangleThird(const uint8_t* map, int s, int n)
{
    const int sf = s & 7, sr = s >> 3, nf = n & 7, nr = n >> 3;
    auto pick = [&](int f1, int r1, int f2, int r2) {
        if (Admitted(map, f1, r1))
            return MakeSquare(f1, r1);
        if (Admitted(map, f2, r2))
            return MakeSquare(f2, r2);
        return -1;
    };
    int t = -1;
    if (sf == nf) {
        if (sf > 0)
            t = pick(sf - 1, sr, nf - 1, nr);
        if (t < 0 && sf < 7)
            t = pick(sf + 1, sr, nf + 1, nr);
    } else if (sr == nr) {
        if (sr > 0)
            t = pick(sf, sr - 1, nf, nr - 1);
        if (t < 0 && sr < 7)
            t = pick(sf, sr + 1, nf, nr + 1);
    } else {
        t = pick(sf, nr, nf, sr);
    }
    return t;
}

void MarkTriangles(TKingRouteData& data)
{
    uint8_t* map = data.m_kingMap;
    for (int f = 0; f < 8; ++f) {
        for (int r = 0; r < 8; ++r) {
            const int s = MakeSquare(f, r);
            if (map[s] < 1)
                continue;
            for (int x = f - 1; x <= f + 1; ++x) {
                for (int y = r - 1; y <= r + 1; ++y) {
                    if (!OnBoard(x, y) || (x == f && y == r) || map[MakeSquare(x, y)] != 1)
                        continue;
                    const int n = MakeSquare(x, y);
                    const int t = TriangleThird(map, s, n);
                    if (t < 0)
                        continue;
                    const int corners[3] = {s, n, t};
                    int least = data.m_routeLength[s];
                    for (int c : corners)
                        least = std::min<int>(least, data.m_routeLength[c]);
                    const bool bAllLeast = data.m_routeLength[n] == least && data.m_routeLength[t] == least &&
                                           data.m_routeLength[s] == least;
                    for (int c : corners)
                        if (bAllLeast || data.m_routeLength[c] != least)
                            map[c] = 2;
                }
            }
        }
    }
}

} // namespace

void TKingRouteData::Init()
{
    std::memset(m_kingMap, 0xFF, sizeof m_kingMap);
    std::memset(m_routeLength, -1, sizeof m_routeLength);
    std::memset(m_firstStep, 0xFF, sizeof m_firstStep);
    m_lstReachable.m_nCount = 0;
    m_bShortDepth = 0;
    m_restrictions.m_successors.clear();
}

void TKingRouteData::CopyFrom(const TKingRouteData& source)
{
    std::memcpy(m_kingMap, source.m_kingMap, sizeof m_kingMap);
    std::memcpy(m_routeLength, source.m_routeLength, sizeof m_routeLength);
    std::memcpy(m_firstStep, source.m_firstStep, sizeof m_firstStep);
    m_lstReachable = source.m_lstReachable;
    m_bShortDepth = source.m_bShortDepth;
    source.m_restrictions.m_lock.EnterShared();
    m_restrictions.m_successors = source.m_restrictions.m_successors;
    source.m_restrictions.m_lock.LeaveShared();
}

TSeaSnakeProblemData& SeaSnakeDataOf(TSearchProblem& problem)
{
    std::lock_guard<std::recursive_mutex> lock(ReducedPositionSection());
    if (!problem.m_SeaSnakeData)
        problem.m_SeaSnakeData = TOpaqueOwner<TSeaSnakeProblemData>(
            new TSeaSnakeProblemData, [](TSeaSnakeProblemData* p) { delete p; },
            [](const TSeaSnakeProblemData& p) { return new TSeaSnakeProblemData(p); });
    return *problem.m_SeaSnakeData;
}

void ResetSeaSnakeData(TSearchProblem& problem)
{
    std::lock_guard<std::recursive_mutex> lock(ReducedPositionSection());
    problem.m_SeaSnakeData.Reset();
}

void CopySeaSnakeData(TSearchProblem& copy, const TSearchProblem& source)
{
    std::lock_guard<std::recursive_mutex> lock(ReducedPositionSection());
    copy.m_SeaSnakeData = source.m_SeaSnakeData.Clone();
}

void SetGuardDuties(TChessboard& node, const TGuardDutyMap& duties)
{
    if (node.m_pProblem)
        SeaSnakeDataOf(*node.m_pProblem).m_mapGuardDuties = duties;
}

bool MakeReducedPosition(const TChessboard& node, const TSeaSnakeRecord& data, uint8_t* s, int a, int b)
{
    std::memcpy(s, node.m_squares, 64);
    for (int i = 0; i < 64; ++i) {
        if (s[i] == WHITE_KING) {
            s[i] = EMPTY;
            break;
        }
    }
    if (data.m_sqKeyFigure < 64) {
        const int figure = LocateKeyFigure(node, data);
        if (figure >= 64)
            return false;
        s[figure] = EMPTY;
        return true;
    }
    for (int g : {a, b}) {
        if (g >= 0 && g < 64 && IsBlackPiece(s[g]) && s[g] != BLACK_PAWN && s[g] != BLACK_KING) {
            s[g] = EMPTY;
            return true;
        }
    }
    const int anchors[2][2] = {{b, a}, {a, b}};
    for (const auto& pair : anchors) {
        const int anchor = pair[0], other = pair[1];
        if (anchor < 0 || anchor >= 64)
            continue;
        for (int f = (anchor & 7) - 1; f <= (anchor & 7) + 1; ++f) {
            for (int r = (anchor >> 3) - 1; r <= (anchor >> 3) + 1; ++r) {
                const int n = MakeSquare(f, r);
                if (!OnBoard(f, r) || n == anchor || !IsShuttlingPieceAt(s, anchor, n, other))
                    continue;
                s[n] = EMPTY;
                return true;
            }
        }
    }
    return false;
}

TKingRouteDataPtr FindReducedPosition(TChessboard& node, const TSeaSnakeRecord& data, int a, int b)
{
    if (!node.m_pProblem)
        return nullptr;
    const TKey key = ReducedKey(node, data, a, b);
    auto& map = SeaSnakeDataOf(*node.m_pProblem).m_mapReducedPositions;
    std::lock_guard<std::recursive_mutex> lock(ReducedPositionSection());
    const auto it = map.find(key);
    if (it == map.end())
        return nullptr;
    if (it->second->m_lstReachable.Holds(node.WhiteKingSquare()))
        return it->second;
    // A new king square: the walks from it are added to a fresh copy.
    auto extended = std::make_shared<TKingRouteData>(*it->second);
    BuildKingRouteData(node, *extended, data.m_sqSeaSnakeFrom);
    it->second = extended;
    return it->second;
}

TKingRouteDataPtr FindOrBuildReducedPosition(TChessboard& node, TSeaSnakeRecord& data, int a, int b)
{
    std::lock_guard<std::recursive_mutex> lock(ReducedPositionSection());
    TKingRouteDataPtr record = FindReducedPosition(node, data, a, b);
    if (record)
        return record;
    uint8_t kingMap[64];
    TResolvedSquares resolved;
    CollectKingPathsAtLevel(node, data, kingMap, resolved, SeaSnakeLevelOf(node));
    if (data.m_sqSeaSnakeTo >= 64)
        return nullptr;
    AddReducedPosition(node, data, kingMap, data.m_sqKeyFigure, data.m_sqKeyFigureTarget, data.m_sqSeaSnakeFrom, resolved);
    return FindReducedPosition(node, data, data.m_sqKeyFigure, data.m_sqKeyFigureTarget);
}

void AddReducedPosition(TChessboard& node, const TSeaSnakeRecord& data, const uint8_t* kingMap, int p2, int p1, int approach,
                        const TResolvedSquares& resolved)
{
    Store(node, data, kingMap, p2, p1, approach, resolved, false);
}

void ReplaceReducedPosition(TChessboard& node, const TSeaSnakeRecord& data, const uint8_t* kingMap, int p2, int p1,
                            int approach, const TResolvedSquares& resolved)
{
    Store(node, data, kingMap, p2, p1, approach, resolved, true);
}

void BuildKingRouteData(TChessboard& node, TKingRouteData& data, int approach)
{
    TSquareList64 reached;
    uint8_t path[64];
    CollectReachableKingSquares(node, reached, node.m_whiteKingFile, node.m_whiteKingRank, data.m_kingMap, path, 0);
    for (int i = 0; i < reached.m_nCount; ++i)
        AppendSquareOnce(data.m_lstReachable, reached.m_squares[i]);
    for (int i = 0; i < reached.m_nCount; ++i) {
        const int s = reached.m_squares[i];
        int8_t length = -1;
        uint8_t route[64];
        if (approach < 64)
            length = FindShortestKingRoute(node, s & 7, s >> 3, approach & 7, approach >> 3, data.m_kingMap, route, &data.m_restrictions);
        data.m_routeLength[s] = length;
        if (length > 0)
            data.m_firstStep[s] = length == 1 ? static_cast<uint8_t>(approach) : route[1];
    }
    MarkTriangles(data);
}

void CollectReachableKingSquares(TChessboard& node, TSquareList64& list, int file, int rank, const uint8_t* kingMap,
                                 uint8_t* path, int depth)
{
    const int square = MakeSquare(file, rank);
    AppendSquareOnce(list, static_cast<uint8_t>(square));
    path[depth] = static_cast<uint8_t>(square);
    auto onPath = [&](int s) {
        for (int i = 0; i <= depth; ++i)
            if (path[i] == s)
                return true;
        return false;
    };
    for (int f = file - 1; f <= file + 1; ++f) {
        for (int r = rank - 1; r <= rank + 1; ++r) {
            const int n = MakeSquare(f, r);
            if (!OnBoard(f, r) || list.Holds(n) || depth + 1 >= 64)
                continue;
            const uint8_t v = kingMap[n];
            if (v == ADMIT_AFTER_PAWNS) {
                // Every black pawn attacking the square must lie on the walk.
                bool bPassed = true;
                for (int pf : {f - 1, f + 1})
                    if (OnBoard(pf, r + 1) && node.m_squares[MakeSquare(pf, r + 1)] == BLACK_PAWN && !onPath(MakeSquare(pf, r + 1)))
                        bPassed = false;
                if (!bPassed)
                    continue;
            } else if (v < 1) {
                continue;
            }
            CollectReachableKingSquares(node, list, f, r, kingMap, path, depth + 1);
        }
    }
}
