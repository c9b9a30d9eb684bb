#include <gtest/gtest.h>

#include <cstring>

#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/QueenAgainstRook.h"
#include "support/TestMoves.h"

TEST(QueenAgainstRook, OneMove)
{
    // The rook on h4 is taken at once by Qa4xh4.
    TSearchRoot takes("4k3/8/8/8/Q6r/8/8/K7 w - - 0 1", 3);
    EXPECT_TRUE(CanQueenWinAgainstRook(takes.Root(), 1));
    // No black rook or queen left: won.
    TSearchRoot bare("4k3/8/8/8/Q7/8/8/K7 w - - 0 1", 3);
    EXPECT_TRUE(CanQueenWinAgainstRook(bare.Root(), 1));
    // A black queen: not in one move.
    TSearchRoot queen("4k3/8/8/8/Q6q/8/8/K7 w - - 0 1", 3);
    EXPECT_FALSE(CanQueenWinAgainstRook(queen.Root(), 1));
}

TEST(QueenAgainstRook, ForkWinsTheRook)
{
    // Qd1-a4+ checks the king on e8 and then takes the rook on h4.
    TSearchRoot fork("4k3/8/8/8/7r/8/8/K2Q4 w - - 0 1", 5);
    EXPECT_FALSE(CanQueenWinAgainstRook(fork.Root(), 1));
    EXPECT_TRUE(CanQueenWinAgainstRook(fork.Root(), 2));
}

