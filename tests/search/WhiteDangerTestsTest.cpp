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
