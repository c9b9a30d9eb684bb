#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/scans/BlackPawnCentre.h"

TEST(BlackPawnCentre, HowManyCentralSquaresFreePawnsGuard)
{
    struct {
        const char* fen;
        bool bGuarded;
    } cases[] = {
        // c6, d6, d5 and c5 guard d5, e5, e4 and d4.
        {"7k/8/2pp4/2pp4/8/8/8/K7 b - - 0 1", true},
        // c6, d6, c5: three of the four, and only c5 besides.
        {"7k/8/2pp4/2p5/8/8/8/K7 b - - 0 1", false},
        // With b5 added, c4 too: five in all.
        {"7k/8/2pp4/1pp5/8/8/8/K7 b - - 0 1", true},
        // c6, d6, e5 guard d5, e5, d4, c5 and f4; pinned on the c-file, c6
        // no longer guards d5; pinned along the diagonal through d5, it does.
        {"2k5/8/2pp4/4p3/8/8/8/K6R b - - 0 1", true},
        {"2k5/8/2pp4/4p3/8/8/8/K1R5 b - - 0 1", false},
        {"k7/8/2pp4/4p3/4B3/8/8/K7 b - - 0 1", true},
        {"7k/8/8/8/8/8/8/K7 b - - 0 1", false},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        EXPECT_EQ(HasBlackPawnGuardedCentre(p.Root()), c.bGuarded) << c.fen;
    }
}
