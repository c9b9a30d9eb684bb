// White line pieces whose lines a Black move opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board/RootPosition.h"
#include "board/predicates/reach/OpenedLines.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

using TOpened = std::vector<std::pair<std::string, std::string>>;

std::string Name(uint8_t s)
{
    return s == 255 ? "-" : std::string{static_cast<char>('a' + (s & 7)), static_cast<char>('1' + (s >> 3))};
}

// The pieces and their reach after the Black move, the node unchanged.
TOpened OpenedBy(const char* fen, const char* move)
{
    TRootPosition root(fen, 6);
    TChessboard* child = PlayMove(root.Root(), move);
    EXPECT_NE(child, nullptr) << move;
    if (!child)
        return {};
    const TChessboard before = *child;
    uint8_t pieces[16], reach[16];
    const uint8_t n = ListWhiteLinePiecesOpenedByLastMove(*child, pieces, reach);
    EXPECT_EQ(std::memcmp(&before, child, sizeof before), 0) << fen;
    TOpened out;
    for (uint8_t i = 0; i < n; ++i)
        out.emplace_back(Name(pieces[i]), Name(reach[i]));
    return out;
}

} // namespace

TEST(OpenedLines, LinePiecesThroughTheLeftSquare)
{
    // Na5 leaves the a-file of Ra1 (reaching a7), the diagonal of Be1 and the
    // rank of Qg5 (both running to the edge beyond a5).
    EXPECT_EQ(OpenedBy("7k/p7/8/n5Q1/8/8/8/R3B2K b - - 0 1", "a5c6"),
              (TOpened{{"a1", "a7"}, {"g5", "-"}, {"e1", "-"}}));
    // Re4 is pinned on the e-file: c4 opens nothing for it.  Moving along its
    // pin line is allowed, so e6 opens the file up to the pinning rook.
    EXPECT_EQ(OpenedBy("4r2k/8/8/8/2n1R3/8/8/4K3 b - - 0 1", "c4b2"), TOpened{});
    EXPECT_EQ(OpenedBy("4r2k/8/4n3/8/4R3/8/8/4K3 b - - 0 1", "e6g5"), (TOpened{{"e4", "e8"}}));
}

TEST(OpenedLines, AnEnPassantCaptureOpensThePawnsSquareToo)
{
    // exd3 empties e4 and the captured pawn's d4: Ra4 sees through both up to
    // the knight on h4, Bg1 through d4.
    EXPECT_EQ(OpenedBy("7k/8/8/8/R2Pp2n/8/8/K5B1 b - d3 0 1", "e4d3"),
              (TOpened{{"a4", "h4"}, {"a4", "h4"}, {"g1", "-"}}));
}

TEST(OpenedLines, NothingForAnOccupiedSquareOrWithoutLinePieces)
{
    TRootPosition root("7k/8/8/8/R7/8/8/K7 w - - 0 1", 5);
    uint8_t pieces[8], reach[8];
    EXPECT_EQ(ListWhiteLinePiecesThroughSquare(root.Root(), SquareOf("a4"), pieces, reach), 0);
    EXPECT_EQ(ListWhiteLinePiecesThroughSquare(root.Root(), SquareOf("a6"), pieces, reach), 1);
    TRootPosition bare("7k/8/8/8/N7/8/8/K7 w - - 0 1", 5);
    EXPECT_EQ(ListWhiteLinePiecesThroughSquare(bare.Root(), SquareOf("a6"), pieces, reach), 0);
}

// The listed pieces are exactly White's queens, rooks and bishops with a
// legal move onto the empty square (White not in check).
TEST(OpenedLines, ListedPiecesAreTheLineMovesOntoTheSquare)
{
    int nodes = 0, listed = 0;
    uint32_t seed = 71;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 4, 40, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || node.m_whiteKingChecker != NO_CHECK || MayRefuseForMaterial(node))
                return;
            ++nodes;
            const std::vector<TMove> legal = MovesAcceptedByMaker(node);
            for (int s = 0; s < 64; ++s) {
                if (node.m_squares[s] != EMPTY)
                    continue;
                std::vector<int> expected;
                for (const TMove& m : legal) {
                    const int kind = node.m_squares[m.m_from] & KIND_MASK;
                    if (m.m_to == s && (kind == KIND_QUEEN || kind == KIND_ROOK || kind == KIND_BISHOP))
                        expected.push_back(m.m_from);
                }
                uint8_t pieces[8], reach[8];
                const uint8_t n = Unchanged(node, [&] { return ListWhiteLinePiecesThroughSquare(node, s, pieces, reach); });
                std::vector<int> got(pieces, pieces + n);
                std::sort(expected.begin(), expected.end());
                std::sort(got.begin(), got.end());
                ASSERT_EQ(got, expected) << fen << " square " << s;
                listed += n;
            }
        });
    }
    EXPECT_GT(nodes, 200);
    EXPECT_GT(listed, 1000);
}
