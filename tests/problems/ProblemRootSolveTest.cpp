// The root solve of a problem: what it leaves in the problem's register and
// what the problem's found-move callback hears from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProblemTestSupport.h"
#include "problems/ChessProblem.h"
#include "problems/SolveSettingsOverride.h"
#include "problems/StartingPositions.h"
#include "registers/TemporaryRegister.h"
#include "search/main/RootDriver.h"
#include "search/main/RootSolve.h"
#include "settings/Options.h"
#include "support/ScopedOptions.h"

using problem_test::Parse;
using test_support::TClearRegisterOnStart;

namespace {

struct TCall {
    uint32_t move;
    bool bText;
    int32_t problem;
};
std::vector<TCall> g_calls;

void Record(uint32_t move, const char* text, int32_t problem, const char*, int64_t)
{
    g_calls.push_back({move, text != nullptr, problem});
}

// Whether each key the callback heard came with a description.
std::vector<bool> g_described;

void RecordDescribed(uint32_t, const char* text, int32_t, const char* description, int64_t)
{
    if (text)
        g_described.push_back(description != nullptr);
}

// A short mate (Ra8 mates at once) asked as a mate in two, and in three so
// that the root preparation runs; positions of its material that the solve
// never meets.
const char* const kMateInTwo = "7 #2 { FEN: 7k/8/6K1/8/8/8/8/R7 }";
const char* const kMateInThree = "7 #3 { FEN: 7k/8/6K1/8/8/8/8/R7 }";

TChessboard& Start(TChessProblem& problem)
{
    TChessboard& start = *problem.GetStartBoard();
    CheckStartingPosition(start, start.m_shPliesAtRoot, true, nullptr);
    return start;
}

TChessboard Elsewhere(const TChessboard& start)
{
    TChessboard other = start;
    std::swap(other.m_squares[0], other.m_squares[1]); // the rook from a1 to b1
    return other;
}

bool Registered(TChessProblem& problem, const TChessboard& board, uint16_t plies)
{
    return problem.m_TempRegister->LookUp(plies, board.m_squares, 0, 0) == REGISTER_MATE;
}

} // namespace

// Asked for a last call, the solve gives the callback its first root move
// without a text at its end; solutions come with their texts.
TEST(ProblemRootSolve, TheLastCallNamesTheFirstRootMoveWithoutText)
{
    for (bool bFinalCallback : {false, true}) {
        SCOPED_TRACE(bFinalCallback);
        auto problem = Parse(kMateInTwo);
        TChessboard& start = Start(*problem);
        problem->m_byMode = MODE_ALL_SOLUTIONS; // a first solution would end the solve at once
        problem->m_pfnFoundMove = &Record;
        g_calls.clear();
        TMoveVector solutions(true);
        EXPECT_EQ(SolvePosition(false, start, start.m_shPliesAtRoot, &solutions, {.m_bFinalCallback = bFinalCallback}),
                  SR_MATE);
        EXPECT_EQ(std::count_if(g_calls.begin(), g_calls.end(), [](const TCall& c) { return !c.bText; }),
                  bFinalCallback ? 1 : 0);
        if (bFinalCallback) {
            ASSERT_FALSE(g_calls.empty());
            EXPECT_FALSE(g_calls.back().bText);
            EXPECT_EQ(g_calls.back().problem, 7);
        }
    }
}

// A key proved at the root is announced with the problem's description, but
// the keys that the root's preparation proved go without it.
TEST(ProblemRootSolve, KeysOfThePreparationAreAnnouncedWithoutTheDescription)
{
    auto problem = Parse(kMateInThree);
    TChessboard& start = Start(*problem);
    problem->SetDescription("Rook against king");
    problem->m_byMode = MODE_ALL_SOLUTIONS; // a first solution would end the solve at once
    problem->m_pfnFoundMove = &RecordDescribed;
    g_described.clear();
    const TMove key{0, 56, 0, 0}; // Ra8#
    TMoveVector prepared(true), searched(true);
    EXPECT_FALSE(RecordPreparedKeys(*problem, start, &key, 1, prepared));
    EXPECT_FALSE(RecordRootKey(*problem, start, key, searched));
    EXPECT_EQ(g_described, (std::vector<bool>{false, true}));
    EXPECT_EQ(prepared.Size(), 1u);
}

