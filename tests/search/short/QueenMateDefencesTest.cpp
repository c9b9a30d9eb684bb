// Black's defences in the short queen-mate searches: the scores and their
// order, and the tests that call a reply a refutation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "board/texts/MoveText.h"
#include "board/movegen/SideMoves.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/QueenMateDefences.h"
#include "board/movegen/BoardScratch.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(QueenMateDefences, ScoresAndOrder)
{
    // White: Kh1, Pg2, Ph2, Qh8, Qc7; Black: Ke3, Qc4, Ne4.
    TSearchRoot root("7Q/2Q5/8/8/2q1n3/4k3/6PP/7K b - - 0 1", 4);
    TChessboard& node = root.Root();
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, moves);
    const TChessboard before = node;
    const uint8_t counted = ScoreAndSortBlackDefences(node, n, moves);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    ASSERT_NE(counted, 255);
    std::map<std::string, int> score;
    for (uint8_t i = 0; i < n; ++i)
        score[MoveToCoordinates(moves[i])] = static_cast<int8_t>(moves[i].m_score);
    ASSERT_EQ(score.size(), n);
    EXPECT_EQ(score["c4f1"], -128); // mate
    EXPECT_EQ(score["c4c7"], -9);   // the queen taken, no recapture
    EXPECT_EQ(score["c4g8"], 1);    // onto a square the h8 queen takes on
    EXPECT_EQ(score["e4f2"], -1);   // a check White answers
    EXPECT_EQ(score["e4d2"], 0);    // the same man's quiet move
    EXPECT_EQ(score["e4c5"], 1);    // onto a square White can take on
    EXPECT_EQ(score["e3f3"], 127);  // into the g2 pawn's attack: refused
    EXPECT_EQ(score["e3d3"], 0);    // a king step keeping its edge distance
    EXPECT_EQ(score["e3d2"], 8);    // a king step towards the edge
    // Ascending order: the mates first, the refused moves last; the count
    // excludes the refused ones.
    for (uint8_t i = 1; i < n; ++i)
        EXPECT_LE(static_cast<int8_t>(moves[i - 1].m_score), static_cast<int8_t>(moves[i].m_score));
    int refused = 0;
    for (const auto& [text, s] : score)
        refused += s == 127;
    EXPECT_GT(refused, 0);
    EXPECT_EQ(counted, n - refused);
    EXPECT_EQ(static_cast<int8_t>(moves[0].m_score), -128);
}

// Nd2-b3+ leaves the king on a1 only its steps: the forced win lines' count
// puts that check first, as it does a mate; the other searches score it as
// any answered check.
TEST(QueenMateDefences, ACheckMetOnlyByAKingStepLeadsTheForcedWinLines)
{
    for (const bool bStrong : {false, true}) {
        TSearchRoot root("8/7k/8/8/3Q4/8/3n4/K7 b - - 0 1", 4);
        TChessboard& node = root.Root();
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = GenerateBlackMovesBySquare(node, moves);
        const uint8_t counted = bStrong ? ScoreAndCountBlackDefences(node, n, moves) : ScoreAndSortBlackDefences(node, n, moves);
        ASSERT_NE(counted, 255) << bStrong;
        std::map<std::string, int> score;
        for (uint8_t i = 0; i < n; ++i)
            score[MoveToCoordinates(moves[i])] = static_cast<int8_t>(moves[i].m_score);
        EXPECT_EQ(score["d2b3"], bStrong ? -128 : -1);
        EXPECT_EQ(score["d2f3"], 0);
        if (bStrong)
            EXPECT_EQ(MoveToCoordinates(moves[0]), "d2b3");
    }
}

