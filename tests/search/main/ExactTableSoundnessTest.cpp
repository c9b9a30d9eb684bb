// The squares-only table of the temporary register is read by exact searches
// as proof: whatever the searches store there under heuristics must hold
// without them.  Random positions are searched under one heuristic each, and
// every entry of the table is checked against the exhaustive oracle.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "search/ForcedMateFixtures.h"
#include "search/ShortTestSupport.h"
#include "board/texts/Fen.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/main/MainMateSearch.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"
#include "support/MateOracle.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

// A problem of 21 plies (the register is used) whose register is checked.
struct TCheckedProblem {
    TSearchProblem problem;
    TCheckedProblem()
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        problem.m_wPlies = 21;
    }
    void Attach(TChessboard& node)
    {
        node.m_pProblem = &problem;
        node.m_shPliesAtRoot = 21;
    }
};

// White to move on the squares of an entry, no castling, no heuristics.
std::string FenOfSquares(const uint8_t* squares)
{
    TSearchRoot position("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1);
    TChessboard& b = position.Root();
    std::copy(squares, squares + 64, b.m_squares);
    return ToFen(b, true) + " w - - 0 1";
}

// Every entry of the squares-only table the oracle refutes, as
// "fen mate|nomate depth"; empty when the table holds only proofs.
std::vector<std::string> RefutedEntries(TAggregatedTemporaryChessboardRegister& reg)
{
    std::vector<std::string> refuted;
    reg.m_hashTable.ForEachEntry([&](const uint8_t* squares, TRegisterDepthWord word) {
        const std::string fen = FenOfSquares(squares);
        const uint16_t m = MateDepth(word), n = NoMateDepth(word);
        if (m) {
            TSearchRoot position(fen, m);
            if (!OracleMatesWithin(position.Root(), (m + 1) / 2))
                refuted.push_back(fen + " mate " + std::to_string(m));
        }
        if (n) {
            TSearchRoot position(fen, n);
            if (OracleMatesWithin(position.Root(), (n + 1) / 2))
                refuted.push_back(fen + " nomate " + std::to_string(n));
        }
        return true;
    });
    return refuted;
}

} // namespace

// Every second position bars Black's pawn moves on the first reply, the
// others run under one heuristic of those that narrow White's moves or give
// lines up.  The searches: the main search, its quicker-mate solver, a
// forced-mate search and the forced-mate pre-search.
TEST(ExactTable, HoldsOnlyProofsUnderAnyHeuristic)
{
    const uint32_t masks[] = {SH_KEEPKINGONTHEEDGE, SH_DONTLETFIGUREUNBLOCK, SH_SKIPWORSTWHITEMOVES, SH_DONTLOSEANYFIGURES,
                              SH_SAVEQUEENROOK, SH_AREKINGSNEAR, SH_ASSERTBLACKKINGSURROUNDED, SH_KEEPKINGWITHINEXTEDGE,
                              SH_DONTRECEDEBLACKKING, SH_DONTLETBLACKQUEENCHECKTWICE, SH_SWEEPINGWHITEROOK};
    std::mt19937 random(11);
    int stored = 0, barredMates = 0;
    for (int i = 0; i < 240; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 4 < 2, true);
        const bool bBarred = i % 2 == 0;
        const uint32_t mask = bBarred ? SH_USEBLOCKBLACKPAWNSLEVEL : masks[(i / 2) % std::size(masks)];
        for (int search = 0; search < 4; ++search) {
            TCheckedProblem checked;
            TSearchRoot position(fen, 5);
            TChessboard& node = position.Root();
            checked.Attach(node);
            node.m_specialHeuristics = mask;
            node.m_pContext->Fields().m_nBlockPawnsPly = bBarred ? 4 : 0xFFFF;
            node.m_heurParams = ComputeHeurParams(node);
            node.m_passState = PASS_HEURISTICS;
            bool bMate = false;
            switch (search) {
            case 0: bMate = FindMateNode<TPlainSearch>(node, 1) > 0; break;
            case 1: bMate = main_search::RunQuickerMateSolver(node, 5) != 0; break;
            case 2: bMate = FindForcedMate<ffm_test::Variant(2, 255, false, true, false, 9)>(node, 3) == 1; break;
            default: bMate = ffm_detail::RunPreSearch<TVerifyHeuristics::WithOthers, false, true>(node, 5, 5); break;
            }
            if (bBarred && bMate && search < 2) {
                TSearchRoot exact(fen, 5);
                barredMates += !OracleMatesWithin(exact.Root(), 3);
            }
            stored += checked.problem.m_TempRegister->GetElementsCount();
            for (const std::string& entry : RefutedEntries(*checked.problem.m_TempRegister))
                ADD_FAILURE() << "search " << search << " mask " << std::hex << mask << " from " << fen << ": " << entry;
        }
    }
    // The barred replies did make the searches find mates that are none, and
    // the searches stored enough to show the rule.
    EXPECT_GT(barredMates, 0);
    EXPECT_GT(stored, 1000);
}
