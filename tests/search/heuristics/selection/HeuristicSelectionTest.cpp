#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/heuristics/selection/HeuristicSelection.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/search/ShortMateKeys.h"
#include "board/makers/HeurParams.h"

namespace {

struct TSelectionFixture {
    TSearchRoot position;
    TSearchProblem problem;
    TChessboard& root = position.Root();
    TSolveState& st = SolveStateOf(root);

    explicit TSelectionFixture(const std::string& fen, int plies = 9) : position(fen, plies) { root.m_pProblem = &problem; }
    uint16_t Select(bool bScores = true)
    {
        std::map<int, std::vector<TMove>> scores;
        if (bScores)
            scores[3].push_back(TMove {0, 0, 0, 0});
        return AnalyzePositionBeforeSolving(root, 1, scores);
    }
};

// A problem whose run asks for the pass without heuristics.
class TOverriddenProblem : public TSearchProblem {
public:
    bool RunsWithoutHeuristics() const override { return true; }
};

} // namespace

TEST(HeuristicSelection, FewMenGiveTheEndgameWordAndThreeMovesToMate)
{
    // A lone white bishop: the word carries 0x80 beside the endgame class
    // (one white figure, a bare black king); the kings-near rule of pawnless
    // endings with few figures and no queen adds SH_AREKINGSNEAR.
    TSelectionFixture bishop("7k/8/8/8/8/8/8/KB6 w - - 0 1");
    bishop.root.m_specialHeuristics = SH_ZUGZWANG | SH_KEYLINE; // assigned over, not kept
    bishop.problem.m_shShortMateDepth = 13;                        // a depth left from an earlier solve
    const uint16_t word = bishop.Select();
    EXPECT_EQ(word & 0xFF80, 0x0100 | 0x0400 | 0x80);
    EXPECT_TRUE(word & 0x2);
    EXPECT_EQ(bishop.root.m_specialHeuristics, SH_3MOVESTOMATE | SH_AREKINGSNEAR);
    EXPECT_EQ(bishop.root.m_heurParams, ComputeHeurParams(bishop.root));
    // The resets: strict keep-king, dynamic guards allowed, no main diagonal.
    EXPECT_EQ(bishop.st.m_bKeepKingOnTheEdgeStrict, 1);
    EXPECT_EQ(bishop.st.m_bCanApplyDlfuDynamically, 1);
    EXPECT_EQ(bishop.st.m_sqMainDiagonal, 255);
    EXPECT_EQ(bishop.problem.m_shShortMateDepth, -1) << "the quicker-mate depth is back to the default";

    TSelectionFixture rook("7k/8/8/8/8/8/8/KR6 w - - 0 1");
    EXPECT_EQ(rook.Select() & 0xFF80, 0x0100 | 0x0400);
    EXPECT_EQ(rook.st.m_wWhiteMaterial, 5);
    EXPECT_EQ(rook.st.m_nWhiteHeavyFigures, 1);
}

TEST(HeuristicSelection, LargeMaterialWordBitsAndTheOldBit)
{
    TSelectionFixture f("7k/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
    f.root.m_nodeFlags = 0x800;
    const uint16_t word = f.Select();
    EXPECT_EQ(word & 0x400, 0x400); // Black has nothing but the king
    EXPECT_EQ(word & 0x20, 0);      // nine men (kings and officers): fewer than twelve
    EXPECT_EQ(word & 0x800, 0x800); // kept from the node
    EXPECT_TRUE(f.root.m_specialHeuristics & SH_3MOVESTOMATE);
    // Without scored root moves the path ends early, without the old bit.
    TSelectionFixture g("7k/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
    g.root.m_nodeFlags = 0x800;
    EXPECT_EQ(g.Select(false) & 0x800, 0);
}

TEST(HeuristicSelection, RunOverrideSwitchesHeuristicsOff)
{
    TSearchRoot position("7k/8/8/8/8/8/8/KB6 w - - 0 1", 9);
    TOverriddenProblem problem;
    position.Root().m_pProblem = &problem;
    AnalyzePositionBeforeSolving(position.Root(), 0, {});
    EXPECT_EQ(position.Root().m_specialHeuristics, 0u);
    EXPECT_EQ(position.Root().m_heurParams, 0u);
    EXPECT_EQ(position.Root().m_passState, 2);
}

TEST(HeuristicSelection, DefendersAfterAPassInCheck)
{
    // White in check passes: the checking rook counts without a trial of its
    // moves, and the king counts by having a legal move.
    TSelectionFixture f("r6k/8/8/8/8/8/8/K7 w - - 0 1");
    TSquareList defenders;
    EXPECT_EQ(CountBlackDefenders(f.root, 1, &defenders), 2);
    ASSERT_EQ(defenders.m_nCount, 2);
    EXPECT_EQ(defenders.m_squares[0], 56);
    EXPECT_EQ(defenders.m_squares[1], 63);
}

TEST(HeuristicSelection, MainDiagonalNotChosenWhenTheCaptureChecks)
{
    // The bishop on d5 is Black's only defender, but Bxd5 gives check.
    TSelectionFixture f("B7/8/8/3b4/8/8/5K2/5N1k w - - 0 1");
    TSquareList defenders;
    EXPECT_EQ(CountBlackDefenders(f.root, 1, &defenders), 1);
    ASSERT_EQ(defenders.m_nCount, 1);
    EXPECT_EQ(defenders.m_squares[0], 35);
    f.Select();
    EXPECT_FALSE(f.root.m_specialHeuristics & SH_DONTLEAVEMAINDIAGONAL);
    EXPECT_EQ(f.st.m_sqMainDiagonal, 255);
}

namespace {

// The selection and the relaxation never make a wrong answer: every key the
// short solvers find under the chosen mask is a key of the corpus (checked
// against the oracle by the corpus tests), and the final pass without
// heuristics finds exactly those keys.
void CheckCorpusPasses(int nMinMoves, int nMaxMoves)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < nMinMoves || e.m_nMoves > nMaxMoves)
            continue;
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
        TSearchProblem problem;
        TChessboard& root = position.Root();
        root.m_pProblem = &problem;
        std::map<int, std::vector<TMove>> scores;
        scores[1].push_back(TMove {0, 0, 0, 0});
        root.m_nodeFlags = AnalyzePositionBeforeSolving(root, 1, scores);
        SwitchFindForcedMateToExtEdge(root);
        int passes = 0;
        for (;;) {
            ASSERT_LT(++passes, 100) << e.m_fen;
            const auto keys = short_test::KeyTexts(ListShortMateKeys(root, e.m_nMoves));
            for (const auto& key : keys)
                EXPECT_TRUE(std::find(e.m_keys.begin(), e.m_keys.end(), key) != e.m_keys.end()) << e.m_fen << " " << key;
            if (root.m_passState == PASS_FINAL || root.m_specialHeuristics == 0) {
                EXPECT_EQ(keys, e.m_keys) << e.m_fen;
                break;
            }
            root.m_passState = PASS_HEURISTICS;
            if (TryRelaxSpecialHeuristics(root) == 0) {
                root.m_passState = PASS_FINAL;
                root.m_specialHeuristics = 0;
                root.m_heurParams = 0;
            }
        }
    }
}

} // namespace

