#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "board/node/NodeStack.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/main/MainMateSearch.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "board/movegen/AttackTests.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// Plain breadth-first search over king steps: the length in squares of the
// shortest walk over the squares the map admits (0 and 0xFF-free maps only).
int ShortestWalk(int from, int to, const uint8_t* admission)
{
    if (from == to)
        return 1;
    int dist[64];
    std::fill(dist, dist + 64, -1);
    int queue[64], head = 0, tail = 0;
    dist[from] = 1;
    queue[tail++] = from;
    while (head < tail) {
        const int s = queue[head++];
        for (int c = 0; c < 64; ++c)
            if (dist[c] < 0 && admission[c] != 0 && std::max(std::abs((c & 7) - (s & 7)), std::abs((c >> 3) - (s >> 3))) == 1) {
                dist[c] = dist[s] + 1;
                if (c == to)
                    return dist[c];
                queue[tail++] = c;
            }
    }
    return -1;
}

void ExpectWalk(const uint8_t* route, int length, int from, int to, const uint8_t* admission)
{
    ASSERT_GE(length, 1);
    EXPECT_EQ(route[0], from);
    EXPECT_EQ(route[length - 1], to);
    for (int i = 1; i < length; ++i) {
        EXPECT_EQ(std::max(std::abs((route[i] & 7) - (route[i - 1] & 7)), std::abs((route[i] >> 3) - (route[i - 1] >> 3))), 1);
        EXPECT_NE(admission[route[i]], 0);
    }
}

} // namespace

// Against the brute-force walk on random maps and move budgets: the walk is
// the shortest one whenever it fits the budget (p plies allow p/2 + 2
// squares, the target test coming before the bound), and none otherwise.
// Inside the level search the budget does not bind: always the shortest
// (reachable targets only: without the budget, proving a target out of
// reach on a dense map walks every detour-free path).
TEST(KingRoutes, ShortestWalkAgreesWithBreadthFirstSearch)
{
    for (const bool bLevelSearch : {false, true}) {
        TSearchRoot position("8/8/8/8/8/8/8/k6K w - - 0 1", 41);
        TChessboard& node = position.Root();
        const TLevelSearchNesting level(node, bLevelSearch);
        std::mt19937 rng(34);
        int overBudget = 0;
        const int trials = 2000;
        for (int trial = 0; trial < trials; ++trial) {
            uint8_t admission[64];
            const int density = 40 + static_cast<int>(rng() % 50);
            for (uint8_t& a : admission)
                a = static_cast<int>(rng() % 100) < density ? static_cast<uint8_t>(1 + rng() % 2) : 0;
            const int from = static_cast<int>(rng() % 64), to = static_cast<int>(rng() % 64);
            node.m_shPliesLeft = static_cast<uint16_t>(rng() % 18);
            uint8_t route[64];
            const int shortest = ShortestWalk(from, to, admission);
            if (bLevelSearch && shortest < 0)
                continue;
            const int8_t length = FindKingPath(node, from, to, admission, route);
            const bool bFits = shortest <= node.m_shPliesLeft / 2 + 2;
            overBudget += shortest >= 0 && !bFits;
            const int expected = shortest >= 0 && (bFits || bLevelSearch) ? shortest : -1;
            ASSERT_EQ(length, expected) << "trial " << trial << (bLevelSearch ? " in the level search" : "");
            if (length > 0)
                ExpectWalk(route, length, from, to, admission);
        }
        EXPECT_GT(overBudget, trials / 20);
        EXPECT_EQ(node.m_pContext->Fields().m_nLevelSearchNesting, bLevelSearch ? 1 : 0);
    }
}

TEST(KingRoutes, EdgeCases)
{
    TSearchRoot position("8/8/8/8/8/8/8/k6K w - - 0 1", 41);
    TChessboard& node = position.Root();
    uint8_t admission[64];
    uint8_t route[64];
    std::memset(admission, 0, sizeof admission);
    // The start alone is a walk, whatever the map says.
    EXPECT_EQ(FindKingPath(node, Sq("e4"), Sq("e4"), admission, route), 1);
    // A forbidden target is never reached, even from next door.
    admission[Sq("e4")] = 1;
    EXPECT_EQ(FindKingPath(node, Sq("e4"), Sq("e5"), admission, route), -1);
    admission[Sq("e5")] = 1;
    ASSERT_EQ(FindKingPath(node, Sq("e4"), Sq("e5"), admission, route), 2);
    EXPECT_EQ(route[0], Sq("e4"));
    EXPECT_EQ(route[1], Sq("e5"));
    // Of two equally short walks the one closing in on the file first wins.
    std::memset(admission, 1, sizeof admission);
    ASSERT_EQ(FindKingPath(node, Sq("a1"), Sq("c1"), admission, route), 3);
    EXPECT_EQ(route[1], Sq("b2"));
}