// The keys proved before the search of the first moves (by the root's
// preparation, or known from the register) are the problem's found
// solutions even when no callback hears them: "stop after two solutions"
// must stop at the first key the search adds to them.  Left out, the count
// would miss them and the solve would run past the stop.
TEST(ProblemRootSolve, KeysProvedBeforeTheSearchCountTowardsTheStopAfterSolutions)
{
    const TMove early{0, 56, 0, 0}, later{0, 7, 0, 0}; // Ra8#, then Rh1
    for (bool bPrepared : {true, false}) {
        SCOPED_TRACE(bPrepared ? "prepared" : "from the register");
        auto problem = Parse(kMateInThree);
        TChessboard& start = Start(*problem);
        problem->m_byMode = MODE_ALL_SOLUTIONS;
        problem->m_nOptions |= OPT_STOPONDUAL;
        ASSERT_EQ(problem->m_pfnFoundMove, nullptr);
        problem->ResetToRun();
        TMoveVector solutions(true);
        EXPECT_FALSE(bPrepared ? RecordPreparedKeys(*problem, start, &early, 1, solutions)
                               : RecordRootKey(*problem, start, early, solutions));
        EXPECT_EQ(problem->m_nCommand.load(), CMD_RUN);
        // A worker's key, as the workers record theirs.
        problem->OnSolutionFound(later, start, TKeyAnnouncement::WithDescription);
        EXPECT_EQ(problem->m_FoundSolutions.Size(), 2u);
        EXPECT_EQ(problem->m_nCommand.load(), CMD_STOP);
    }
}

// The option clears the register at the start of a solve, except for a run
// whose settings keep what the previous run of its phase stored.
TEST(ProblemRootSolve, ARunThatKeepsTheRegisterFindsItAsItWas)
{
    const TClearRegisterOnStart clearing;
    for (bool bKeep : {false, true}) {
        SCOPED_TRACE(bKeep);
        auto problem = Parse(kMateInThree);
        TChessboard& start = Start(*problem);
        TSolveSettingsOverride settings;
        settings.m_byClearRegister = bKeep ? 0 : -1;
        problem->m_pSettingsOverride = &settings;
        problem->m_TempRegister->SetHashTableSize(0x4000, false);
        const TChessboard other = Elsewhere(start);
        ASSERT_TRUE(problem->m_TempRegister->Store(11, other, true));
        TMoveVector solutions(true);
        EXPECT_EQ(SolvePosition(false, start, start.m_shPliesAtRoot, &solutions, {.m_bPrepareOnly = true}),
                  SR_PREPARED_ONLY);
        EXPECT_EQ(Registered(*problem, other, 11), bKeep);
        problem->m_pSettingsOverride = nullptr;
    }
}

// The clear before the passes keeps the positions the problem has proved;
// anything else stored before is gone.
TEST(ProblemRootSolve, ProvedPositionsOutlastTheClearBeforeThePasses)
{
    const TClearRegisterOnStart clearing;
    auto problem = Parse(kMateInTwo);
    TChessboard& start = Start(*problem);
    const TChessboard proved = Elsewhere(start);
    TChessboard stored = proved;
    std::swap(stored.m_squares[1], stored.m_squares[2]); // the rook on c1
    problem->AddProvenPosition(proved, 11);
    problem->m_TempRegister->SetHashTableSize(0x4000, false);
    ASSERT_TRUE(problem->m_TempRegister->Store(11, stored, true));
    TMoveVector solutions(true);
    EXPECT_EQ(SolvePosition(false, start, start.m_shPliesAtRoot, &solutions, {}), SR_MATE);
    EXPECT_TRUE(Registered(*problem, proved, 11));
    EXPECT_FALSE(Registered(*problem, stored, 11));
}
