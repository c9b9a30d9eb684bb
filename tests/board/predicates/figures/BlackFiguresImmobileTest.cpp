// Black figures walled in by their own men, as the forced-mate search's
// second chance after a capture judges them.
#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/figures/BlackFiguresImmobile.h"

TEST(BlackFiguresImmobile, WallsOfOwnMenAndMenThatCanStepAside)
{
    struct TCase {
        const char* fen;
        bool immobile;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", true},                 // no figure
        {"rn5k/p2p4/p1p5/8/8/8/8/7K w - - 0 1", true},         // Ra8 and Nb8 walled in by pawns
        {"rn5k/3p4/p1p5/8/8/8/8/7K w - - 0 1", false},         // a7 empty
        {"rk6/p7/8/8/8/8/8/7K w - - 0 1", false},              // the king walls nothing in
        {"b6k/1p6/8/8/8/8/8/7K w - - 0 1", false},             // b7 can step aside and free Ba8
        {"b6k/1p6/1p6/8/8/8/8/7K w - - 0 1", true},            // b7 is stuck behind b6
        {"n6k/2p5/1p6/8/8/8/8/7K w - - 0 1", true},            // Na8's jumps hold black men
        {"n6k/8/1p6/8/8/8/8/7K w - - 0 1", false},             // c7 empty
    };
    for (const TCase& c : cases) {
        TRootPosition position(c.fen);
        TChessboard& node = position.Root();
        const TChessboard before = node;
        EXPECT_EQ(AreBlackFiguresImmobile(node), c.immobile) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.fen;
    }
}
