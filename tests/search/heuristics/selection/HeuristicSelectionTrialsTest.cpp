// The selection's quick mate trials: the memo of earlier trials, the depth
// chosen from the material and the plies left, the cached and paired forms,
// and the pruning of the guarded-figure list by trying each figure alone.

#include <gtest/gtest.h>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/selection/HeuristicSelectionTrials.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "board/nodetests/FlightSquares.h"
#include "board/makers/HeurParams.h"

namespace {

// Ra8 mates at once; the black knight is the figure to guard.
constexpr const char* kMateInOne = "7k/8/6K1/8/8/8/2n5/R7 w - - 0 1";
// No mate within three moves.
constexpr const char* kNoQuickMate = "k7/8/8/8/8/n7/8/4K2R w - - 0 1";

THeuristicTrialCache::key_type KeyOf(const TChessboard& root)
{
    return {root.m_specialHeuristics, root.m_heurParams};
}

TEST(HeuristicSelectionTrials, MemoAnswersShallowerTrialsAndDeeperOnesSearchAgain)
{
    TSearchRoot position(kMateInOne, 21);
    TChessboard& root = position.Root();
    THeuristicTrialCache trials;
    // An entry taken at depth 6 that says "no mate": a search would find Ra8.
    trials[KeyOf(root)] = 6 << 1 | 1;
    EXPECT_EQ(RunHeuristicTrialSearch(root, trials, 4), 1) << "the memo answers without a search";
    EXPECT_EQ(trials[KeyOf(root)], 6 << 1 | 1);
    EXPECT_EQ(RunHeuristicTrialSearch(root, trials, 8), 0) << "a deeper trial searches and finds the mate";
    EXPECT_EQ(trials[KeyOf(root)], 8 << 1 | 0);
}

// The trial runs the depth-range verification search: at depth 4 it finds
// the mate in three that the exhaustive oracle proves (and no shorter one),
// at depth 2 not; where the oracle finds no mate within three it finds none.
TEST(HeuristicSelectionTrials, TrialRunsTheDepthRangeSearch)
{
    constexpr const char* kMateInThree = "1r5k/4NP1b/7K/8/6R1/8/8/8 w - - 0 1";
    {
        TSearchRoot oracle(kMateInThree, 11);
        ASSERT_TRUE(test_support::OracleMatesWithin(oracle.Root(), 3));
        ASSERT_FALSE(test_support::OracleMatesWithin(oracle.Root(), 2));
    }
    {
        TSearchRoot oracle(kNoQuickMate, 11);
        ASSERT_FALSE(test_support::OracleMatesWithin(oracle.Root(), 3));
    }
    const struct {
        const char* fen;
        uint8_t depth;
        uint8_t accepted;
    } cases[] = {
        {kMateInThree, 4, 0},
        {kMateInThree, 2, 1},
        {kNoQuickMate, 4, 1},
        {kNoQuickMate, 6, 1},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 11);
        THeuristicTrialCache trials;
        EXPECT_EQ(RunHeuristicTrialSearch(position.Root(), trials, c.depth), c.accepted) << c.fen << " depth " << int(c.depth);
    }
}

