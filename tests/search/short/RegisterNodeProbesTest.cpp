// The register probes of the regression drivers and the defence analysis.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "search/ShortTestSupport.h"
#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/RegisterProbes.h"
#include "support/TestMoves.h"

namespace {

struct RegisterNodeProbes : ::testing::Test, short_test::TRegisterRoot {
    void Store(TChessboard& node, const char* reply, uint16_t plies, bool bMate)
    {
        TChessboard* child = test_support::PlayMove(node, reply);
        ASSERT_TRUE(child);
        problem.m_TempRegister->StoreSquares(plies, child->m_squares, bMate, 2);
    }
};

} // namespace

TEST_F(RegisterNodeProbes, BlackWithoutRepliesIsMatedOnlyInCheck)
{
    EXPECT_EQ(ProbeRegistersAtNode(Start("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 4, 12)), 1);
    EXPECT_EQ(ProbeRegistersAtNode(Start("7k/8/6QK/8/8/8/8/8 b - - 0 1", 4, 12)), 0);
}

// bK h8 with the replies Kg8, Kg7, h6 and h5.
TEST_F(RegisterNodeProbes, RegisterAnswersDecideTheProbe)
{
    const char* const fen = "7k/7p/8/8/8/8/8/R5K1 b - - 0 1";
    TChessboard& node = Start(fen, 6, 12);
    Store(node, "h8g8", 5, false);
    EXPECT_EQ(ProbeRegistersAtNode(node), 0) << "a reply known to escape";

    TChessboard& again = Start(fen, 6, 12);
    Store(again, "h8g8", 5, true);
    EXPECT_EQ(ProbeRegistersAtNode(again), -1) << "the pawn moves are proven by nothing";
    Store(again, "h8g7", 5, true);
    Store(again, "h7h6", 5, true);
    Store(again, "h7h5", 5, true);
    EXPECT_EQ(ProbeRegistersAtNode(again), 1);
}

// A mate by a move onto a1 is a proof like any other.
TEST_F(RegisterNodeProbes, ProvenMoveMayEndOnA1)
{
    // With a depth of one ply only an immediate mate proves a move (Kf2,
    // which comes first, mates in two: the register probe would take it).
    TChessboard& node = Start("R7/8/8/8/8/6K1/8/7k w - - 0 1", 3, 11);
    const TMove found = FindMoveProvenByRegisters(node, 1);
    ASSERT_FALSE(found.IsNoMove());
    EXPECT_EQ(MoveToCoordinates(found), "a8a1");
    EXPECT_TRUE(FindMoveProvenByRegisters(Start("R7/8/8/8/8/6K1/8/7k w - - 0 1", 3, 9), 0).IsNoMove())
        << "no register answers below roots of ten plies";
}

TEST_F(RegisterNodeProbes, ForcingMovesAreChecks)
{
    TChessboard& node = Start("7k/8/8/8/8/8/8/R5K1 w - - 0 1", 5, 11);
    const TMove moves[] = {test_support::MoveOf("a1a8"), test_support::MoveOf("a1a2"), test_support::MoveOf("a1h1")};
    EXPECT_EQ(CountForcingMovesInList(node, 3, moves), 2);
}

// Rb1 threatens Kg6 and Rb8# once Black passes, though no mate in one;
// Ke5 threatens nothing that soon.
TEST_F(RegisterNodeProbes, AQuietMoveThreateningMateInTwoIsForcing)
{
    TChessboard& node = Start("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 5, 11);
    const TMove moves[] = {test_support::MoveOf("a1b1"), test_support::MoveOf("f6e5")};
    EXPECT_EQ(CountForcingMovesInList(node, 2, moves), 1);
}

TEST_F(RegisterNodeProbes, NoPlyLeftCountsOnlyAMateOnTheBoard)
{
    // The position after a mate in one's key: Black to move with no ply left.
    // No reply may be made there; the answer is the board's own verdict.
    EXPECT_EQ(ProbeRegistersAtNode(Start("R6k/8/6K1/8/8/8/8/8 b - - 0 1", 0, 1)), 1);
    EXPECT_EQ(ProbeRegistersAtNode(Start("7k/R7/6K1/8/8/8/8/8 b - - 0 1", 0, 1)), 0) << "stalemate is no mate";
    EXPECT_EQ(ProbeRegistersAtNode(Start("R6k/8/5K2/8/8/8/8/8 b - - 0 1", 0, 1)), 0) << "the king escapes";
}
