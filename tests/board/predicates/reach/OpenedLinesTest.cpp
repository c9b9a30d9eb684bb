// White's winning line captures through the squares Black's last move left.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "board/texts/RootPosition.h"
#include "board/predicates/reach/OpenedLines.h"
#include "support/TestMoves.h"

using test_support::PlayMove;
using test_support::SquareOf;

namespace {

using TCaptures = std::set<std::pair<int, int>>;

TCaptures OpenedBy(const char* fen, const char* move)
{
    TRootPosition root(fen, 6);
    TChessboard* child = PlayMove(root.Root(), move);
    EXPECT_NE(child, nullptr) << move;
    if (!child)
        return {};
    uint8_t targets[32], attackers[32];
    const uint8_t n = ListWhiteLinePiecesOpenedByLastMove(*child, targets, attackers);
    TCaptures out;
    for (uint8_t i = 0; i < n; ++i)
        out.emplace(targets[i], attackers[i]);
    return out;
}

} // namespace

TEST(OpenedLines, CapturesThroughTheSquareLeftAndTheEnPassantPawnsSquare)
{
    const struct {
        const char* fen;
        const char* move;
        TCaptures captures;
    } cases[] = {
        // Na3 leaves the a-file: Ra1 wins the undefended bishop on a6.
        {"k7/8/b7/8/8/n7/8/R3K3 b - - 0 1", "a3c4", {{SquareOf("a6"), SquareOf("a1")}}},
        // exd3 e.p. leaves e4, which opens nothing, and takes the pawn off d4,
        // which opens the long diagonal of Bg1 to the rook on b6.
        {"7k/8/1r6/8/3Pp3/8/8/K1Q3B1 b - d3 0 1", "e4d3", {{SquareOf("b6"), SquareOf("g1")}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenedBy(c.fen, c.move), c.captures) << c.fen << " " << c.move;
}

TEST(OpenedLines, NothingAtTheRoot)
{
    TRootPosition root("k7/8/b7/8/8/8/8/R3K3 w - - 0 1", 5);
    uint8_t targets[32], attackers[32];
    EXPECT_EQ(ListWhiteLinePiecesOpenedByLastMove(root.Root(), targets, attackers), 0);
}
