#include <gtest/gtest.h>

#include "board/RootPosition.h"
#include "board/predicates/ChecksProbe.h"

namespace {

uint8_t Probe(const char* fen, int plies)
{
    TRootPosition position(fen, plies);
    return TryBlackMovesAgainstMate(position.Root(), plies);
}

} // namespace

TEST(ChecksProbe, WhiteChecksAndBlackReplies)
{
    const struct {
        const char* fen;
        int plies;
        uint8_t answer;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3, 1},            // no check at all
        {"7k/8/6K1/8/8/8/8/6Q1 w - - 0 1", 3, 0},         // Qg7+, protected beside the king
        {"5r1k/7p/8/4N3/8/8/8/K7 w - - 0 1", 3, 1},       // both knight checks are taken
        {"k7/8/8/8/N7/8/8/Q6K w - - 0 1", 3, 0},          // a discovered check from afar
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 2, 1},         // stalemate
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 2, 0},         // mate
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(c.fen, c.plies), c.answer) << c.fen;
}
