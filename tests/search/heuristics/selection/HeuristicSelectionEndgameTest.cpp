#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/selection/SelectionRecords.h"
#include "search/heuristics/selection/HeuristicSelectionEndgame.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "board/makers/HeurParams.h"

namespace {

struct TEndgame {
    TSearchRoot position;
    TSearchProblem problem;
    THeuristicTrialCache trials;
    TChessboard& root = position.Root();
    TSolveState& st = SolveStateOf(root);

    TEndgame(const char* fen, int plies) : position(fen, plies) { root.m_pProblem = &problem; }
    uint16_t Select(bool bFew) { return SelectEndgameHeuristics(root, bFew, false, trials); }
};

} // namespace

TEST(EndgameSelection, QueenAgainstCorneredKing)
{
    TEndgame e("k7/8/8/8/8/8/8/KQ6 w - - 0 1", 13);
    const uint16_t word = e.Select(true);
    EXPECT_TRUE(e.root.m_specialHeuristics & SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(e.st.m_bKeepKingOnTheEdgeStrict, 1);
    EXPECT_TRUE(word & 0x400);
    EXPECT_TRUE(word & 0x2);
    EXPECT_TRUE(e.root.m_specialHeuristics & SH_AREKINGSNEAR);
    EXPECT_TRUE(e.root.m_nodeFlags & 0x2);
    EXPECT_EQ(e.root.m_heurParams, ComputeHeurParams(e.root));
    // Without bFewPieces no kings-near bit.
    TEndgame many("k7/8/8/8/8/8/8/KQ6 w - - 0 1", 13);
    many.Select(false);
    EXPECT_FALSE(many.root.m_specialHeuristics & SH_AREKINGSNEAR);
}

TEST(EndgameSelection, FewPliesSkipTheEdgeRules)
{
    TEndgame e("k7/8/8/8/8/8/8/KQ6 w - - 0 1", 9);
    e.Select(true);
    EXPECT_FALSE(e.root.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_AREKINGSNEAR | SH_DONTLETPROMOTEDQUEENMOVE));
}

TEST(EndgameSelection, RookAgainstKnight)
{
    // The rook alone against a knight, the black king with a flight square:
    // capture the knight, ext-edge C 1 and D 3 (the edge bit becomes the
    // ext edge).
    TEndgame rook("4k3/8/8/8/3n4/8/8/R3K3 w - - 0 1", 13);
    rook.Select(true);
    EXPECT_TRUE(rook.root.m_specialHeuristics & SH_CAPTUREKNIGHT);
    EXPECT_EQ(rook.st.m_nExtEdgeParamC, 1);
    EXPECT_EQ(rook.st.m_wExtEdgeD, 3);
    EXPECT_TRUE(rook.root.m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE);
    EXPECT_FALSE(rook.root.m_specialHeuristics & SH_KEEPKINGONTHEEDGE);
    // Rook and knight against a knight: D 2.
    TEndgame both("4k3/8/8/8/3n4/8/8/R1N1K3 w - - 0 1", 13);
    both.Select(true);
    EXPECT_TRUE(both.root.m_specialHeuristics & SH_CAPTUREKNIGHT);
    EXPECT_EQ(both.st.m_wExtEdgeD, 2);
}

TEST(EndgameSelection, TwoKnightsGuardEveryBlackFigure)
{
    TEndgame e("k7/8/8/8/3b4/2r5/8/1NN1K3 w - - 0 1", 13);
    e.Select(false);
    EXPECT_TRUE(e.root.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_FALSE(e.root.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE));
    EXPECT_EQ(e.st.m_guardedFigures.m_nCount, 2);
    EXPECT_EQ(e.st.m_guardedFigures.m_currentSquares[0], 18); // c3
    EXPECT_EQ(e.st.m_guardedFigures.m_currentSquares[1], 27); // d4
}

TEST(EndgameSelection, EdgeTrialOnlyForLongProblems)
{
    // A problem of 12 moves runs no trial; one of 13 moves does.
    TEndgame twelve("k7/8/8/8/8/8/8/KQ6 w - - 0 1", 23);
    twelve.Select(true);
    EXPECT_TRUE(twelve.trials.empty());
    TEndgame thirteen("k7/8/8/8/8/8/8/KQ6 w - - 0 1", 25);
    thirteen.Select(true);
    EXPECT_FALSE(thirteen.trials.empty());
    EXPECT_EQ(thirteen.root.m_heurParams, ComputeHeurParams(thirteen.root));
}

TEST(EndgameSelection, LimitedWhiteForceIsTheClassBit)
{
    // Bit 0x100 of the word: White's force is limited (two bishops with
    // pawns on the board; three minor pieces against a lone king).  A queen
    // and a knight with pawns are not.  No other class bit is set.
    struct TCase {
        const char* fen;
        bool bLimited;
    } const cases[] = {
        {"7k/p7/8/8/8/8/P7/KBB5 w - - 0 1", true},
        {"7k/8/8/8/8/8/8/KBBN4 w - - 0 1", true},
        {"7k/p7/8/8/8/8/P7/KQN5 w - - 0 1", false},
    };
    for (const TCase& c : cases) {
        TEndgame e(c.fen, 13);
        const uint16_t word = e.Select(true);
        EXPECT_EQ(word & 0x300, c.bLimited ? 0x100 : 0) << c.fen;
    }
}