// A trial only plans the passes, which prove what they find themselves: in a
// pass with heuristics it judges its leaves by the position test, as the
// depth-range search at the heuristic horizon does, and so accepts some
// positions that have no mate within its depth; under the safe mode that a
// mask trial sets, too.  In the exact pass it accepts exactly the mates
// within its depth.
TEST(HeuristicSelectionTrials, TrialJudgesItsLeavesAtTheHeuristicHorizon)
{
    int judged = 0, judgedSafe = 0, trials = 0;
    for (const auto& e : test_support::LoadCorpus()) {
        if (e.m_nMoves < 3)
            continue;
        for (const uint8_t pass : {PASS_HEURISTICS, PASS_FINAL}) {
            for (const uint8_t safe : {0, 1}) {
                TSearchProblem problem;
                problem.m_bSafeMode = safe;
                const auto start = [&](TSearchRoot& position) -> TChessboard& {
                    TChessboard& root = position.Root();
                    root.m_pProblem = &problem;
                    root.m_passState = pass;
                    return root;
                };
                TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
                THeuristicTrialCache memo;
                const bool bMateFound = RunHeuristicTrialSearch(start(position), memo, 2) == 0;
                TSearchRoot other(e.m_fen, 2 * e.m_nMoves - 1);
                if (pass == PASS_FINAL) {
                    EXPECT_FALSE(bMateFound) << e.m_fen << " in the exact pass";
                } else {
                    EXPECT_EQ(bMateFound, FindMateWithinDepthRange(start(other), 2, 2, 1, TBoundedHorizon::Heuristic) != 0) << e.m_fen;
                    (safe ? judgedSafe : judged) += bMateFound;
                }
                ++trials;
            }
        }
    }
    EXPECT_GT(trials, 80);
    // Every position here is a mate in three or four: a mate the trial finds is a judgement.
    EXPECT_GT(judged, 0);
    EXPECT_EQ(judgedSafe, judged);
    // A mask trial gives the node its mask back with that mask's parameters,
    // also where an earlier change left them stale.
    {
        TSearchRoot position(kNoQuickMate, 11);
        TChessboard& root = position.Root();
        root.m_heurParams = 12345;
        THeuristicTrialCache memo;
        TrialWithSpecialHeuristics(root, SH_KEEPKINGONTHEEDGE, memo, 4);
        EXPECT_EQ(root.m_specialHeuristics, 0u);
        EXPECT_EQ(root.m_heurParams, ComputeHeurParams(root));
    }
    // A mask trial sets safe mode for its length only.
    for (const uint8_t safe : {0, 1}) {
        TSearchProblem problem;
        problem.m_bSafeMode = safe;
        TSearchRoot position(kNoQuickMate, 11);
        position.Root().m_pProblem = &problem;
        THeuristicTrialCache memo;
        EXPECT_EQ(TrialWithSpecialHeuristics(position.Root(), SH_KEEPKINGONTHEEDGE, memo, 4), 1);
        EXPECT_EQ(problem.m_bSafeMode.load(), safe);
    }
}

TEST(HeuristicSelectionTrials, DepthFollowsMaterialAndPliesLeft)
{
    // edge: 1 the strict edge heuristic, 2 its almost strict form.
    struct TCase {
        const char* fen;
        int plies;
        uint8_t depth;
        uint32_t mask = 0;
        uint8_t edge = 0;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/8/8/K2Q4 w - - 0 1", 21, 4},             // few plies: the default
        {"7k/8/8/8/8/8/8/K2Q4 w - - 0 1", 25, 10},            // no black officer to move
        {"7k/8/8/8/4n3/8/8/K2Q4 w - - 0 1", 25, 4},           // with a queen one free knight is too many
        {"7k/8/8/8/4n3/8/8/K6B w - - 0 1", 25, 10},           // without, one is allowed
        {"7k/6pp/8/8/8/8/8/n2Q1K2 w - - 0 1", 25, 10},        // a knight whose every move allows Qd8#
        {"7k/8/8/2n5/4n3/8/8/K6B w - - 0 1", 25, 4},          // but not two
        {"7k/8/8/8/8/8/8/KB6 w - - 0 1", 23, 6},              // no queen, no black officer
        {"7k/P7/8/8/8/8/p7/K7 w - - 0 1", 21, 4},             // two pawns about to promote
        {"7k/P7/8/8/8/8/p7/K7 w - - 0 1", 25, 6},
        {"7k/8/8/2n5/4n3/8/8/KN6 w - - 0 1", 29, 10},         // two White men, no black queen or rook
        {"7k/8/8/2n5/4n3/8/8/KN6 w - - 0 1", 27, 4},
        // A black pawn on its second rank promotes uncovered while the
        // promoted queen is held: deeper; without the switch the default
        // for no black officer, and with the square covered as well.
        {"7k/8/8/4N3/5BB1/8/1p6/7K w - - 0 1", 29, 10, SH_DONTLETPROMOTEDQUEENMOVE},
        {"7k/8/8/4N3/5BB1/8/1p6/7K w - - 0 1", 29, 6},
        {"7k/8/8/4N3/5BB1/8/1pB5/7K w - - 0 1", 29, 6, SH_DONTLETPROMOTEDQUEENMOVE},
        // The strict edge against a black queen, the black king with a
        // flight square and the kings apart; not in the almost strict form.
        {"1q5k/8/8/8/8/8/8/K2Q4 w - - 0 1", 21, 6, SH_KEEPKINGONTHEEDGE, 1},
        {"1q5k/8/8/8/8/8/8/K2Q4 w - - 0 1", 21, 4, SH_KEEPKINGONTHEEDGE, 2},
        {"1q5k/8/8/8/8/8/8/K2Q4 w - - 0 1", 21, 4},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, c.plies);
        TChessboard& root = position.Root();
        root.m_specialHeuristics |= c.mask;
        SolveStateOf(root).m_bKeepKingOnTheEdgeStrict = c.edge != 0;
        SolveStateOf(root).m_bKeepKingAlmostStrict = c.edge == 2;
        root.m_heurParams = ComputeHeurParams(root);
        THeuristicTrialCache trials;
        trials[KeyOf(root)] = 10 << 1 | 1; // answers every depth: nothing searches
        RunHeuristicTrialSearch(root, trials, 0);
        EXPECT_EQ(SolveStateOf(root).m_nLastSelectionTrialDepth, c.depth) << c.fen << " plies " << c.plies;
    }
    // A depth the caller gives is kept, even close to the plies left.
    TSearchRoot shallow(kNoQuickMate, 9);
    THeuristicTrialCache trials;
    trials[KeyOf(shallow.Root())] = 10 << 1 | 1;
    RunHeuristicTrialSearch(shallow.Root(), trials, 10);
    EXPECT_EQ(SolveStateOf(shallow.Root()).m_nLastSelectionTrialDepth, 10);
}

