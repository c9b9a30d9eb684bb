#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

TSeaSnakeRecord BishopShuttle()
{
    TSeaSnakeRecord record;
    record.m_sqKeyFigure = static_cast<uint8_t>(Sq("d4"));
    record.m_sqKeyFigureTarget = static_cast<uint8_t>(Sq("f6"));
    record.m_pcKeyFigure = BLACK_BISHOP;
    return record;
}

// A king map admitting the named squares.
void Admit(uint8_t* map, std::initializer_list<const char*> squares, uint8_t value = 1)
{
    for (const char* s : squares)
        map[Sq(s)] = value;
}

} // namespace

TEST(ReducedPositions, KeyLeavesOutTheWhiteKingAndTheKeyFigure)
{
    const TSeaSnakeRecord record = BishopShuttle();
    TSearchRoot a("7k/6pp/8/8/3b4/8/8/K7 w - - 0 1", 19);
    TSearchRoot b("7k/6pp/5b2/8/8/8/8/7K w - - 0 1", 19);
    uint8_t ka[64], kb[64];
    EXPECT_TRUE(MakeReducedPosition(a.Root(), record, ka, Sq("d4"), Sq("f6")));
    EXPECT_TRUE(MakeReducedPosition(b.Root(), record, kb, Sq("d4"), Sq("f6")));
    EXPECT_EQ(std::memcmp(ka, kb, 64), 0);
    // A pawn more makes another key; without a record the figure is found on
    // the given squares.
    TSearchRoot c("7k/6pp/8/8/3b4/8/7P/K7 w - - 0 1", 19);
    uint8_t kc[64];
    EXPECT_TRUE(MakeReducedPosition(c.Root(), TSeaSnakeRecord{}, kc, Sq("d4"), Sq("f6")));
    EXPECT_NE(std::memcmp(ka, kc, 64), 0);
    EXPECT_EQ(kc[Sq("d4")], EMPTY);
}

TEST(ReducedPositions, ConditionalSquareOnlyAfterThePawnIsPassed)
{
    // e3 is attacked by the black pawn on d4.
    TSearchRoot p("7k/8/8/8/3p4/8/4K3/8 w - - 0 1", 19);
    uint8_t map[64] = {};
    Admit(map, {"e2", "d3"});
    Admit(map, {"e3"}, ADMIT_AFTER_PAWNS);
    uint8_t path[64];
    TSquareList64 reached;
    CollectReachableKingSquares(p.Root(), reached, 4, 1, map, path, 0);
    EXPECT_FALSE(reached.Holds(Sq("e3")));
    // Walking over the pawn's square takes the pawn first.
    Admit(map, {"d4"});
    TSquareList64 again;
    CollectReachableKingSquares(p.Root(), again, 4, 1, map, path, 0);
    EXPECT_TRUE(again.Holds(Sq("e3")));
    EXPECT_TRUE(again.Holds(Sq("d4")));
}

TEST(ReducedPositions, TrianglesAreMarked)
{
    TSearchRoot p("7k/8/8/8/8/8/K7/8 w - - 0 1", 19);
    {
        // a1, a2, b1 at route lengths 4, 4, 3 to d1: the two 4s are marked.
        TKingRouteData data;
        std::memset(data.m_kingMap, 0, 64);
        Admit(data.m_kingMap, {"a1", "a2", "b1", "c1", "d1"});
        BuildKingRouteData(p.Root(), data, Sq("d1"));
        EXPECT_EQ(data.m_routeLength[Sq("a1")], 4);
        EXPECT_EQ(data.m_routeLength[Sq("b1")], 3);
        EXPECT_EQ(data.m_kingMap[Sq("a1")], 2);
        EXPECT_EQ(data.m_kingMap[Sq("a2")], 2);
        EXPECT_EQ(data.m_kingMap[Sq("b1")], 1);
        EXPECT_EQ(data.m_firstStep[Sq("a2")], Sq("b1"));
        EXPECT_EQ(data.m_firstStep[Sq("d1")], Sq("d1"));
    }
    {
        // a1, a2, b1 all two from b2: all three are marked.
        TKingRouteData data;
        std::memset(data.m_kingMap, 0, 64);
        Admit(data.m_kingMap, {"a1", "a2", "b1", "b2"});
        BuildKingRouteData(p.Root(), data, Sq("b2"));
        EXPECT_EQ(data.m_kingMap[Sq("a1")], 2);
        EXPECT_EQ(data.m_kingMap[Sq("a2")], 2);
        EXPECT_EQ(data.m_kingMap[Sq("b1")], 2);
        EXPECT_EQ(data.m_kingMap[Sq("b2")], 1);
    }
}

