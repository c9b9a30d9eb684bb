#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/texts/MoveText.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/reach/WhiteMovesOntoSquare.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/movegen/MovesOntoSquareLists.h"

namespace {

std::vector<uint32_t> Words(const TMove* moves, int n)
{
    std::vector<uint32_t> words;
    for (int i = 0; i < n; ++i)
        words.push_back(TMove{moves[i].m_from, moves[i].m_to, moves[i].m_flags, 0}.AsWord());
    std::sort(words.begin(), words.end());
    return words;
}

std::vector<uint32_t> Expected(std::initializer_list<const char*> texts)
{
    std::vector<TMove> moves;
    for (const char* t : texts)
        moves.push_back(test_support::MoveOf(t));
    return Words(moves.data(), static_cast<int>(moves.size()));
}

} // namespace

// Both forms list the same moves wherever the tracked squares are valid.
TEST(WhiteMovesOntoSquare, TheTrackedFormListsWhatTheScanFinds)
{
    int nCompared = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 6, 40, 37, [&](TChessboard& node) {
            if (!node.m_bWhitePieceSquaresValid)
                return;
            for (int t = 0; t < 64; ++t) {
                TMove scanned[32], tracked[32];
                const int a = ListWhiteMovesOntoSquare(node, scanned, t);
                const int b = ListWhiteMovesOntoSquareTracked(node, tracked, t);
                ASSERT_LE(a, 25);
                EXPECT_EQ(Words(scanned, a), Words(tracked, b)) << t;
                ++nCompared;
            }
        });
    }
    EXPECT_GT(nCompared, 1000);
}

TEST(WhiteMovesOntoSquare, EdgeCases)
{
    TMove out[32];
    TRootPosition promotion("7k/6P1/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(Words(out, ListWhiteMovesOntoSquare(promotion.Root(), out, 63)),
              Expected({"g7h8q", "g7h8n", "g7h8r", "g7h8b"}));
    // After e7-e5 with pawns on d5 and f5: both take en passant, none onto e5.
    TRootPosition ep("7k/8/8/3PpP2/8/8/8/K7 w - e6 0 1");
    EXPECT_EQ(Words(out, ListWhiteMovesOntoSquare(ep.Root(), out, test_support::SquareOf("e5"))),
              Expected({"d5e6", "f5e6"}));
    // A rook behind the queen on the file: only the queen.
    TRootPosition battery("4k3/8/8/8/8/4Q3/4R3/K7 w - - 0 1");
    EXPECT_EQ(Words(out, ListWhiteMovesOntoSquare(battery.Root(), out, test_support::SquareOf("e7"))),
              Expected({"e3e7"}));
}