TEST(HeuristicSelectionTrials, CachedAndPairedForms)
{
    TSearchRoot position(kMateInOne, 21);
    TChessboard& root = position.Root();
    THeuristicTrialCache trials;
    uint8_t cache = 0;
    EXPECT_EQ(TrialExtEdgeCached(root, cache, trials), 0);
    EXPECT_TRUE(trials.empty()) << "a stored answer runs no trial";
    cache = 255;
    EXPECT_EQ(TrialExtEdgeCached(root, cache, trials), 0);
    EXPECT_EQ(cache, 0);
    EXPECT_EQ(TrialPromotedFigureMask(root, SH_DONTLETPROMOTEDQUEENMOVE, 0, trials), 0) << "without b never 255";
    EXPECT_EQ(TrialPromotedFigureMask(root, SH_DONTLETPROMOTEDQUEENMOVE, SH_KEEPKINGONTHEEDGE, trials), 255);
    EXPECT_EQ(root.m_specialHeuristics, 0u);
}

// The memo key of a trial under a mask: the mask set, the one-colour play
// lifted and the parameters recomputed, as the trial does.
THeuristicTrialCache::key_type KeyUnder(TChessboard& root, uint32_t mask)
{
    const uint32_t savedMask = root.m_specialHeuristics, savedParams = root.m_heurParams;
    const uint8_t savedFlags = root.m_moveFlags;
    root.m_specialHeuristics = mask;
    root.m_moveFlags = static_cast<uint8_t>(root.m_moveFlags & ~MF_ONE_COLOR_MASK);
    root.m_heurParams = ComputeHeurParams(root);
    const auto key = KeyOf(root);
    root.m_specialHeuristics = savedMask;
    root.m_moveFlags = savedFlags;
    root.m_heurParams = savedParams;
    return key;
}

// The second trial of a pair runs at the depth the first was asked for, also
// when the memo answered the first: a depth left from an earlier trial (2
// here) would let the memo's shallow entry for b answer, and Qd8# would go
// unseen.
TEST(HeuristicSelectionTrials, APairsSecondTrialRunsAtTheFirstsDepthWhenTheMemoAnswered)
{
    TSearchRoot position("7k/6pp/8/8/8/8/8/n2Q1K2 w - - 0 1", 25); // trials of 10 plies
    TChessboard& root = position.Root();
    const uint32_t a = SH_DONTLETPROMOTEDQUEENMOVE, b = SH_KEEPKINGONTHEEDGE;
    THeuristicTrialCache trials;
    trials[KeyUnder(root, a | b)] = 10 << 1 | 0; // a quick mate at 10, known
    const auto keyB = KeyUnder(root, b);
    trials[keyB] = 2 << 1 | 1;                   // none within 2, known
    SolveStateOf(root).m_nLastSelectionTrialDepth = 2;
    EXPECT_EQ(TrialPromotedFigureMask(root, a, b, trials), 255);
    EXPECT_EQ(trials[keyB], 10 << 1 | 0);
}

