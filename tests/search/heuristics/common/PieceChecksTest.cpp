#include <gtest/gtest.h>

#include "search/heuristics/common/PieceChecks.h"
#include "search/runtime/SearchRoot.h"

namespace {

uint8_t Sq(const char* name) { return static_cast<uint8_t>(name[0] - 'a' + 8 * (name[1] - '1')); }

} // namespace

TEST(PieceChecks, WhetherOneManCanCheck)
{
    const struct {
        const char* fen;
        const char* square;
        bool bChecks;
    } cases[] = {
        // A knight two knight moves away, with a free square in common.
        {"4k3/8/8/8/4N3/8/8/K7 w - - 0 1", "e4", true},
        {"4k3/8/8/8/8/4N3/8/K7 w - - 0 1", "e3", false},
        // A bishop on the other colour checks only by opening a line.
        {"4k3/8/8/8/8/8/8/K1B5 w - - 0 1", "c1", false},
        {"4k3/8/8/8/4B3/8/8/K3R3 w - - 0 1", "e4", true},
        // A queen with a line to the king; one walled off by its own men.
        {"8/8/8/8/8/2k5/8/K1Q4R w - - 0 1", "c1", true},
        {"kr6/pp6/8/8/8/8/1P6/KQ6 w - - 0 1", "b1", false},
        // Short castling checks along the open f-file.
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1", true},
        {"5k2/8/8/8/8/8/8/4K2R w - - 0 1", "e1", false},
        // The castled rook checks along the first rank just as well.
        {"8/8/8/8/8/2n3p1/8/2k1K2R w K - 0 1", "e1", true},
        // A pawn promotes to check on the diagonal.
        {"8/3P4/8/8/7k/8/8/K7 w - - 0 1", "d7", true},
        // Black to move and not in check: after a Black pass.
        {"4k3/8/8/8/4N3/8/8/K7 b - - 0 1", "e4", true},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, c.fen[std::string(c.fen).find(' ') + 1] == 'b' ? 14 : 15);
        EXPECT_EQ(CanPieceGiveCheck(position.Root(), Sq(c.square)), c.bChecks) << c.fen;
    }
}
