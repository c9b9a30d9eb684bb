// The known lines of particular start positions turned into sort
// indications, and the test for a known position.
#include <gtest/gtest.h>

#include "ProblemTestSupport.h"
#include "problems/ChessProblem.h"
#include "problems/HeuristicsProbe.h"
#include "problems/PredefinedIndications.h"
#include "problems/StartingPositions.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchContext.h"
#include "board/node/SpecialHeuristics.h"

#include <cstring>

using problem_test::Parse;

namespace {

size_t EntriesOf(const TSortIndications& s, int16_t number)
{
    const auto it = s.m_Entries.find(number);
    return it == s.m_Entries.end() ? 0 : it->second.size();
}

} // namespace

TEST(PredefinedIndications, KnownLinesBecomeSortIndications)
{
    // Two solution lines: both keys are first-move entries.
    auto two = Parse("1 #9 { FEN: 8/8/8/8/7R/7P/6p1/2B1K1kb }");
    EXPECT_TRUE(IsPredefinedPosition(*two));
    EXPECT_EQ(two->ApplyPredefinedIndications(), 2) << "two variants";
    EXPECT_EQ(EntriesOf(two->m_PredefinedSortIndications, 1), 2u);
    EXPECT_EQ(two->m_PredefinedSortIndications.m_VariantNames.size(), 2u);

    // A comma text is a list of sort indications, not a variant.
    auto list = Parse("2 #21 { FEN: 8/pp1p4/rrbQ4/kp1n4/1p6/8/P1N5/K7 }");
    EXPECT_EQ(list->ApplyPredefinedIndications(), 0) << "a list is no variant";
    EXPECT_EQ(problem_test::CountEntries(list->m_PredefinedSortIndications), 21u);
    EXPECT_TRUE(list->m_PredefinedSortIndications.m_VariantNames.empty());

    // One line from the first table and 34 positions from the second.
    auto positions = Parse("3 #6 { FEN: 8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn }");
    EXPECT_EQ(positions->ApplyPredefinedIndications(), 1) << "the position moves are no variant";
    EXPECT_EQ(problem_test::CountEntries(positions->m_PredefinedSortIndications), 5u + 34u);

    // A position that is no key adds nothing and is not known.
    auto unknown = Parse("4 #2 { FEN: 7k/8/6K1/8/8/8/8/1R6 }");
    EXPECT_EQ(unknown->ApplyPredefinedIndications(), 0);
    EXPECT_TRUE(unknown->m_PredefinedSortIndications.IsEmpty());
    EXPECT_FALSE(IsPredefinedPosition(*unknown));
    // Keys of every table count: a position with heuristics of its own.
    EXPECT_TRUE(IsKnownFenPlacement("6Q1/8/8/5r2/2p5/4K3/7p/7k"));
    EXPECT_EQ(PredefinedSolutionLines().size(), 73u);
}

// A known list joins the indications the solve already holds (the problem's
// own, put there first): it never replaces them.
TEST(PredefinedIndications, AKnownListJoinsTheIndicationsAlreadyHeld)
{
    auto list = Parse("2 #21 { FEN: 8/pp1p4/rrbQ4/kp1n4/1p6/8/P1N5/K7 }");
    list->m_PredefinedSortIndications.Parse("Qd6-d8");
    EXPECT_EQ(list->ApplyPredefinedIndications(), 0);
    EXPECT_EQ(problem_test::CountEntries(list->m_PredefinedSortIndications), 1u + 21u);
    EXPECT_NE(list->m_PredefinedSortIndications.ToText().find("Qd6-d8"), std::string::npos)
        << list->m_PredefinedSortIndications.ToText();
}

