#include <gtest/gtest.h>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/preselection/KingRoutePredicates.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(KingRoutePredicates, FreeSquareInBox)
{
    const struct {
        const char* fen;
        const char *a, *b, *free;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "d4", "d6", "c4"},  // one file widened to c..e
        {"2r1k3/8/8/8/8/8/8/4K3 w - - 0 1", "d4", "d6", "d5"}, // the c-file is watched
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "b1", "d1", "b2"},  // the first rank widens upwards only
        {"1r2k3/8/8/8/8/8/8/4K3 w - - 0 1", "a1", "a2", "-"}, // b1 and b2 watched
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 3);
        const int expected = c.free[0] == '-' ? -1 : Sq(c.free);
        EXPECT_EQ(FindFreeSquareInBox(position.Root(), Sq(c.a), Sq(c.b)), expected) << c.fen << " " << c.a << c.b;
    }
}

TEST(KingRoutePredicates, OfficersAndCaptures)
{
    TSearchRoot crowded("3nk3/4pb2/8/8/8/8/8/4K3 w - - 0 1", 3);
    EXPECT_EQ(CountBlackOfficersAroundBlackKing(crowded.Root()), 2);

    const struct {
        const char* fen;
        bool bGood;
    } cases[] = {
        {"k7/8/1K6/8/8/8/1n6/1Q6 w - - 0 1", true},     // Qxb2, then Qb7 mates after a pass
        {"k7/8/1K6/8/8/2p5/1n6/1Q6 w - - 0 1", false},  // the pawn takes back
        {"k7/8/8/8/8/8/1n6/KR6 w - - 0 1", false},      // no check and no mate threat
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 5);
        EXPECT_EQ(HasGoodCaptureOfBlackOfficer(position.Root()), c.bGood) << c.fen;
    }
}

TEST(KingRoutePredicates, MostValuableGuardedFigure)
{
    TSearchRoot position("4k3/8/8/7Q/8/8/8/3RK3 w - - 0 1", 3);
    TChessboard& node = position.Root();
    node.m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(Sq("d1"));
    node.m_dontLetFigureUnblockSquares[1] = static_cast<uint8_t>(Sq("h5"));
    SolveStateOf(node).m_guardedFigures.m_nCount = 2;
    node.m_specialHeuristics = 0;
    EXPECT_EQ(FindMostValuableGuardedFigure(node), -1);
    node.m_specialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    EXPECT_EQ(FindMostValuableGuardedFigure(node), Sq("h5"));
    node.m_dontLetFigureUnblockSquares[1] = 255;
    EXPECT_EQ(FindMostValuableGuardedFigure(node), Sq("d1"));
}

// The squares Black holds along its king's one way out are looked for only
// with 17 plies or more; a list left from an earlier node is cleared.
TEST(KingRoutePredicates, BlackKingPathSquaresNeedSeventeenPlies)
{
    TSearchRoot p("7k/4Q3/5K2/8/8/8/8/r7 w - - 0 1", 16);
    TSquareList64& list = SolveStateOf(p.Root()).m_kingPathSquares;
    list.m_squares[0] = 12;
    list.m_nCount = 1;
    CollectBlackKingPathSquares(p.Root());
    EXPECT_EQ(list.m_nCount, 0);
}
