#include <gtest/gtest.h>

#include <cstring>

#include "board/predicates/combined/BlackKingFreedom.h"
#include "board/predicates/figures/BlackMobility.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/runtime/SearchRoot.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

// Mated and stalemated kings have no room; the stalemated one keeps its own
// square, the mated one not even that.
TEST(BlackKingFreedom, RegionOfAHemmedInKing)
{
    const struct {
        const char* fen;
        int width;
        bool bStalemate;
    } cases[] = {
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 1, true},
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 0, false},
        {"k7/8/8/8/8/8/2K5/1R6 b - - 0 1", 1, false}, // walled in on the a-file
        {"k7/8/8/8/8/8/8/1R5K b - - 0 1", 8, false}, // ... unless it takes the loose rook
        {"8/8/8/4k3/8/8/8/K7 b - - 0 1", 8, false},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 2);
        TChessboard& node = position.Root();
        EXPECT_EQ(GetBlackKingRegionWidth(node), c.width) << c.fen;
        EXPECT_EQ(IsBlackStalemate(node), c.bStalemate) << c.fen;
        EXPECT_EQ(node.m_squares[node.BlackKingSquare()], BLACK_KING) << c.fen;
    }
}

TEST(BlackKingFreedom, FlightSquares)
{
    const struct {
        const char* fen;
        int flights;
    } cases[] = {
        {"k7/8/8/8/8/8/8/K7 b - - 0 1", 3},
        {"k7/p7/8/8/8/8/8/K7 b - - 0 1", 2}, // its own men block it
        // Checked along the a-file: a3 behind the king is no flight, the
        // unprotected rook on a1 is.
        {"8/8/8/8/8/8/k7/R6K b - - 0 1", 3},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 2);
        TChessboard& node = position.Root();
        EXPECT_TRUE(HasMoreBlackKingFlightSquaresThan(node, c.flights - 1)) << c.fen;
        EXPECT_FALSE(HasMoreBlackKingFlightSquaresThan(node, c.flights)) << c.fen;
    }
}

TEST(BlackKingFreedom, MovesOntoASquareThatStalemate)
{
    const struct {
        const char* fen;
        const char* square;
        bool bAllStalemate;
    } cases[] = {
        {"k7/8/K7/8/8/8/8/2Q5 w - - 0 1", "c7", true},   // Qc7 stalemates
        {"k7/8/K7/8/8/8/8/2Q5 w - - 0 1", "c8", false},  // Qc8 mates
        {"k7/8/K7/8/8/8/8/2Q5 w - - 0 1", "h8", true},   // nothing reaches h8
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", "c7", false}, // Kc7 lets the king out
        // Taking a checking man: Kxf8 is the only capture and stalemates; with
        // a free black pawn it does not, nor does a capture that checks.
        {"5r1k/5K2/6P1/8/8/8/8/8 w - - 0 1", "f8", true},
        {"5r1k/5K2/6P1/p7/8/8/8/8 w - - 0 1", "f8", false},
        {"R4r1k/5K2/6P1/8/8/8/8/8 w - - 0 1", "f8", false},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        const TChessboard before = position.Root();
        EXPECT_EQ(DoAllMovesToSquareStalemate(position.Root(), Sq(c.square)), c.bAllStalemate) << c.fen << " " << c.square;
        EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof before), 0) << c.fen;
    }
}

// Black guards a5 with its rook only by a move that White cannot answer with
// Re8 mate: Ra8 covers the back rank; with a white pawn on a7 in the way every
// guarding move leaves the mate.  White to move, Black answers after a pass;
// a square no black man can come to bear on is not guarded.
TEST(BlackKingFreedom, GuardingASquareWithoutAllowingMate)
{
    const struct {
        const char* fen;
        const char* square;
        bool bGuards;
    } cases[] = {
        {"7k/6pp/8/8/8/8/r5PK/4R3 b - - 0 1", "a5", true},
        {"7k/P5pp/8/8/8/8/r5PK/4R3 b - - 0 1", "a5", false},
        {"7k/6pp/8/8/8/8/r5PK/4R3 w - - 0 1", "a5", true},
        {"7k/P5pp/8/8/8/8/r5PK/4R3 w - - 0 1", "a5", false},
        {"7k/6pp/8/8/8/8/6PK/4R3 b - - 0 1", "a5", false},
        // Without the back-rank mate any guarding move will do.
        {"7k/P7/8/8/8/8/r5PK/4R3 b - - 0 1", "a5", true},
    };
    for (const auto& c : cases) {
        const bool bBlack = std::strstr(c.fen, " b ") != nullptr;
        TSearchRoot position(c.fen, bBlack ? 8 : 9);
        const TChessboard before = position.Root();
        EXPECT_EQ(CanBlackGuardSquareAvoidingMate(position.Root(), Sq(c.square)), c.bGuards) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof before), 0) << c.fen;
    }
}