// A square guarded by black pawns may be entered only once the walk has
// taken them.
TEST(KingRoutes, PawnGuardedSquaresAfterTheCapture)
{
    // The pawn marked as unable to advance guards e3 all the same.
    for (const TPieceCode pawn : {BLACK_PAWN, BLOCKED_BLACK_PAWN}) {
        SCOPED_TRACE(int(pawn));
        TSearchRoot position("7k/8/8/8/3p4/8/8/K7 w - - 0 1", 41);
        TChessboard& node = position.Root();
        node.m_squares[Sq("d4")] = pawn;
        uint8_t admission[64];
        uint8_t route[64];
        std::memset(admission, 0, sizeof admission);
        // e3 is guarded by the pawn on d4: not from d2 directly.
        for (const char* s : {"d4", "e3"})
            admission[Sq(s)] = 1;
        admission[Sq("e3")] = ADMIT_AFTER_PAWNS;
        EXPECT_EQ(FindKingPath(node, Sq("d2"), Sq("e3"), admission, route), -1);
        // Through c3 and the pawn's square the king takes it first.
        admission[Sq("c3")] = 1;
        ASSERT_EQ(FindKingPath(node, Sq("d2"), Sq("e3"), admission, route), 4);
        EXPECT_EQ(route[1], Sq("c3"));
        EXPECT_EQ(route[2], Sq("d4"));
    }
}

// Successor restrictions: a restricted square lets the king on only to its
// listed squares, and a corner cut forced by them does not end a long walk.
TEST(KingRoutes, SuccessorRestrictions)
{
    TSearchRoot position("8/8/8/8/8/8/8/k6K w - - 0 1", 41);
    TChessboard& node = position.Root();
    uint8_t admission[64];
    uint8_t route[64];
    std::memset(admission, 1, sizeof admission);
    TKingRouteRestrictions restrictions;
    TSquareList onlyBack;
    onlyBack.m_squares[0] = static_cast<uint8_t>(Sq("a1"));
    onlyBack.m_nCount = 1;
    restrictions.m_successors[static_cast<int8_t>(Sq("b2"))] = onlyBack;
    // From b2 only a1 is allowed: the walk b2 - a1 - b1 - c1 and not b2 - c1 directly.
    const int8_t length = FindKingPath(node, 1, 1, 2, 0, admission, route, 0, &restrictions, -1);
    ASSERT_EQ(length, 4);
    EXPECT_EQ(route[1], Sq("a1"));
    EXPECT_EQ(FindKingPath(node, Sq("b2"), Sq("c1"), admission, route), 2);
}

// A walk longer than eleven squares that could have cut a corner is dropped,
// unless the corner's first square is restricted (the stored map may force
// the detour); up to eleven squares no corner is looked for.
TEST(KingRoutes, DetourCutOnLongWalks)
{
    TSearchRoot position("8/8/8/8/8/8/8/k6K w - - 0 1", 41);
    TChessboard& node = position.Root();
    uint8_t admission[64];
    std::memset(admission, 1, sizeof admission);
    const char* snake[] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "b8", "b7", "b6"};
    uint8_t route[64];
    auto walk = [&](int depth, const TKingRouteRestrictions* restrictions) {
        for (int i = 0; i < depth; ++i)
            route[i] = static_cast<uint8_t>(Sq(snake[i]));
        const int from = depth == 11 ? Sq("b5") : Sq("b6");
        return FindKingPath(node, from & 7, from >> 3, 1, depth == 11 ? 3 : 4, admission, route, depth, restrictions, -1);
    };
    // b6 as the eleventh square turns next to a7, and the target b5 is
    // reached before any corner is looked for.
    EXPECT_EQ(walk(10, nullptr), 12);
    // b5 as the twelfth square, on the way to b4: cut.
    EXPECT_EQ(walk(11, nullptr), -1);
    TKingRouteRestrictions restrictions;
    TSquareList anywhere;
    for (const char* s : {"a2", "a3", "a4", "a5", "a6", "a7", "a8", "b8", "b7"})
        anywhere.m_squares[anywhere.m_nCount++] = static_cast<uint8_t>(Sq(s));
    for (int i = 0; i < 8; ++i)
        restrictions.m_successors[static_cast<int8_t>(Sq(snake[i]))] = anywhere;
    EXPECT_EQ(walk(11, &restrictions), 13);
    // One corner square without an entry is enough to cut the walk.
    restrictions.m_successors.erase(static_cast<int8_t>(Sq("a6")));
    EXPECT_EQ(walk(11, &restrictions), -1);
}

