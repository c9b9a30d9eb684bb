// The move a problem without stipulation answers with: material after the
// move, less what the opponent wins at once by captures.
#include <gtest/gtest.h>

#include "SolvingFixtures.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "problems/PositionServices.h"
#include "solving/StaticEvaluation.h"

using namespace solving_test;

namespace {

int32_t ScoreOf(TChessboard& node, const TMove& m)
{
    TChessboard* after = Play(node, m, node.IsWhiteToMove());
    EXPECT_NE(after, nullptr);
    return after ? EvaluateMoveStatically(*after, m) : 0;
}

} // namespace

// A queen moved into the reach of a pawn and a rook costs its 900; the free
// rook is taken; among moves of equal value the first generated one is
// chosen; a unique vector that holds the move is left as it is.
TEST(StaticEvaluation, MaterialAndCapturesDecideTiesKeepTheFirstMove)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n"
                         "1 #2\n{\n  FEN: 3r3k/8/8/4p3/8/8/8/K2Q4\n}\n"
                         "2 #2\n{\n  FEN: 6k1/8/8/8/8/8/8/K6R\n}\n");
    TChessboard& queen = PreparedStart(collection, 1);
    EXPECT_EQ(ScoreOf(queen, PackMove(3, 10)) - ScoreOf(queen, PackMove(3, 27)), 900); // Qc2 against Qd4
    TMoveVector chosen(true);
    ChooseMoveByStaticEvaluation(queen, chosen);
    ASSERT_EQ(chosen.Size(), 1u);
    EXPECT_EQ(chosen[0].m_from, 3);
    EXPECT_EQ(chosen[0].m_to, 59); // Qd1xd8+
    ChooseMoveByStaticEvaluation(queen, chosen);
    EXPECT_EQ(chosen.Size(), 1u) << "the unique vector holds the move already";

    // Three plies left: no centre term, so every safe move scores alike and
    // the first legal one in generation order wins; a rook offered to the
    // king scores less.
    TChessboard& rook = PreparedStart(collection, 2);
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(rook, moves);
    ASSERT_GT(n, 0);
    EXPECT_LT(ScoreOf(rook, PackMove(7, 55)), ScoreOf(rook, PackMove(7, 15))); // Rh7 against Rh2
    TMoveVector first;
    ChooseMoveByStaticEvaluation(rook, first);
    ASSERT_EQ(first.Size(), 1u);
    EXPECT_EQ(first[0].m_from, moves[0].m_from);
    EXPECT_EQ(first[0].m_to, moves[0].m_to);
}

// Black's pass is a candidate where the position lets Black pass; the
// moves are tried as in a final pass.
TEST(StaticEvaluation, BlacksPassIsACandidateWhereBlackMayPass)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2\n{\n  FEN: k7/8/1PK5/8/8/8/8/8\n}\n");
    TChessboard* stalemate = Play(PreparedStart(collection, 1), PackMove(42, 50), true); // Kc6-c7
    ASSERT_NE(stalemate, nullptr);
    TMoveVector none;
    ChooseMoveByStaticEvaluation(*stalemate, none);
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(stalemate->m_passState, PASS_FINAL);
    stalemate->m_moveFlags = static_cast<uint8_t>((stalemate->m_moveFlags & ~MF_ONE_COLOR_MASK) | 1);
    TMoveVector pass;
    ChooseMoveByStaticEvaluation(*stalemate, pass);
    ASSERT_EQ(pass.Size(), 1u);
    EXPECT_EQ(pass[0].m_from, 56);
    EXPECT_EQ(pass[0].m_to, 56);
}

// The attacker lists' count: a pinned man does not count, nor the men behind
// a pinned man that stands behind another.
TEST(StaticEvaluation, EffectiveAttackerCount)
{
    const struct {
        std::vector<uint8_t> list;
        int expected;
    } cases[] = {
        {{}, 0},
        {{1, 2}, 2},
        {{0x41}, 0},
        {{1, 0x80 | 2}, 2},
        {{0x40 | 0x80 | 1, 0x80 | 2, 3}, 0},
        {{0x40 | 0x80 | 1, 2}, 0},
        {{1, 0x40 | 2, 3}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EffectiveAttackerCount(c.list.data(), static_cast<int>(c.list.size())), c.expected);
}

// The zugzwang heuristic's pawns: a pawn whose every move lets White mate at
// once is no safe pawn; with White unable to mate every pawn is; a king
// boxed in against two officers asks for the surrounded-king switch.
TEST(PositionServices, BlackPawnsWithSafeMoves)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n"
                         "1 #4\n{\n  FEN: 7k/p7/8/6K1/8/1B6/8/1R6\n}\n"
                         "2 #4\n{\n  FEN: 4k3/p7/8/8/8/8/8/4K3\n}\n");
    TChessboard* boxed = Play(PreparedStart(collection, 1), PackMove(38, 46), true); // Kg5-g6
    ASSERT_NE(boxed, nullptr);
    EXPECT_TRUE(ListBlackPawnsWithSafeMoves(*boxed).empty());
    EXPECT_EQ(boxed->m_specialHeuristics, SH_ASSERTBLACKKINGSURROUNDED);

    TChessboard* bare = Play(PreparedStart(collection, 2), PackMove(4, 3), true); // Ke1-d1
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(ListBlackPawnsWithSafeMoves(*bare), (std::vector<uint8_t>{48}));
    EXPECT_EQ(bare->m_specialHeuristics, 0u);
}
