// The per-thread memo of proven no-mates must answer only for the board it
// kept and for no more plies than were proven, and what the searches of a
// short problem leave in it must never hide a mate from a later search.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "search/main/NoMateMemo.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// The memo belongs to its thread: each case starts from an empty one.
template <class F>
void InFreshThread(F&& f)
{
    std::thread thread(std::forward<F>(f));
    thread.join();
}

struct TSolved {
    std::vector<std::string> keys;
    uint64_t nodes = 0;
};

TSolved SolveAllKeys(const std::string& fen, int moves)
{
    TSearchProblem problem;
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    problem.m_byMode = MODE_ALL_SOLUTIONS;
    problem.m_wPlies = static_cast<uint16_t>(2 * moves - 1);
    TSearchRoot position(fen, 2 * moves - 1);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    TMoveVector keys(true);
    SolvePosition<false>(root, root.m_shPliesLeft, &keys, {});
    TSolved solved;
    for (const TMove& key : keys)
        solved.keys.push_back(MoveToCoordinates(key));
    std::sort(solved.keys.begin(), solved.keys.end());
    solved.nodes = problem.m_nProgressNodes.load();
    return solved;
}

} // namespace

// A kept board answers for its plies and fewer, a raised depth stays, and a
// board one square apart (the same men, one moved) is not a hit.
TEST(NoMateMemo, AnswersForTheKeptBoardWithinItsPliesOnly)
{
    InFreshThread([] {
        TSearchRoot kept("8/8/8/2ppp3/2pkp3/2ppp3/7K/5N1Q w - - 0 1", 5);
        TSearchRoot apart("8/8/8/2ppp3/2pkp3/2ppp3/6K1/5N1Q w - - 0 1", 5);
        EXPECT_FALSE(IsNoMateRemembered(kept.Root(), 3));
        RememberNoMate(kept.Root(), 5);
        struct TCase {
            uint16_t plies;
            bool bKnown;
        };
        for (const TCase c : {TCase{3, true}, TCase{5, true}, TCase{7, false}})
            EXPECT_EQ(IsNoMateRemembered(kept.Root(), c.plies), c.bKnown) << c.plies;
        EXPECT_FALSE(IsNoMateRemembered(apart.Root(), 3));
        // A shorter proof afterwards does not lower what is known.
        RememberNoMate(kept.Root(), 3);
        EXPECT_TRUE(IsNoMateRemembered(kept.Root(), 5));
        RememberNoMate(apart.Root(), 7);
        EXPECT_TRUE(IsNoMateRemembered(apart.Root(), 7));
        EXPECT_FALSE(IsNoMateRemembered(kept.Root(), 7));
    });
}

// A thread that starts after others ended takes one of their tables, not
// what it holds: each new thread finds unknown every board the threads
// before it kept, also once the table has passed through more threads than
// the marks that tell them apart; and two solves in new threads search alike.
TEST(NoMateMemo, ANewThreadStartsEmptyOnTheTableOfOneThatEnded)
{
    // Boards apart: the white king on one of 24 squares, a pawn on b2 or b3.
    std::vector<std::string> fens;
    for (int pawn = 2; pawn <= 3; ++pawn)
        for (int rank = 1; rank <= 4; ++rank)
            for (int file = 2; file < 8; ++file) {
                std::string ranks[8] = {"k7", "8", "8", "8", "8", "8", "8", "8"};
                std::string row(8, '1');
                row[file] = 'K';
                ranks[8 - rank] = row;
                std::string& pawnRow = ranks[8 - pawn];
                if (pawnRow == "8")
                    pawnRow = std::string(8, '1');
                pawnRow[1] = 'P';
                std::string fen;
                for (int r = 0; r < 8; ++r)
                    fen += (r ? "/" : "") + ranks[r];
                fens.push_back(fen + " w - - 0 1");
            }
    ASSERT_EQ(fens.size(), 48u);
    for (size_t thread = 0; thread < fens.size(); ++thread) {
        InFreshThread([&] {
            for (size_t before = 0; before < thread; ++before) {
                TSearchRoot earlier(fens[before], 5);
                ASSERT_FALSE(IsNoMateRemembered(earlier.Root(), 1)) << thread << " " << fens[before];
            }
            TSearchRoot kept(fens[thread], 5);
            RememberNoMate(kept.Root(), 5);
            ASSERT_TRUE(IsNoMateRemembered(kept.Root(), 5)) << fens[thread];
        });
    }
    const std::string fen = "8/8/8/2ppp3/2pkp3/2ppp3/7K/5N1Q w - - 0 1";
    TSolved first, second;
    InFreshThread([&] { first = SolveAllKeys(fen, 4); });
    InFreshThread([&] { second = SolveAllKeys(fen, 4); });
    EXPECT_EQ(first.keys, (std::vector<std::string>{"f1d2"}));
    EXPECT_EQ(second.keys, first.keys);
    EXPECT_EQ(second.nodes, first.nodes);
}

// The same #4 solved twice in one thread: the second solve takes the
// no-mates the first proved and searches fewer nodes for the same keys.
TEST(NoMateMemo, ASecondSolveTakesTheProvenNoMatesOfTheFirst)
{
    InFreshThread([] {
        const std::string fen = "8/8/8/2ppp3/2pkp3/2ppp3/7K/5N1Q w - - 0 1";
        const TSolved first = SolveAllKeys(fen, 4);
        const TSolved second = SolveAllKeys(fen, 4);
        EXPECT_EQ(first.keys, (std::vector<std::string>{"f1d2"}));
        EXPECT_EQ(second.keys, first.keys);
        EXPECT_LT(second.nodes, first.nodes);
    });
}

// A solve runs its pass with heuristics first, in the same thread as the
// exact one: a no-mate that holds only under a heuristic (a White move cut,
// a repetition in the line) must not be kept, or the exact pass takes it
// for a proof and loses the key.  Two #5s where that happens.
TEST(NoMateMemo, NoMatesOfTheHeuristicPassThatAreNotProofsAreNotKept)
{
    InFreshThread([] {
        struct TCase {
            const char* fen;
            const char* key;
        };
        for (const TCase c : {TCase{"3k4/2pPp1n1/2K1p2b/1p2P1p1/bP1N1pP1/1p3Pp1/1P4P1/6B1 w - - 0 1", "d4e2"},
                              TCase{"7k/6pq/6P1/1p6/1P6/8/8/KQ6 w - - 0 1", "g6h7"}})
            EXPECT_EQ(SolveAllKeys(c.fen, 5).keys, (std::vector<std::string>{c.key})) << c.fen;
    });
}