// A stop ends the search for the worker it addresses and no other.
TEST(KingRoutes, StopCommand)
{
    TSearchRoot position("8/8/8/8/8/8/8/k6K w - - 0 1", 41);
    TChessboard& node = position.Root();
    uint8_t admission[64];
    std::memset(admission, 1, sizeof admission);
    uint8_t route[64];
    TSearchProblem other;
    ASSERT_TRUE(other.SetCommand(CMD_STOP, 5));
    node.m_pProblem = &other;
    EXPECT_EQ(FindKingPath(node, Sq("a1"), Sq("h8"), admission, route), 8);
    TSearchProblem mine;
    ASSERT_TRUE(mine.SetCommand(CMD_STOP, ALL_WORKERS));
    node.m_pProblem = &mine;
    EXPECT_EQ(FindKingPath(node, Sq("a1"), Sq("h8"), admission, route), -1);
    node.m_pProblem = nullptr;
}

// Orthogonal neighbours before diagonal ones, then by the listed order; a
// square listed twice is kept once.
TEST(KingRoutes, SortSquaresByDistance)
{
    TSquareList list;
    for (const char* s : {"a8", "d5", "e5", "f3", "e3", "d4", "f4", "c6", "e5"})
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(Sq(s));
    SortSquaresByDistance(list, Sq("e4"));
    const char* expected[] = {"e5", "e3", "d4", "f4", "d5", "f3", "c6", "a8"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(list.m_squares[i], Sq(expected[i])) << i;
    EXPECT_EQ(list.m_nCount, 9);
}

TEST(KingRoutes, WhiteKingRouteOverUnattackedSquares)
{
    uint8_t cache[64], promise[64], route[64];
    {
        // Next to a square next to the target: done in one step.
        TSearchRoot position("7k/8/8/8/8/8/8/K7 w - - 0 1", 41);
        std::memset(cache, 255, 64);
        std::memset(promise, 1, 64);
        route[0] = static_cast<uint8_t>(Sq("a1"));
        ASSERT_TRUE(ExtendWhiteKingRoute(position.Root(), 1, route, Sq("a1"), Sq("c3"), cache, promise));
        EXPECT_EQ(route[1], Sq("b2"));
        EXPECT_EQ(route[2], Sq("c3"));
    }
    {
        // A walk across the board stays off attacked squares and ends next to
        // the target.
        TSearchRoot position("7k/8/8/8/3b4/8/8/K7 w - - 0 1", 41);
        TChessboard& node = position.Root();
        std::memset(cache, 255, 64);
        std::memset(promise, 1, 64);
        route[0] = static_cast<uint8_t>(Sq("a1"));
        ASSERT_TRUE(ExtendWhiteKingRoute(node, 1, route, Sq("a1"), Sq("h5"), cache, promise));
        int d = 1;
        while (route[d] != Sq("h5")) {
            EXPECT_FALSE(IsSquareAttackedByBlack(node, route[d] & 7, route[d] >> 3)) << d;
            EXPECT_EQ(SquareDistance(route[d], route[d - 1]), 1);
            ++d;
        }
        EXPECT_EQ(SquareDistance(route[d - 1], Sq("h5")), 1);
        EXPECT_EQ(node.m_squares[Sq("a1")], WHITE_KING);
    }
    {
        // Every square next to the target is attacked: no route, and every
        // square tried is a dead end.
        TSearchRoot position("6rk/6r1/8/8/8/8/8/K7 w - - 0 1", 41);
        std::memset(cache, 255, 64);
        std::memset(promise, 1, 64);
        route[0] = static_cast<uint8_t>(Sq("a1"));
        EXPECT_FALSE(ExtendWhiteKingRoute(position.Root(), 1, route, Sq("a1"), Sq("h8"), cache, promise));
        for (const char* s : {"a2", "b1", "b2"})
            EXPECT_EQ(promise[Sq(s)], 0) << s;
        for (int s = 0; s < 64; ++s)
            EXPECT_NE(promise[s], 2);
    }
}

// A stop for another worker leaves the search running; one for this worker ends it.
TEST(KingRoutes, WhiteKingRouteStop)
{
    TSearchRoot position("7k/8/8/8/8/8/8/K7 w - - 0 1", 41);
    TChessboard& node = position.Root();
    uint8_t cache[64], promise[64], route[64];
    for (const int16_t selector : {int16_t{5}, ALL_WORKERS}) {
        TSearchProblem problem;
        ASSERT_TRUE(problem.SetCommand(CMD_STOP, selector));
        node.m_pProblem = &problem;
        std::memset(cache, 255, 64);
        std::memset(promise, 1, 64);
        route[0] = static_cast<uint8_t>(Sq("a1"));
        EXPECT_EQ(ExtendWhiteKingRoute(node, 1, route, Sq("a1"), Sq("e5"), cache, promise), selector != ALL_WORKERS);
        node.m_pProblem = nullptr;
    }
}