TEST(ReducedPositions, StoresAndLookUps)
{
    TSearchProblem problem;
    TSeaSnakeRecord record = BishopShuttle();
    record.m_sqSeaSnakeFrom = static_cast<uint8_t>(Sq("e5"));
    TSearchRoot p("7k/6pp/8/8/3b4/8/8/K7 w - - 0 1", 19);
    p.Root().m_pProblem = &problem;
    uint8_t map[64];
    std::memset(map, 1, 64);
    EXPECT_EQ(FindReducedPosition(p.Root(), record, Sq("d4"), Sq("f6")), nullptr);
    AddReducedPosition(p.Root(), record, map, Sq("d4"), Sq("f6"), Sq("e5"), {});
    const TKingRouteDataPtr first = FindReducedPosition(p.Root(), record, Sq("d4"), Sq("f6"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->m_lstReachable.Holds(Sq("a1")));
    EXPECT_EQ(first->m_bShortDepth, 0);
    // A look-up from a square already reached changes nothing.
    EXPECT_EQ(FindReducedPosition(p.Root(), record, Sq("d4"), Sq("f6")), first);
    // An inserting store keeps a record built with 9 or more plies...
    uint8_t closed[64] = {};
    AddReducedPosition(p.Root(), record, closed, Sq("d4"), Sq("f6"), Sq("e5"), {});
    EXPECT_EQ(FindReducedPosition(p.Root(), record, Sq("d4"), Sq("f6")), first);
    // ... the replacing one does not, and the old record stays whole for its reader.
    ReplaceReducedPosition(p.Root(), record, closed, Sq("d4"), Sq("f6"), Sq("e5"), {});
    const TKingRouteDataPtr second = FindReducedPosition(p.Root(), record, Sq("d4"), Sq("f6"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->m_kingMap[Sq("b2")], 0);
    EXPECT_GE(first->m_kingMap[Sq("b2")], 1); // admitted (a triangle square on the open map)
    // The white king moved to a square the record has not reached: a new
    // record with the walks from there.
    TSearchRoot moved("7k/6pp/8/8/3b4/8/8/7K w - - 0 1", 19);
    moved.Root().m_pProblem = &problem;
    const TKingRouteDataPtr third = FindReducedPosition(moved.Root(), record, Sq("d4"), Sq("f6"));
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, second);
    EXPECT_TRUE(third->m_lstReachable.Holds(Sq("h1")));
}

// The king map of the rook-shuttle structure: the pendulum squares are never
// admitted, the approach square is, the map is stored with the reduced
// position, and with a single ply left the turn-back square is left alone.
TEST(ReducedPositions, SeaSnakeKingMap)
{
    TSearchProblem problem;
    TSearchRoot p("2K5/rp6/kp6/pp6/P7/1P6/8/8 w - - 0 1", 19);
    p.Root().m_pProblem = &problem;
    TSeaSnakeRecord data;
    data.m_sqKeyFigure = static_cast<uint8_t>(Sq("a7"));
    data.m_sqKeyFigureTarget = static_cast<uint8_t>(Sq("a8"));
    data.m_pcKeyFigure = BLACK_ROOK;
    data.m_sqSeaSnakeFrom = static_cast<uint8_t>(Sq("b8"));
    uint8_t map[64];
    TResolvedSquares resolved;
    const TChessboard before = p.Root();
    CollectKingPaths(p.Root(), data, map, resolved);
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
    EXPECT_EQ(map[Sq("a7")], 0);
    EXPECT_EQ(map[Sq("a8")], 0);
    EXPECT_EQ(map[Sq("b8")], 1);
    EXPECT_NE(FindReducedPosition(p.Root(), data, Sq("a7"), Sq("a8")), nullptr);

    TSearchRoot one("2K5/rp6/kp6/pp6/P7/1P6/8/8 w - - 0 1", 1);
    one.Root().m_pProblem = &problem;
    data.m_sqSeaSnakeTo = static_cast<uint8_t>(Sq("c7"));
    CollectKingPaths(one.Root(), data, map, resolved);
    EXPECT_EQ(data.m_sqSeaSnakeTo, Sq("c7"));
    p.Root().m_pProblem = one.Root().m_pProblem = nullptr;
}

// Without a turn-back square and with the root restricted to the structure's
// first moves, the map is built once more with the present squares of the
// figures the structure recorded open to the king, and that map replaces the
// stored one.  Here the recorded figure is the pawn on b3, a square the king
// map otherwise closes.
TEST(ReducedPositions, KingMapOpensTheRecordedFiguresWhenNoTurnBackIsFound)
{
    const auto build = [](bool bRestricted, TSeaSnakeRecord& data, uint8_t* map) {
        TSearchProblem problem;
        // One ply: too few for any walk, so no turn-back square is found.
        TSearchRoot p("2K5/rp6/kp6/pp6/P7/1P6/8/8 w - - 0 1", 1);
        p.Root().m_pProblem = &problem;
        SeaSnakeDataOf(problem).m_mapGuardDuties[static_cast<uint8_t>(Sq("b3"))];
        if (bRestricted)
            problem.m_setRestrictedMoves.insert(PackMove(static_cast<uint8_t>(Sq("c8")), static_cast<uint8_t>(Sq("d8"))));
        data.m_sqKeyFigure = static_cast<uint8_t>(Sq("a7"));
        data.m_sqKeyFigureTarget = static_cast<uint8_t>(Sq("a8"));
        data.m_pcKeyFigure = BLACK_ROOK;
        data.m_sqSeaSnakeFrom = static_cast<uint8_t>(Sq("b8"));
        TResolvedSquares resolved;
        CollectKingPaths(p.Root(), data, map, resolved);
        const TKingRouteDataPtr stored = FindReducedPosition(p.Root(), data, Sq("a7"), Sq("a8"));
        const bool bStoredOpen = stored && stored->m_kingMap[Sq("b3")] == 1;
        p.Root().m_pProblem = nullptr;
        return bStoredOpen;
    };
    TSeaSnakeRecord plain, restricted;
    uint8_t plainMap[64], restrictedMap[64];
    EXPECT_FALSE(build(false, plain, plainMap));
    EXPECT_EQ(plain.m_sqSeaSnakeTo, NO_SQUARE);
    EXPECT_NE(plainMap[Sq("b3")], 1);
    EXPECT_TRUE(build(true, restricted, restrictedMap));
    EXPECT_EQ(restrictedMap[Sq("b3")], 1);
    EXPECT_EQ(restrictedMap[Sq("a7")], 0);
}

// The searches build a king map with the member the solving state's
// sea-snake level chooses: here each level admits a different set of
// squares (level 1's mate tests see the mate after ...c7 with the king on
// c7 that level 0's shorter ones miss, level 2's full tests also the one
// with the king on b2), and the map stored for the reduced position is that
// of the level in force; 3 counts as 2.
TEST(ReducedPositions, KingMapFollowsTheSeaSnakeLevel)
{
    const char* const fen = "2K5/rp6/kp2Q3/pp6/P5Nb/1P6/8/8 w - - 0 1";
    const auto record = [] {
        TSeaSnakeRecord data;
        data.m_sqKeyFigure = static_cast<uint8_t>(Sq("a7"));
        data.m_sqKeyFigureTarget = static_cast<uint8_t>(Sq("a8"));
        data.m_pcKeyFigure = BLACK_ROOK;
        data.m_sqSeaSnakeFrom = static_cast<uint8_t>(Sq("b8"));
        return data;
    };
    // The admitted squares of the map the member of a level builds.
    const auto admittedAt = [&](int level) {
        TSearchProblem problem;
        TSearchRoot p(fen, 11);
        p.Root().m_pProblem = &problem;
        TSeaSnakeRecord data = record();
        uint8_t map[64];
        TResolvedSquares resolved;
        CollectKingPathsAtLevel(p.Root(), data, map, resolved, level);
        p.Root().m_pProblem = nullptr;
        std::string admitted;
        for (const uint8_t v : map)
            admitted += v != 0 ? '1' : '.';
        return admitted;
    };
    const std::string byMember[3] = {admittedAt(0), admittedAt(1), admittedAt(2)};
    EXPECT_EQ(byMember[0][Sq("c7")], '.');
    EXPECT_EQ(byMember[1][Sq("c7")], '1');
    EXPECT_EQ(byMember[1][Sq("b2")], '.');
    EXPECT_EQ(byMember[2][Sq("b2")], '1');

    for (const int level : {0, 1, 2, 3}) {
        TSearchProblem problem;
        TSearchRoot p(fen, 11);
        p.Root().m_pProblem = &problem;
        SolveStateOf(p.Root()).m_chSeaSnakeCount = static_cast<int8_t>(level);
        TSeaSnakeRecord data = record();
        const TKingRouteDataPtr stored = FindOrBuildReducedPosition(p.Root(), data, Sq("a7"), Sq("a8"));
        ASSERT_NE(stored, nullptr) << "level " << level;
        std::string admitted;
        for (const uint8_t v : stored->m_kingMap)
            admitted += v != 0 ? '1' : '.';
        EXPECT_EQ(admitted, byMember[std::min(level, 2)]) << "level " << level;
        p.Root().m_pProblem = nullptr;
    }
}
