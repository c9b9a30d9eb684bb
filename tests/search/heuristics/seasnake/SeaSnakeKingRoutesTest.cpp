#include <gtest/gtest.h>

#include <cstring>

#include "search/heuristics/seasnake/SeaSnakeKingRoutes.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

void Admit(uint8_t* map, std::initializer_list<const char*> squares)
{
    for (const char* s : squares)
        map[Sq(s)] = 1;
}

} // namespace

TEST(SeaSnakeKingRoutes, ShortestRouteEdgeCases)
{
    TSearchRoot p("7k/8/8/8/8/8/8/K2N4 w - - 0 1", 19);
    uint8_t open[64], route[64];
    std::memset(open, 1, sizeof open);
    EXPECT_EQ(FindShortestKingRoute(p.Root(), 0, 0, 0, 0, open, route, nullptr), 1);
    EXPECT_EQ(route[0], 0);
    // From a square holding another man the walk comes back unrefined.
    EXPECT_EQ(FindShortestKingRoute(p.Root(), 3, 0, 3, 4, open, route, nullptr), 5);
    EXPECT_EQ(route[0], Sq("d1"));
    // A stop for every worker ends the search.
    TSearchProblem problem;
    ASSERT_TRUE(problem.SetCommand(CMD_STOP, ALL_WORKERS));
    p.Root().m_pProblem = &problem;
    EXPECT_EQ(FindShortestKingRoute(p.Root(), 0, 0, 7, 7, open, route, nullptr), -1);
    TKingRouteData data;
    EXPECT_EQ(FindTriangulationStep(p.Root(), 1, Sq("a1"), data, TSquareList64{}, NO_SQUARE, nullptr), NO_SQUARE);
    p.Root().m_pProblem = nullptr;
}

TEST(SeaSnakeKingRoutes, TriangulationStep)
{
    TSearchRoot p("7k/8/8/8/8/8/8/K7 w - - 0 1", 19);
    TKingRouteData data;
    std::memset(data.m_kingMap, 0, 64);
    // A corridor without triangles: nothing.
    Admit(data.m_kingMap, {"a1", "b1", "c1"});
    uint8_t first = NO_SQUARE;
    EXPECT_EQ(FindTriangulationStep(p.Root(), 1, Sq("b1"), data, TSquareList64{}, NO_SQUARE, &first), NO_SQUARE);
    EXPECT_EQ(first, NO_SQUARE);
    // The triangle b1, c1, b2 with distances to an approach square: from b1
    // the colour-changing step nearest the approach.
    Admit(data.m_kingMap, {"b2", "c2"});
    data.m_routeLength[Sq("c1")] = 3;
    data.m_routeLength[Sq("b2")] = 2;
    data.m_routeLength[Sq("c2")] = 1;
    data.m_routeLength[Sq("a1")] = 4;
    const uint8_t step = FindTriangulationStep(p.Root(), 1, Sq("b1"), data, TSquareList64{}, NO_SQUARE, &first);
    EXPECT_EQ(step, Sq("b2"));
    EXPECT_NE(SquareColor(step), SquareColor(Sq("b1")));
    // The excluded square is never the step.
    EXPECT_NE(FindTriangulationStep(p.Root(), 1, Sq("b1"), data, TSquareList64{}, Sq("b2"), nullptr), Sq("b2"));
    // Two steps: first a1 -> b1 or b2, then the colour change.
    EXPECT_NE(FindTriangulationStep(p.Root(), 2, Sq("a1"), data, TSquareList64{}, NO_SQUARE, &first), NO_SQUARE);
    EXPECT_EQ(SquareDistance(first, Sq("a1")), 1);
}

TEST(SeaSnakeKingRoutes, StepChoiceWithoutRouteData)
{
    // The key figure stands on its target and the king on the approach
    // square: the target, without any route search.
    TSearchRoot p("7k/8/8/8/4b3/8/8/K7 w - - 0 1", 19);
    TSolveState& st = SolveStateOf(p.Root());
    st.m_SeaSnake.m_sqKeyFigure = static_cast<uint8_t>(Sq("d5"));
    st.m_SeaSnake.m_sqKeyFigureTarget = static_cast<uint8_t>(Sq("e4"));
    st.m_SeaSnake.m_sqSeaSnakeFrom = static_cast<uint8_t>(Sq("a1"));
    bool bPawn = false;
    uint8_t out = NO_SQUARE;
    EXPECT_EQ(ChooseSeaSnakeKingStep(p.Root(), nullptr, -1, bPawn, &out), 0);
    EXPECT_EQ(out, Sq("e4"));
    // Elsewhere and without data: only the parity of phase, distance and plies.
    st.m_SeaSnake.m_sqSeaSnakeFrom = static_cast<uint8_t>(Sq("c3"));
    out = NO_SQUARE;
    EXPECT_EQ(ChooseSeaSnakeKingStep(p.Root(), nullptr, -1, bPawn, &out), (1 + 2 + 19) & 1);
    EXPECT_EQ(out, NO_SQUARE);
}

TEST(SeaSnakeKingRoutes, NoRefinementWithBlackInCheck)
{
    // Black to move in check cannot pass: the walk comes back as the route
    // search found it, and the node is as before.
    TSearchRoot p("k7/8/8/8/8/8/8/R6K b - - 0 1", 20);
    uint8_t open[64], route[64], plain[64];
    std::memset(open, 1, sizeof open);
    const TChessboard before = p.Root();
    const int8_t length = FindShortestKingRoute(p.Root(), 7, 0, 7, 4, open, route, nullptr);
    ASSERT_EQ(length, FindKingPath(p.Root(), Sq("h1"), Sq("h5"), open, plain));
    EXPECT_EQ(std::memcmp(route, plain, static_cast<size_t>(length)), 0);
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
}