TEST(QueenMateDefences, RefutationsWithoutSearch)
{
    struct TCase {
        const char* fen;
        int plies;
        std::vector<std::string> line;
        bool bGood;
        const char* why;
    };
    const TCase cases[] = {
        {"8/8/8/8/8/5k2/6PP/7K b - - 0 1", 4, {"f3e3"}, true, "no white queen"},
        {"6r1/8/Q7/8/8/5k2/7p/7K b - - 0 1", 4, {"g8g1"}, true, "rook check protected by a pawn"},
        {"6r1/8/Q7/8/8/5k2/4N2p/7K b - - 0 1", 4, {"g8g1"}, false, "protected rook check a knight takes"},
        {"6r1/8/Q7/8/8/5k2/8/7K b - - 0 1", 4, {"g8g1"}, false, "rook check the king takes"},
        {"6r1/8/8/8/8/5k2/8/7K b - - 0 1", 4, {"g8g1"}, true, "a rook check the king takes, no white queen"},
        {"6r1/8/Q7/8/8/5k2/8/7K b - - 0 1", 4, {"g8e8"}, false, "a quiet rook move near the kings"},
        {"Q7/8/8/8/8/8/1r6/4k2K b - - 0 1", 4, {"e1d2"}, true, "one far rook White cannot take"},
        {"Q7/8/8/8/8/8/r7/4k2K b - - 0 1", 4, {"e1d2"}, false, "one far rook White takes"},
        {"r3q3/8/8/8/8/8/Q7/4k2K b - - 0 1", 4, {"e1d1"}, true, "two far heavy men"},
        {"k7/8/8/8/8/7Q/8/4K3 b - - 0 1", 8, {"a8b8", "e1d1", "b8a8", "d1e1", "a8b8"}, true, "repeats four plies up"},
        {"k7/8/8/8/8/7Q/8/4K3 b - - 0 1", 8, {"a8b8", "e1d1", "b8a8"}, false, "no repetition yet"},
    };
    for (const TCase& c : cases) {
        TSearchRoot root(c.fen, c.plies);
        TChessboard* node = &root.Root();
        for (const std::string& m : c.line) {
            node = PlayMove(*node, m);
            ASSERT_NE(node, nullptr) << c.why << " " << m;
        }
        const TChessboard before = *node;
        EXPECT_EQ(IsGoodBlackDefence(*node), c.bGood) << c.why;
        EXPECT_EQ(std::memcmp(&before, node, sizeof before), 0) << c.why;
    }
}

// The queen-mate searches go on with the first `counted` replies of the
// scored list: they must be exactly the replies the maker accepts (a reply
// it answers 255 ends the list with 255, as a good defence does).  Checked
// against the maker itself on the nodes of random games with a white queen.
TEST(QueenMateDefences, TheCountedRepliesAreTheOnesTheMakerAccepts)
{
    int lists = 0, refuted = 0;
    uint32_t seed = 4127;
    for (const char* fen : {"4k3/1r6/8/3q4/8/2Q5/5PP1/6K1 b - - 0 1", "r3k2r/p6p/8/8/8/8/P3Q2P/R3K2R b KQkq - 0 1",
                            "8/2n5/4k3/8/1b6/8/2Q2PP1/6K1 b - - 0 1"}) {
        PlayRandomGames(fen, 12, 30, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove() || node.m_shPliesLeft < 2)
                return;
            TMove moves[MOVE_LIST_SIZE];
            const uint8_t n = GenerateBlackMovesBySquare(node, moves);
            std::vector<TMove> accepted = MovesAcceptedByMaker(node);
            bool bCut = false;
            std::vector<std::string> kept;
            for (const TMove& m : accepted) {
                TChessboard& child = CopyToChildSlot(node);
                TMove made = m;
                const TBlackMoveResult r = child.MakeBlackMove(made, false);
                bCut = bCut || r == BLACK_MOVE_REFUTES || (r == BLACK_MOVE_MADE && IsGoodBlackDefence(child));
                kept.push_back(MoveToCoordinates(m));
            }
            const uint8_t counted = ScoreAndSortBlackDefences(node, n, moves);
            ++lists;
            if (bCut) {
                ++refuted;
                EXPECT_EQ(counted, 255);
                return;
            }
            ASSERT_NE(counted, 255);
            std::vector<std::string> first;
            for (uint8_t i = 0; i < counted; ++i)
                first.push_back(MoveToCoordinates(moves[i]));
            std::sort(first.begin(), first.end());
            std::sort(kept.begin(), kept.end());
            EXPECT_EQ(first, kept);
        }, [] { return std::unique_ptr<TNodeStack>(TSearchContext::Allocate(nullptr)); });
    }
    EXPECT_GT(refuted, 0);
    EXPECT_GT(lists, refuted);
}