// The probe prepares a copy: the mask is the one a prepared root of the
// problem itself gets, the problem is left as it was, and a position that
// cannot be solved gives no heuristics.
TEST(HeuristicsProbe, TheMaskOfAPreparedRootWithoutTouchingTheProblem)
{
    auto p = Parse("1 #12 { FEN: 8/8/8/8/3k4/8/8/R6K }");
    TChessboard& start = *p->GetStartBoard();
    const TChessboard before = start;
    const uint32_t mask = ProbeHeuristics(*p);
    EXPECT_EQ(std::memcmp(start.m_squares, before.m_squares, sizeof before.m_squares), 0);
    EXPECT_EQ(start.m_specialHeuristics, before.m_specialHeuristics);
    CheckStartingPosition(start, start.m_shPliesAtRoot, true, nullptr);
    TMoveVector none(true);
    SolvePosition(false, start, start.m_shPliesAtRoot, &none, {.m_bClearRegister = false, .m_bPrepareOnly = true});
    EXPECT_EQ(mask, start.m_specialHeuristics);
    EXPECT_NE(mask, 0u) << "a long mate gets heuristics";

    auto checked = Parse("2 #2 { W: Ke1, Re2 B: Ke8 }");
    EXPECT_EQ(ProbeHeuristics(*checked), 0u);

    // A pause in force when the probe starts does not hold it: the copy is
    // never resumed, and the probe runs on the paused solve's own thread.
    p->m_shSelector.store(ALL_WORKERS);
    p->m_nCommand.store(CMD_PAUSE);
    EXPECT_EQ(ProbeHeuristics(*p), mask);
    EXPECT_EQ(p->m_nCommand.load(), CMD_PAUSE);
    p->m_nCommand.store(CMD_RUN);
}

// The key white figure the probe's root found goes with its mask to a state
// that has none; a state with its own keeps it.
TEST(HeuristicsProbe, TheKeyWhiteFigureGoesToATargetWithoutOne)
{
    auto p = Parse("1 #5 { FEN: 4k3/pp5p/4n3/8/4N3/8/PP5P/K3R3 }");
    auto q = Parse("2 #5 { FEN: 4k3/pp5p/4n3/8/4N3/8/PP5P/K3R3 }");
    TSolveState& target = SolveStateOf(*q->GetStartBoard());
    ASSERT_EQ(target.m_keyFigure.m_sqKey, 255);
    const uint32_t mask = ProbeHeuristics(*p, &target);
    ASSERT_TRUE(mask & SH_KEYWHITEFIGURE) << std::hex << mask;
    EXPECT_EQ(target.m_keyFigure.m_sqKey, 4);     // e1
    EXPECT_EQ(target.m_keyFigure.m_sqBlocker, 44); // e6
    EXPECT_EQ(target.m_keyFigure.m_bRook, 1);

    target.m_keyFigure = {0, 9, 0};
    EXPECT_EQ(ProbeHeuristics(*p, &target), mask);
    EXPECT_EQ(target.m_keyFigure.m_sqKey, 0);
    EXPECT_EQ(target.m_keyFigure.m_sqBlocker, 9);
}

namespace {

TChessProblem* g_pProbedProblem = nullptr;
bool g_bCopyStopped = false;
int g_nPrompts = 0;

// Stops the probed problem's solve from inside the probe, on its own thread.
bool StopTheProbedSolve(TChessProblem& copy, TChessboard&, uint8_t, const TMove*)
{
    ++g_nPrompts;
    g_pProbedProblem->Cancel();
    g_bCopyStopped = &copy != g_pProbedProblem && copy.StopsAll();
    return true;
}

} // namespace

// A stop of the problem's solve given while the probe runs reaches the copy
// at once, so that its next poll ends the probe; once the probe is over the
// copy is no longer told.
TEST(HeuristicsProbe, AStopGivenWhileTheProbeRunsReachesTheCopyAtOnce)
{
    auto p = Parse("1 #12 { FEN: 8/8/8/8/3k4/8/8/R6K }");
    g_pProbedProblem = p.get();
    // The probe's copy asks the prompt of its problem.
    p->m_pfnBusy.store(&StopTheProbedSolve);
    ProbeHeuristics(*p);
    EXPECT_EQ(g_nPrompts, 1);
    EXPECT_TRUE(g_bCopyStopped);
    TSolvingControl follower;
    EXPECT_EQ(p->SetStopFollower(&follower), nullptr) << "the copy still follows";
    p->SetStopFollower(nullptr);
}
