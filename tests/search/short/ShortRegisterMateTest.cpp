#include <gtest/gtest.h>

#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/movetrial/HeavyPieceLines.h"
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

// A node with fewer plies left than a mate in two needs is asked for the
// mate in one alone: the mate in two beyond its horizon is no answer.
TEST(ShortRegisterMate, ANodeShortOfPliesAnswersOnlyAMateInOne)
{
    const struct {
        const char* fen;
        int plies;
        bool bMate;
    } cases[] = {
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 1, false}, // 1.Kf7 and 2.Rh1# lies beyond one ply
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 2, false},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 3, true},
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1, true},
    };
    for (const auto& c : cases) {
        TSearchProblem problem;
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1024, false);
        TSearchRoot position(c.fen, c.plies);
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        SolveStateOf(node).m_moveMateFound = NO_MOVE;
        EXPECT_EQ(SolveShortWithRegister(node), c.bMate) << c.fen << " with " << c.plies << " plies";
    }
}

// The rook lines along a file or rank beside the black king and the queen's
// diagonals that come next to it, each counted once per line.
TEST(ShortRegisterMate, HeavyPieceLinesAtTheBlackKing)
{
    const struct {
        const char* fen;
        uint8_t nLines;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/K3B3 w - - 0 1", 0, "no rook, no queen"},
        {"4k3/8/8/8/8/8/8/K3R3 w - - 0 1", 1, "a rook on the king's file, the file open"},
        {"4k3/8/8/8/4p3/8/8/K3R3 w - - 0 1", 0, "the file blocked, the rank far"},
        {"4k3/8/8/8/8/8/8/K2R4 w - - 0 1", 1, "the file beside the king"},
        {"4k3/R7/8/8/8/8/8/K7 w - - 0 1", 1, "the rank below the king, open to d7"},
        {"4k3/R1n5/8/8/8/8/8/K7 w - - 0 1", 0, "the rank blocked on c7"},
        {"8/8/8/4k3/6R1/8/8/K7 w - - 0 1", 1, "two files away on the rank below: near enough"},
        {"4k3/8/8/8/Q7/8/8/K7 w - - 0 1", 1, "a queen's diagonal up to d7"},
        {"4k3/8/2p5/8/Q7/8/8/K7 w - - 0 1", 0, "the diagonal blocked on c6"},
        {"4k3/8/4Q3/8/8/8/8/K7 w - - 0 1", 2, "a queen two steps away: a diagonal and a file"},
        {"4k3/R7/8/8/8/8/8/K2R4 w - - 0 1", 2, "two rooks"},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 3);
        EXPECT_EQ(CountHeavyPieceLinesAtBlackKing(position.Root()), c.nLines) << c.why;
        // The tracked squares and a scan of the board give the same count.
        TChessboard scanned = position.Root();
        scanned.m_bWhitePieceSquaresValid = 0;
        EXPECT_EQ(CountHeavyPieceLinesAtBlackKing(scanned), c.nLines) << c.why;
    }
}