TEST(HeuristicSelectionTrials, PruningDropsTheFiguresWhoseTrialMates)
{
    {
        TSearchRoot position(kMateInOne, 21);
        TChessboard& root = position.Root();
        ASSERT_EQ(AddDontLetFigureUnblockSquare(root, MakeSquare(2, 1)), 0);
        root.m_heurParams = ComputeHeurParams(root);
        const uint32_t paramsBefore = root.m_heurParams;
        THeuristicTrialCache trials;
        EXPECT_EQ(PruneGuardedFigures(root, -1, trials), 1);
        EXPECT_EQ(SolveStateOf(root).m_guardedFigures.m_nCount, 0);
        EXPECT_EQ(root.m_dontLetFigureUnblockSquares[0], 255);
        EXPECT_EQ(root.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK, 0u) << "an empty list switches the heuristic off";
        // The parameters follow the list that is left: under the old ones the
        // memo would answer the next trial with the answer of the old list.
        EXPECT_NE(root.m_heurParams, paramsBefore);
        EXPECT_EQ(root.m_heurParams, ComputeHeurParams(root));
    }
    {
        TSearchRoot position(kNoQuickMate, 21);
        TChessboard& root = position.Root();
        ASSERT_EQ(AddDontLetFigureUnblockSquare(root, MakeSquare(0, 2)), 0);
        root.m_heurParams = ComputeHeurParams(root);
        const uint32_t params = root.m_heurParams;
        THeuristicTrialCache trials;
        EXPECT_EQ(PruneGuardedFigures(root, 0, trials), 0);
        EXPECT_EQ(SolveStateOf(root).m_guardedFigures.m_nCount, 1);
        EXPECT_NE(root.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK, 0u);
        EXPECT_EQ(root.m_heurParams, params);
    }
    {
        // The list is pruned by its own trials, whatever the node's mask holds.
        TSearchRoot position(kMateInOne, 21);
        TChessboard& root = position.Root();
        ASSERT_EQ(AddDontLetFigureUnblockSquare(root, MakeSquare(2, 1)), 0);
        root.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
        root.m_heurParams = ComputeHeurParams(root);
        THeuristicTrialCache trials;
        EXPECT_EQ(PruneGuardedFigures(root, -1, trials), 1);
        EXPECT_EQ(SolveStateOf(root).m_guardedFigures.m_nCount, 0);
    }
}

// A guarded rook that is the only figure guarded besides the blocked ones
// (the root analysis's extra guarded figures) goes when the black king's
// flights, counted with the king lifted, are exactly its open inner
// neighbours.  Ra5 covers e5 behind the king: with the king left on d5 it
// would count e5 as a seventh flight and keep the rook.
TEST(HeuristicSelectionTrials, PruningCountsTheKingsFlightsWithTheKingLifted)
{
    TSearchRoot position("3r4/1b6/8/R2k4/8/8/8/7K w - - 0 1", 21);
    TChessboard& root = position.Root();
    ASSERT_EQ(AddDontLetFigureUnblockSquare(root, MakeSquare(3, 7)), 0);
    ASSERT_EQ(AddDontLetFigureUnblockSquare(root, MakeSquare(1, 6)), 1);
    TSolveState& st = SolveStateOf(root);
    st.m_lstExtraGuardedFigures.m_squares[0] = static_cast<uint8_t>(MakeSquare(3, 7));
    st.m_lstExtraGuardedFigures.m_nCount = 1;
    root.m_specialHeuristics |= SH_KEEPKINGONTHEEDGE;
    st.m_bKeepKingOnTheEdgeStrict = true;
    st.m_bKeepKingAlmostStrict = false;
    root.m_heurParams = ComputeHeurParams(root);
    ASSERT_EQ(CountBlackKingFlightSquaresAround(root, 3, 4), 6);
    THeuristicTrialCache trials;
    EXPECT_EQ(PruneGuardedFigures(root, -1, trials), 1);
    ASSERT_EQ(st.m_guardedFigures.m_nCount, 1);
    EXPECT_EQ(st.m_guardedFigures.m_currentSquares[0], MakeSquare(1, 6)) << "the bishop stays";
}

} // namespace