TEST(EndgameSelection, KingsNearUnlessAPawnRunsClearOfTheBlackKing)
{
    // The b-pawn promotes whatever Black does; the kings are kept near only
    // when its way runs past the black king.
    const struct {
        const char* fen;
        bool bKingsNear;
    } cases[] = {
        {"3k4/1P6/8/8/8/8/8/6NK w - - 0 1", true},  // the king on d8 stands beside the way
        {"8/1P6/8/8/8/8/3k4/6NK w - - 0 1", false}, // the king below the pawn: the way is clear
        {"3k4/8/8/8/8/8/8/6NK w - - 0 1", true},    // no pawn at all
    };
    for (const auto& c : cases) {
        TEndgame e(c.fen, 11);
        e.Select(true);
        EXPECT_EQ((e.root.m_specialHeuristics & SH_AREKINGSNEAR) != 0, c.bKingsNear) << c.fen;
    }
}

// A queen that is lost still counts as a man: with the queen and two
// bishops, or the queen and one rook, White has more men than the
// two-bishop diagonal rule and the one-man kings-near rule ask for.
TEST(EndgameSelection, ALostQueenStillCountsAsAMan)
{
    struct TCase {
        const char* fen;
        uint32_t bit;
        bool bSet;
    } const cases[] = {
        // Double check: the queen on f2 is lost.
        {"4r2k/6p1/8/8/8/3n4/5Q2/BB2K3 w - - 0 1", SH_DONTLEAVEMAINDIAGONAL, false},
        {"4r2k/6p1/8/8/8/8/8/BB2K3 w - - 0 1", SH_DONTLEAVEMAINDIAGONAL, true},
        {"4r2k/7p/8/8/8/3n4/5Q2/R3K3 w - - 0 1", SH_AREKINGSNEAR, false},
        {"4r2k/7p/8/8/8/3n4/8/R3K3 w - - 0 1", SH_AREKINGSNEAR, true},
    };
    for (const TCase& c : cases) {
        TEndgame e(c.fen, 13);
        e.Select(true);
        EXPECT_EQ((e.root.m_specialHeuristics & c.bit) != 0, c.bSet) << c.fen;
    }
    // The lost queen is White's figure: an edge ending with few men.
    TEndgame edge("4r2k/7p/8/8/8/3n4/5Q2/4K3 w - - 0 1", 13);
    edge.Select(true);
    EXPECT_EQ(edge.st.m_bEdgeEnding, 1);
}

// Two knights beside the boxed king assert its surrounding only with a
// white pawn close to it (two files either side, two ranks below to one
// above): the d5 pawn, three files away, is not; the h5 pawn is.
TEST(EndgameSelection, TwoKnightsNeedAPawnCloseToTheKing)
{
    for (const bool bClose : {false, true}) {
        TEndgame e(bClose ? "8/6k1/4KN1p/4N2P/8/8/8/8 w - - 0 1" : "8/6k1/4KN1p/3PN3/8/8/8/8 w - - 0 1", 13);
        e.Select(true);
        EXPECT_EQ((e.root.m_specialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) != 0, bClose) << bClose;
    }
}

// A lone black bishop walled in by held pawns: Black may pass for it, and
// White may neither take the walling pawns nor enter the bishop's squares.
TEST(EndgameSelection, AWalledInBishopKeepsWhiteOutOfItsSquares)
{
    TEndgame e("2b5/7p/6pP/1p1p1pP1/1P1P1P2/8/8/k6K w - - 0 1", 15);
    e.Select(false);
    ASSERT_TRUE(e.root.m_specialHeuristics & SH_ONECOLORPLAYPOSSIBLE);
    ASSERT_EQ(e.root.OneColorPlayMode(), 3);
    std::vector<int> pawns(e.st.m_oneColorForbiddenTargets, e.st.m_oneColorForbiddenTargets + e.st.m_nOneColorForbiddenTargets);
    std::sort(pawns.begin(), pawns.end());
    EXPECT_EQ(pawns, (std::vector<int> {33, 35, 37, 46, 55})); // b5 d5 f5 g6 h7
    std::vector<int> region(e.st.m_oneColorForbiddenSquares, e.st.m_oneColorForbiddenSquares + e.st.m_nOneColorForbiddenSquares);
    std::sort(region.begin(), region.end());
    EXPECT_EQ(region, (std::vector<int> {40, 42, 44, 49, 51, 53, 56, 58, 60, 62})); // a6 c6 e6 b7 d7 f7 a8 c8 e8 g8
}
