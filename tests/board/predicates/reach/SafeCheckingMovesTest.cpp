// White's safe checks, counted over all its checking moves and filtered
// from a given list, on hand positions.

#include <gtest/gtest.h>

#include <vector>

#include "board/texts/RootPosition.h"
#include "board/predicates/reach/SafeCheckingMoves.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(SafeCheckingMoves, CountsTheChecksBlackCannotTakeAway)
{
    struct TCase {
        const char* fen;
        int count;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1},   // Ra8 far from the king
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", 0},   // Rd8 the king takes
        {"8/8/8/4k3/8/1N6/3P4/4K3 w - - 0 1", 1}, // d4, the knight keeps the king off
        // The same double step taken en passant ...
        {"8/8/8/4k3/4p3/1N6/3P4/4K3 w - - 0 1", 0},
        // ... unless that capture opens the e-file to the rook.
        {"8/8/8/4k3/4p3/1N6/3PR3/K7 w - - 0 1", 1},
        // Nine bishop moves uncover the rook; the king takes on d8 and f8.
        {"4k3/4B3/8/8/8/8/8/4R2K w - - 0 1", 7},
        // The king's six steps off the file all uncover a check.
        {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", 6},
        // Black to move is asked after a pass; out of check there is none.
        {"4k3/4B3/8/8/8/8/8/4R2K b - - 0 1", 7},
        {"4k3/8/8/8/8/8/8/4R2K b - - 0 1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        TChessboard& b = root.Root();
        EXPECT_EQ(Unchanged(b, [&] { return CountSafeCheckingMoves(b); }), c.count);
    }
}

TEST(SafeCheckingMoves, FilterKeepsTheSafeChecksInListOrder)
{
    struct TCase {
        const char* fen;
        std::vector<const char*> moves;
        std::vector<const char*> kept;
    } cases[] = {
        // A king step that stays on the file gives no check.
        {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", {"e2f3", "e2e3", "e2d2"}, {"e2f3", "e2d2"}},
        {"4k3/4B3/8/8/8/8/8/4R2K w - - 0 1", {"e7f8", "e7g5", "e7d8", "e7a3"}, {"e7g5", "e7a3"}},
        {"8/8/8/4k3/4p3/1N6/3P4/4K3 w - - 0 1", {"d2d4", "b3c5"}, {}},
        {"4k3/4B3/8/8/8/8/8/4R2K b - - 0 1", {"e7h4"}, {"e7h4"}}, // after a pass
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        TChessboard& b = root.Root();
        std::vector<TMove> moves;
        for (const char* m : c.moves)
            moves.push_back(MoveOf(m));
        TMove out[8];
        const int n = Unchanged(b, [&] { return FilterSafeCheckingMoves(b, moves.data(), static_cast<int>(moves.size()), out); });
        ASSERT_EQ(n, static_cast<int>(c.kept.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].m_from, MoveOf(c.kept[i]).m_from);
            EXPECT_EQ(out[i].m_to, MoveOf(c.kept[i]).m_to);
        }
    }
}
