#include <gtest/gtest.h>

#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/common/TrialServices.h"
#include "search/short/ShortRegisterSolvers.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"

// Mates in one and two are found and kept in the register; a stalemating
// move is no mate, and a node without a mate in two is kept as such.
TEST(ShortRegisterMate, AnswersAndStores)
{
    const struct {
        const char* fen;
        bool bMate;
        const char* move; // the only mating first move, or null
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", true, "a1a8"},
        {"k7/P7/1K6/8/8/8/8/8 w - - 0 1", false, nullptr}, // Kc7 stalemates
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", true, nullptr},
    };
    for (const auto& c : cases) {
        TSearchProblem problem;
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1024, false);
        TSearchRoot position(c.fen, 3);
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        node.m_shPliesAtRoot = 11; // deep enough in a long solve for the register
        SolveStateOf(node).m_moveMateFound = NO_MOVE;
        EXPECT_EQ(SolveShortWithRegister(node), c.bMate) << c.fen;
        if (c.move) {
            EXPECT_EQ(MoveToCoordinates(SolveStateOf(node).m_moveMateFound), c.move) << c.fen;
        }
        EXPECT_EQ(short_solvers::LookUpResult(node, 3), c.bMate ? 1 : 0) << c.fen;
    }
}
