// A bishop's reach toward the black king's zone and into the centre.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/reach/BishopReach.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(BishopReach, ZoneAndCentre)
{
    {
        // King e8: zone b5-h8 (files 1-7, ranks 4-7); from a2 the up-right
        // walker decides over b3 and c4.
        TRootPosition open("4k3/8/8/8/8/8/B7/K7 w - - 0 1", 9);
        EXPECT_TRUE(CanBishopReachKingZone(open.Root(), Sq("a2"), Sq("e8")));
        TRootPosition blocked("4k3/8/8/8/2p5/8/B7/K7 w - - 0 1", 9);
        EXPECT_FALSE(CanBishopReachKingZone(blocked.Root(), Sq("a2"), Sq("e8")));
        TRootPosition first("4k3/8/8/8/8/1p6/B7/K7 w - - 0 1", 9);
        EXPECT_FALSE(CanBishopReachKingZone(first.Root(), Sq("a2"), Sq("e8")));
        // Inside the zone, or one square outside: true at once.
        EXPECT_TRUE(CanBishopReachKingZone(blocked.Root(), Sq("d6"), Sq("e8")));
        EXPECT_TRUE(CanBishopReachKingZone(blocked.Root(), Sq("a4"), Sq("e8")));
    }
    {
        // From a1 only b2: outside the centre, so only next to the king.
        TRootPosition far("7k/8/8/8/8/8/8/B3K3 w - - 0 1", 9);
        EXPECT_FALSE(CanBishopStepIntoCentre(far.Root(), Sq("a1")));
        TRootPosition near("8/8/8/8/8/2k5/8/B3K3 w - - 0 1", 9);
        EXPECT_TRUE(CanBishopStepIntoCentre(near.Root(), Sq("a1")));
        // Pinned along the pin line, the step onto it counts: c3 lies on
        // the diagonal b4-e1.
        TRootPosition diagonal("7k/8/8/8/1b6/8/3B4/4K3 w - - 0 1", 9);
        EXPECT_TRUE(CanBishopStepIntoCentre(diagonal.Root(), Sq("d2")));
        // Pinned on the file, every diagonal step leaves the line.
        TRootPosition file("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", 9);
        EXPECT_FALSE(CanBishopStepIntoCentre(file.Root(), Sq("e2")));
        TRootPosition unpinned("7k/8/8/8/8/8/4B3/4K3 w - - 0 1", 9);
        EXPECT_TRUE(CanBishopStepIntoCentre(unpinned.Root(), Sq("e2")));
    }
}
