// When a multithreaded solve proposes another number of threads.

#include "solving/ThreadCountProposal.h"

#include <gtest/gtest.h>

#include "search/runtime/SearchRoot.h"

TEST(ThreadCountProposal, Table)
{
    struct TCase {
        int threads, rootMoves, cores, weighted;
        bool officers, loneDefender;
        int expected;
        const char* why;
    } const cases[] = {
        {30, 40, 16, 0, true, false, -32, "2N = 60, d = 40, 2C = 32: the smallest"},
        {30, 40, 64, 0, true, false, -40, "the root moves bound it"},
        {30, 40, 64, 0, false, false, -40, "3N/2 = 45 without officers, still above d"},
        {20, 30, 64, 0, false, false, -30, "3N/2 = 30"},
        {30, 40, 15, 0, true, false, 0, "2C not above N, no weighted moves, d not above 8N"},
        {4, 20, 2, 9, true, false, -8, "weighted moves above N: 2N caps"},
        {4, 20, 2, 9, true, true, -9, "a lone rook defender allows 3N, the weighted count caps"},
        {100, 300, 1, 200, true, false, -127, "never above 127"},
        {4, 40, 1, 0, true, false, -6, "many root moves, none weighted: N + N/2"},
        {4, 32, 1, 0, true, false, 0, "d not above 8N"},
        {4, 4, 16, 3, true, false, 0, "nothing to propose"},
    };
    for (const TCase& c : cases) {
        TThreadProposalInput in;
        in.nThreads = c.threads;
        in.nRootMoves = c.rootMoves;
        in.nCores = c.cores;
        in.nWeightedMoves = c.weighted;
        in.bOfficersOrAdvancingPawns = c.officers;
        in.bLoneHeavyDefender = c.loneDefender;
        EXPECT_EQ(ProposeThreadCount(in), c.expected) << c.why;
    }
}

// The root's own reading: forcing first moves weighed, officers and a lone
// heavy defender seen.
TEST(ThreadCountProposal, GatheredAtTheRoot)
{
    TSearchRoot rookDefence("k7/r7/1K6/8/8/8/7Q/8 w - - 0 1", 15);
    TMove moves[MOVE_LIST_SIZE];
    TChessboard& root = rookDefence.Root();
    const uint8_t count = root.GenerateWhiteMovesFromSquare(root.m_whiteQueenSquare, moves);
    const TThreadProposalInput in = GatherThreadProposalInput(root, 4, moves, count);
    EXPECT_EQ(in.nRootMoves, count);
    // Of three legal rook moves two give check; the quiet one threatens no
    // mate after a pass and weighs nothing.
    TSearchRoot rook("7k/8/8/8/8/1K6/8/R7 w - - 0 1", 15);
    const TMove three[] = {{0, 56, 0, 0}, {0, 8, 0, 0}, {0, 7, 0, 0}};
    EXPECT_EQ(GatherThreadProposalInput(rook.Root(), 4, three, 3).nWeightedMoves, 1)
        << "no flagged move: two thirds of the forcing ones";
    EXPECT_TRUE(in.bOfficersOrAdvancingPawns);
    EXPECT_TRUE(in.bLoneHeavyDefender);
    TSearchRoot pawns("7k/8/8/8/8/8/PP6/K7 w - - 0 1", 15);
    const TThreadProposalInput bare = GatherThreadProposalInput(pawns.Root(), 4, moves, 0);
    EXPECT_TRUE(bare.bOfficersOrAdvancingPawns) << "two pawns that can advance";
    EXPECT_FALSE(bare.bLoneHeavyDefender);
    // Pawns held by the men in front of them still count when they can take.
    struct TPawnCase {
        const char* fen;
        bool counted;
    } const pawnCases[] = {
        {"7k/8/8/8/ppp5/P1P5/8/K7 w - - 0 1", true}, // a3 and c3 blocked, both take b4
        {"7k/8/8/8/p1p5/P1P5/8/K7 w - - 0 1", false}, // blocked, nothing to take
        {"7k/8/8/8/pp6/P7/2P5/K7 w - - 0 1", true}, // a3 takes b4, c2 steps
    };
    for (const TPawnCase& c : pawnCases) {
        TSearchRoot r(c.fen, 15);
        EXPECT_EQ(GatherThreadProposalInput(r.Root(), 4, moves, 0).bOfficersOrAdvancingPawns, c.counted) << c.fen;
    }
}