TEST(HeuristicSelection, CorpusKeysSurviveSelectionAndRelaxation) { CheckCorpusPasses(1, 3); }

TEST(HeuristicSelectionLong, CorpusMatesInFourSurviveSelectionAndRelaxation) { CheckCorpusPasses(4, 4); }

TEST(HeuristicSelection, MainDiagonalPinWhenEveryCaptureStalemates)
{
    // The black bishop on e4 is Black's only defender; Bxe4 gives no check
    // (the g2 pawn stands between) and stalemates the king on h1.
    TSelectionFixture f("8/8/2B5/8/4b3/8/5KP1/5N1k w - - 0 1");
    f.Select();
    EXPECT_TRUE(f.root.m_specialHeuristics & SH_DONTLEAVEMAINDIAGONAL);
    EXPECT_EQ(f.st.m_sqMainDiagonal, 28);
    EXPECT_EQ(f.problem.m_bSafeMode, 1);
    EXPECT_EQ(f.root.m_heurParams, ComputeHeurParams(f.root));
}

// A sea-snake structure at the root switches SH_SEASNAKE on and keeps the record.
TEST(HeuristicSelection, SeaSnakeAtTheRoot)
{
    TSelectionFixture snake("2K5/rp6/pp6/kp6/p7/P7/1P6/8 w - - 0 1", 19);
    snake.Select();
    EXPECT_TRUE(snake.root.m_specialHeuristics & SH_SEASNAKE);
    EXPECT_EQ(snake.st.m_SeaSnake.m_sqKeyFigure, 56);
    EXPECT_EQ(snake.root.m_heurParams, ComputeHeurParams(snake.root));
}

// The analysis notes when it chose the edge rule itself.
TEST(HeuristicSelection, NotesAnEdgeRuleOfItsOwn)
{
    int withEdge = 0, without = 0;
    for (const char* fen : {"7k/8/8/8/8/8/2P5/KQB5 w - - 0 1", "7k/8/8/8/8/8/8/KR6 w - - 0 1", "7k/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
                            "k7/8/8/8/8/8/8/KRB5 w - - 0 1", "7k/6pp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", "4k3/8/8/8/8/8/8/2QQK3 w - - 0 1"}) {
        TSelectionFixture f(fen, 13);
        f.st.m_bEdgeHeuristicByAnalysis = 1;
        f.Select();
        const bool bEdge = (f.root.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) != 0;
        EXPECT_EQ(f.st.m_bEdgeHeuristicByAnalysis, bEdge ? 1 : 0) << fen;
        (bEdge ? withEdge : without) += 1;
    }
    EXPECT_GT(withEdge, 0);
    EXPECT_GT(without, 0);
}

// Two white bishops take the bishop on e4, one from each side: the first
// bishop in the list of White's moves onto e4 is the one the pin is judged
// by.  Both forms of the list give the f3 bishop, on the king's side of e4,
// first, so e4 does not lie between the king and it and no pin is chosen.
TEST(HeuristicSelection, MainDiagonalPinTakesTheFirstListedBishop)
{
    for (const bool bTracked : {true, false}) {
        TSelectionFixture f("8/8/2B5/8/4b3/5B2/5KP1/5N1k w - - 0 1");
        f.root.m_bWhitePieceSquaresValid = bTracked && f.root.m_bWhitePieceSquaresValid;
        f.Select();
        EXPECT_FALSE(f.root.m_specialHeuristics & SH_DONTLEAVEMAINDIAGONAL) << bTracked;
    }
}
