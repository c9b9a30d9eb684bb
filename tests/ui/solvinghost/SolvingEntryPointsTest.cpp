// The window's way into the solving commands: only the demonstration
// command turns the main-variant demonstration on, and no other start turns
// it off.
#include <gtest/gtest.h>

#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingCommands.h"
#include "ui/solvinghost/SolvingSessions.h"

TEST(SolvingEntryPoints, OnlyTheDemonstrationCommandChangesTheDemonstration)
{
    TProblemCollection collection;
    SetProblemFileDiagnostics([](const std::string&) {});
    LoadProblemText("UTF-8\n5 #2\n{\n  FEN: 6k1/8/5K2/8/8/8/8/1R6\n}\n", "test.cp", collection);
    TChessProblem& problem = *collection.Find(5);
    // A stop of the problem is still pending: every start is refused at
    // once, after the demonstration state has been decided.
    StoppingProblems.Insert(5);
    const ui::TSolvingEntryPoints e = ui::DefaultSolvingEntryPoints();
    struct TCase {
        bool bBefore;
        ui::TSolveKind kind;
        bool bAfter;
    };
    const TCase cases[] = {
        {true, ui::TSolveKind::Normal, true},
        {true, ui::TSolveKind::BruteForce, true},
        {false, ui::TSolveKind::Normal, false},
        {false, ui::TSolveKind::MainVariant, true},
    };
    for (const TCase& c : cases) {
        g_bShowVariant.store(c.bBefore);
        EXPECT_FALSE(e.start(problem, nullptr, false, c.kind));
        EXPECT_EQ(g_bShowVariant.load(), c.bAfter) << static_cast<int>(c.kind);
    }
    StoppingProblems.Erase(5);
    g_bShowVariant.store(false);
}