TEST(QueenAgainstRook, CommandForAllThreadsStopsAtOnce)
{
    TSearchRoot fork("4k3/8/8/8/7r/8/8/K2Q4 w - - 0 1", 5);
    TSearchProblem problem;
    fork.Root().m_pProblem = &problem;
    ASSERT_TRUE(problem.SetCommand(CMD_PAUSE, ALL_WORKERS));
    EXPECT_FALSE(CanQueenWinAgainstRook(fork.Root(), 2));
    ASSERT_TRUE(problem.SetCommand(CMD_RUN, ALL_WORKERS));
    EXPECT_TRUE(CanQueenWinAgainstRook(fork.Root(), 2));
}
TEST(QueenAgainstRook, BlackStepEndsAndPlainRefutations)
{
    // Stalemate: no reply, not in check; mate: no reply, in check.
    TSearchRoot stalemate("k7/2K5/1Q6/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_FALSE(DoAllRepliesLoseAgainstQueen(stalemate.Root(), 2));
    TSearchRoot mate("k7/1Q6/2K5/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_TRUE(DoAllRepliesLoseAgainstQueen(mate.Root(), 2));
    // Kb8 is forced and Qb7 mates, but the far rook on e1 that White cannot
    // take makes Kb8 a plain refutation: with two moves left by the reply's
    // own test, with more by the reduction of the reply list.  Without the
    // rook the mate is found.
    TSearchRoot farRook("2k5/3Q4/2P5/8/8/7K/8/4r3 b - - 0 1", 6);
    EXPECT_FALSE(DoAllRepliesLoseAgainstQueen(farRook.Root(), 2));
    EXPECT_FALSE(DoAllRepliesLoseAgainstQueen(farRook.Root(), 3));
    TSearchRoot noRook("2k5/3Q4/2P5/8/8/7K/8/8 b - - 0 1", 6);
    EXPECT_TRUE(DoAllRepliesLoseAgainstQueen(noRook.Root(), 2));
    EXPECT_TRUE(DoAllRepliesLoseAgainstQueen(noRook.Root(), 3));
}

TEST(QueenAgainstRook, PieceWonAfterEveryReplyIsFollowed)
{
    // The rook on e5 is pinned by Re2 (guarded by Kd1): wherever it goes on
    // the file, and after every king move, White takes it.
    TSearchRoot pinned("4k3/8/8/4r3/8/8/4R3/Q2K4 b - - 0 1", 4);
    TChessboard& node = pinned.Root();
    const TChessboard before = node;
    EXPECT_TRUE(CanWhiteWinPieceAfterEveryReply(node, 36));
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    // Unpinned, the rook leaves the file.
    TSearchRoot loose("6k1/8/8/4r3/8/8/4R3/Q2K4 b - - 0 1", 4);
    EXPECT_FALSE(CanWhiteWinPieceAfterEveryReply(loose.Root(), 36));
    // Mated: no reply, true; stalemated: false.
    TSearchRoot mate("k7/1Q6/2K5/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_TRUE(CanWhiteWinPieceAfterEveryReply(mate.Root(), 0));
    TSearchRoot stalemate("k7/2K5/1Q6/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_FALSE(CanWhiteWinPieceAfterEveryReply(stalemate.Root(), 0));
}

TEST(QueenAgainstRook, ShortestWinningDepth)
{
    TSearchRoot fork("4k3/8/8/8/7r/8/8/K2Q4 w - - 0 1", 7);
    TMove out = PackMove(1, 1);
    EXPECT_EQ(FindShortestWinningDepth(fork.Root(), &out, 0), 0);
    EXPECT_EQ(out.m_from, 1); // left as it was
    EXPECT_EQ(FindShortestWinningDepth(fork.Root(), &out, 3), 2);
    EXPECT_EQ(out.m_from, 3); // Qd1-e1+, then the rook falls on the diagonal
    EXPECT_EQ(out.m_to, 4);
    EXPECT_EQ(fork.Root().m_pContext->Fields().m_foundMove, out); // kept for the solve

    // The rook falls at once (Qh1xh4): a win at the first depth has no move,
    // so neither the answer nor the stored move of the earlier line changes.
    TSearchRoot capture("4k3/8/8/8/7r/8/8/K6Q w - - 0 1", 7);
    const TMove earlier = PackMove(3, 4);
    capture.Root().m_pContext->Fields().m_foundMove = earlier;
    out = PackMove(1, 1);
    EXPECT_EQ(FindShortestWinningDepth(capture.Root(), &out, 3), 1);
    EXPECT_EQ(out, PackMove(1, 1));
    EXPECT_EQ(capture.Root().m_pContext->Fields().m_foundMove, earlier);
}

TEST(QueenAgainstRook, WonAfterWhitesMove)
{
    // No black rook and a queen Black cannot take: won unless a pawn
    // promotes with gain.  Qd4 covers a1; Qf3 does not.
    EXPECT_TRUE(IsQueenWinningAgainstRook(TSearchRoot("7k/8/8/8/3Q4/8/p7/6K1 b - - 0 1", 8).Root()));
    EXPECT_FALSE(IsQueenWinningAgainstRook(TSearchRoot("7k/8/8/8/8/5Q2/p7/6K1 b - - 0 1", 8).Root()));
    // With a rook: mated is won, not in check is not.
    EXPECT_TRUE(IsQueenWinningAgainstRook(TSearchRoot("k7/1Q6/2K5/8/8/8/8/7r b - - 0 1", 8).Root()));
    EXPECT_FALSE(IsQueenWinningAgainstRook(TSearchRoot("k7/8/2K5/8/8/8/1Q6/7r b - - 0 1", 8).Root()));
    // d2-d4+ is answered by c4xd3 en passant: Black takes the checker.
    TSearchRoot passant("7r/8/8/4k3/2p5/8/3P4/1K1R3Q w - - 0 1", 9);
    TChessboard* child = test_support::PlayMove(passant.Root(), "d2d4");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(IsQueenWinningAgainstRook(*child));
}

TEST(QueenAgainstRook, QueenTargetAndTheThreatAfterAPass)
{
    // After a Black pass Ra8 mates; without the rook nothing threatens.
    EXPECT_TRUE(CreateChildNode(TSearchRoot("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 8).Root()));
    EXPECT_FALSE(CreateChildNode(TSearchRoot("7k/8/6K1/8/8/8/8/8 b - - 0 1", 8).Root()));
    // The queen went to d4: asked for another target square, no answer at once.
    TSearchRoot root("4k3/8/8/8/7r/8/8/K2Q4 w - - 0 1", 7);
    TChessboard* child = test_support::PlayMove(root.Root(), "d1d4");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(AreRepliesAnsweredAtQueenTarget(*child, 35));
    EXPECT_FALSE(IsQueenTargetPositionWon(*child, -1));
}

TEST(QueenAgainstRook, QueenTargetRepliesNeedACheckingMate)
{
    // After Qa3-e8 Black's one reply Kg7-h7 is met only by a
    // quiet mate in two; the probe asks for a check after which every reply
    // is mated at once, so the reply is not answered.
    TSearchRoot root("8/6k1/8/6K1/8/Q7/8/8 w - - 0 1", 7);
    TChessboard* child = test_support::PlayMove(root.Root(), "a3e8");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(AreRepliesAnsweredAtQueenTarget(*child, test_support::SquareOf("e8")));
}

TEST(QueenAgainstRook, QueenTargetRepliesAnsweredByACheckingMate)
{
    // After Qb1-c1 Black's one reply Ka8-b8 allows no mate in one, but
    // Qc7+ mates next move: answered once the plies hold the check and the
    // mate (the reply's node probed on a copy cut to three plies when it
    // has more), not with one ply left after the reply.
    const struct {
        uint16_t plies;
        bool bAnswered;
    } cases[] = {{9, true}, {5, true}, {3, false}};
    for (const auto& c : cases) {
        TSearchRoot root("k7/8/1K6/8/8/8/8/1Q6 w - - 0 1", c.plies);
        TChessboard* child = test_support::PlayMove(root.Root(), "b1c1");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(AreRepliesAnsweredAtQueenTarget(*child, test_support::SquareOf("c1")), c.bAnswered) << c.plies;
    }
}
