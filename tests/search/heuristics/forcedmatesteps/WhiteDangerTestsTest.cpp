// The two tests of White's own danger after a Black reply: Black's mate in
// two on the colour-swapped copy (kept out of the register) and Black's
// checks after each White move.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/forcedmatesteps/WhiteDangerTests.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"

namespace {

// A root whose problem has a temporary register the short solvers would
// write to (more than 9 plies at the root).
struct TRegisteredRoot {
    TSearchProblem problem;
    std::unique_ptr<TSearchRoot> position;

    TChessboard& Start(const char* fen, int plies)
    {
        position = std::make_unique<TSearchRoot>(fen, plies);
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        TChessboard& root = position->Root();
        root.m_pProblem = &problem;
        root.m_shPliesAtRoot = 21;
        return root;
    }
};

template <class F>
uint8_t Unchanged(TChessboard& node, F&& test)
{
    const TChessboard before = node;
    const uint8_t answer = test(node);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    return answer;
}

} // namespace

TEST(WhiteDangerTests, BlackMateInTwoOnTheSwappedCopy)
{
    // Ra1 mates whatever White plays: the bishops on b7 and c7 take g2 and
    // h2 away from a king that makes luft.
    TRegisteredRoot lost;
    TChessboard& node = lost.Start("r5k1/1bb5/8/8/8/8/5PPP/7K w - - 0 1", 9);
    EXPECT_EQ(Unchanged(node, HasWhiteMoveAvoidingBlackMateInTwo), 0);
    // The copy's mate-in-two test left nothing in the problem's register.
    EXPECT_EQ(lost.problem.m_TempRegister->GetElementsCount(), 0u);
    // A rook that can cover the first rank saves White.
    TRegisteredRoot saved;
    EXPECT_EQ(Unchanged(saved.Start("r5k1/1bb5/8/8/8/4R3/5PPP/7K w - - 0 1", 9), HasWhiteMoveAvoidingBlackMateInTwo), 1);
    // With three plies the copy would sit in the slot its own search plays
    // into; no danger is claimed there, and nothing is searched.
    TSearchRoot shallow("r5k1/1bb5/8/8/8/8/5PPP/7K w - - 0 1", 3);
    EXPECT_EQ(Unchanged(shallow.Root(), HasWhiteMoveAvoidingBlackMateInTwo), 1);
}

TEST(WhiteDangerTests, BlackChecksAfterEachWhiteMove)
{
    // Kg1 is White's one move; Ne2+ then can neither be taken nor blocked.
    TSearchRoot knight("7k/8/8/8/3n4/7p/7P/7K w - - 0 1", 9);
    EXPECT_EQ(Unchanged(knight.Root(), HasWhiteMoveMeetingAllBlackChecks), 0);
    // A rook on e7 takes the knight on e2 (and has moves of its own).
    TSearchRoot rook("7k/4R3/8/8/3n4/7p/7P/7K w - - 0 1", 9);
    EXPECT_EQ(Unchanged(rook.Root(), HasWhiteMoveMeetingAllBlackChecks), 1);
    // Bare kings: no Black check at all.
    TSearchRoot bare("7k/8/8/8/8/8/8/K7 w - - 0 1", 9);
    EXPECT_EQ(Unchanged(bare.Root(), HasWhiteMoveMeetingAllBlackChecks), 1);
}

TEST(WhiteDangerTests, TheSwappedCopyCastlesOnlyWithItsOwnRights)
{
    // Black's forces, moving as White: 0-0 would mate (Rf1+, with g2 taken
    // by the castled king and e2 by the knight), Rh1-f1 lets the king out to
    // g2, and nothing else mates in two.
    TSearchRoot rights("8/8/p7/8/4ppp1/4pkp1/8/2N1K2R w K - 0 1", 3);
    EXPECT_TRUE(FindMateInTwo(rights.Root()));
    TSearchRoot none("8/8/p7/8/4ppp1/4pkp1/8/2N1K2R w - - 0 1", 3);
    EXPECT_FALSE(FindMateInTwo(none.Root()));

    // The real position: White's king and rook stood on e1 and h1 at the
    // start of the line, Black's king has no castling rights.  After a2-a3
    // the swapped copy is the position above; the rights it would read from
    // the start of the line are White's, not its own, so no mate is found
    // for it and nothing is stored.
    TRegisteredRoot real;
    TChessboard& node = real.Start("2n1k2r/8/4PKP1/4PPP1/8/8/P7/8 w - - 0 1", 9);
    TChessboard start = node;
    start.m_squares[4] = WHITE_KING;
    start.m_squares[7] = WHITE_ROOK;
    node.m_pContext->Fields().m_pRootBoard = &start;
    EXPECT_EQ(Unchanged(node, HasWhiteMoveAvoidingBlackMateInTwo), 1);
    EXPECT_EQ(real.problem.m_TempRegister->GetElementsCount(), 0u);
}
