// The queen moves of the triangle manoeuvre and their place in a move list.

#include "search/main/TriangleQueenMoves.h"

#include <gtest/gtest.h>

#include "board/texts/MoveText.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/makers/HeurParams.h"

namespace {

// Queen d4 against a black rook; the record's queen squares Q1..Q4.
void SetQueenSquares(TChessboard& node, uint8_t q1, uint8_t q2, uint8_t q3, uint8_t q4)
{
    uint8_t* q = SolveStateOf(node).m_zugzwangTriangle.m_whiteQueenSquares;
    q[0] = q1, q[1] = q2, q[2] = q3, q[3] = q4;
}

} // namespace

TEST(TriangleQueenMoves, SuggestionsFollowTheRecord)
{
    TSearchRoot p("7k/6r1/8/8/3Q4/8/8/K7 w - - 0 1", 11);
    TChessboard& node = p.Root();
    node.m_specialHeuristics = SH_ZUGZWANGTRIANGLES;
    TMove out[2];
    SetQueenSquares(node, 27, 255, 255, 36); // d4 is Q1: to Q4 (e5)
    ASSERT_EQ(GetTriangleQueenMoves(node, out), 1);
    EXPECT_EQ(MoveToCoordinates(out[0]), "d4e5");
    SetQueenSquares(node, 20, 255, 255, 27); // on Q4 with Q2 and Q3 unset: nothing
    EXPECT_EQ(GetTriangleQueenMoves(node, out), 0);
    // A record the deep-node pre-check left with Q4 unset: no move off the
    // board, whichever of Q1 and Q4 the queen would go to.
    SetQueenSquares(node, 27, 255, 255, 255);
    EXPECT_EQ(GetTriangleQueenMoves(node, out), 0);
    SetQueenSquares(node, 255, 255, 255, 20);
    EXPECT_EQ(GetTriangleQueenMoves(node, out), 0);
    // On Q4: to Q3, then Q2; but after Qf6 Black leaves the recorded position
    // (nothing here matches it) and no quick mate punishes that, so the
    // move to Q2 comes first.
    SetQueenSquares(node, 20, 18, 45, 27);
    ASSERT_EQ(GetTriangleQueenMoves(node, out), 2);
    EXPECT_EQ(MoveToCoordinates(out[0]), "d4c3");
    EXPECT_EQ(MoveToCoordinates(out[1]), "d4f6");

    TMove moves[] = {PackMove(0, 1), PackMove(27, 28), PackMove(27, 18), PackMove(0, 8), PackMove(27, 45)};
    PutTriangleQueenMovesFirst(node, 5, moves);
    const char* expected[] = {"d4f6", "d4c3", "a1b1", "d4e4", "a1a2"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(MoveToCoordinates(moves[i]), expected[i]) << i;
    // The second suggestion just before the first: once the first is in
    // front, the entry now at its place is the second, which goes in front.
    TMove pair[] = {out[1], out[0], PackMove(0, 1)};
    PutTriangleQueenMovesFirst(node, 3, pair);
    EXPECT_EQ(MoveToCoordinates(pair[0]), "d4f6");
    EXPECT_EQ(MoveToCoordinates(pair[1]), "d4c3");
    EXPECT_TRUE(node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES);
}

TEST(TriangleQueenMoves, WrongMaterialDropsTheSwitch)
{
    TSearchRoot p("7k/8/8/8/3Q4/8/8/K7 w - - 0 1", 11); // no black rook
    TChessboard& node = p.Root();
    node.m_specialHeuristics = SH_ZUGZWANGTRIANGLES | SH_AREKINGSNEAR;
    TMove out[2];
    EXPECT_EQ(GetTriangleQueenMoves(node, out), 0);
    EXPECT_EQ(node.m_specialHeuristics, SH_AREKINGSNEAR);
    EXPECT_EQ(node.m_heurParams, ComputeHeurParams(node));
}

// After a White pass, black men other than pawns with a reply that neither
// allows a mate in one nor leaves a man hanging; the count stops at 2.
TEST(BlackRepliesOnPlySlot, SafeRepliesAreCountedUpToTwo)
{
    struct TCase {
        const char* fen;
        uint8_t expected;
    } cases[] = {
        {"7k/8/6K1/2p5/8/8/8/R7 w - - 0 1", 0}, // Kg8 allows Ra8 mate; the pawn does not count
        {"8/8/3k4/8/8/8/8/R5K1 w - - 0 1", 1},  // the king in the open
        {"8/1n6/3k4/8/8/8/4b3/R5K1 w - - 0 1", 2}, // king, knight and bishop: stops at two
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 11);
        EXPECT_EQ(TestBlackRepliesOnPlySlot(p.Root()), c.expected) << c.fen;
    }
}
