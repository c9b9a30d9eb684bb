// Whether Black can take a white man for good, on hand positions.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "search/heuristics/replyordering/WhitePieceLoss.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(WhitePieceLoss, BlackTakesTheMan)
{
    struct TCase {
        const char* fen;
        const char* move; // played first, or nullptr
        const char* square;
        bool bLost;
    } cases[] = {
        // A boxed-in bishop (no safe move, no capture) is lost to any taker.
        {"4k3/8/8/8/8/8/5nP1/K6B w - - 0 1", nullptr, "h1", true},   // the knight takes it
        {"4k3/8/8/8/8/8/6P1/K6B w - - 0 1", nullptr, "h1", false},   // nothing takes it
        {"8/8/8/8/8/8/6P1/K5kB w - - 0 1", nullptr, "h1", true},     // the king takes it
        {"7R/8/8/8/8/8/6P1/K5kB w - - 0 1", nullptr, "h1", false},   // not where White covers it
        // A man Black can take is not lost while it has a check Black cannot
        // meet by taking it; safe squares without a check do not save it.
        {"4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", nullptr, "e4", false}, // Nd6+ or Nf6+
        {"k7/8/8/3p4/4N3/8/8/4K3 w - - 0 1", nullptr, "e4", true},
        {"8/8/8/3k4/4N3/5P2/8/4K3 w - - 0 1", nullptr, "e4", false},
        // Black in check from elsewhere: only the king's capture counts.
        {"4k3/8/8/8/8/8/5nP1/R5KB w - - 0 1", "a1a8", "h1", false},
        // A blocked double step beside a black pawn: taken en passant, unless
        // that leaves Black's king in check.
        {"4k3/8/8/4p3/3p4/8/4P3/4K3 w - - 0 1", "e2e4", "e4", true},
        {"8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1", "e2e4", "e4", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + (c.move ? c.move : "-") + " " + c.square);
        TRootPosition root(c.fen);
        TChessboard* node = &root.Root();
        if (c.move) {
            node = PlayMove(*node, c.move);
            ASSERT_NE(node, nullptr);
        }
        EXPECT_EQ(Unchanged(*node, [&] { return CanWhitePieceBeLost(*node, SquareOf(c.square)); }), c.bLost);
    }
    TRootPosition root("4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(CanWhitePieceBeLost(root.Root(), 255));
}
