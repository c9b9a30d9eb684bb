// The double-check resource: fixed cases, and the screen search against
// every White move tried in random play.

#include <gtest/gtest.h>

#include "search/ShortTestSupport.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "board/nodetests/FlightSquares.h"

using namespace test_support;

namespace {

// Some White move gives double check and leaves the king fewer than three
// flight squares, found by trying every move.
bool DoubleCheckByAnyMove(TChessboard& node)
{
    for (const TMove& m : MovesAcceptedByMaker(node)) {
        TChessboard& child = CopyToChildSlot(node);
        TMove made = m;
        if (child.MakeWhiteMove(made) && child.m_blackKingChecker == DOUBLE_CHECK &&
            CountBlackKingFlightSquaresAround(child, child.m_blackKingFile, child.m_blackKingRank) < 3)
            return true;
    }
    return false;
}

} // namespace

TEST(DiscoveredCheckResource, FixedCases)
{
    const struct {
        const char* fen;
        bool bResource;
        const char* why;
    } cases[] = {
        {"4k3/8/4N3/8/8/8/8/K3R3 w - - 0 1", false, "Nc7 and Ng7 give double check but leave four flight squares"},
        {"3bkb2/8/4N3/8/8/8/8/K3R3 w - - 0 1", true, "the same with the king hemmed by its bishops: d7 and f7 left"},
        {"3bkb2/8/8/4B3/8/8/8/K3R3 w - - 0 1", false, "a bishop on the other colour than the king never checks"},
        {"3bkb2/8/4N3/8/8/8/8/K3N3 w - - 0 1", false, "no line piece behind the knight"},
        {"3bkb2/8/4N3/8/8/8/3q4/4R2K w - - 0 1", true, "the queen takes d7 from the king as well"},
        {"3bkb2/8/4N3/7r/8/8/5n2/4R2K w - - 0 1", false, "the white king in double check"},
        {"3bk3/4P3/8/8/8/8/8/K3R3 w - - 0 1", true, "exd8=Q with the rook's check: only f7 left"},
        {"3bkb2/3n1n2/4P3/8/8/8/8/K3R3 w - - 0 1", true, "a pawn two ranks below the king takes with check"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 5);
        TChessboard& node = root.Root();
        EXPECT_EQ(Unchanged(node, [&] { return HasWhiteDiscoveredCheckResource(node); }), c.bResource) << c.why;
        EXPECT_EQ(DoubleCheckByAnyMove(node), c.bResource) << c.why;
    }
}

TEST(DiscoveredCheckResource, AgreesWithEveryMoveTriedInRandomPlay)
{
    uint32_t seed = 7101;
    int nodes = 0, resources = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 6, 80, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove())
                return;
            ++nodes;
            const bool bResource = Unchanged(node, [&] { return HasWhiteDiscoveredCheckResource(node); });
            resources += bResource ? 1 : 0;
            EXPECT_EQ(bResource, DoubleCheckByAnyMove(node)) << fen;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 500);
    EXPECT_GT(resources, 0);
}
