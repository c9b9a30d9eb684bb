// The position test's king-position blocks (corner, edge rule, extended
// edge, surround) on small lines played from a root, and the short forcing
// probes they end with.

#include <functional>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolvers.h"
#include "search/ShortTestSupport.h"
#include "support/BruteForce.h"
#include "support/search/ExhaustiveMateSearch.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

// The settings a case gives the search before the block runs.
struct TSettings {
    int8_t corner = 0;
    int16_t deferMoves = 0;
    uint8_t relaxCaptures = 0;
    uint8_t inclCorner = 0;
    uint8_t moveUnlessOnEdge = 0;
    uint8_t strictSurround = 0;
    uint8_t kingMoveRule = 0;
    uint8_t allowExceptions = 0;
};

// The node after the line, with the mask bits added; null when a move was
// refused.
TChessboard* PlayLine(TSearchRoot& root, std::initializer_list<const char*> moves, uint32_t mask, const TSettings& s)
{
    TSolveState& st = root.Context().m_state;
    st.m_nKingNearCornerParam = s.corner;
    st.m_shDeferCheckMoves = s.deferMoves;
    st.m_nRelaxOnCaptures = s.relaxCaptures;
    st.m_bEdgeInclCorner = s.inclCorner;
    st.m_bExtEdgeMoveUnlessOnEdge = s.moveUnlessOnEdge;
    st.m_bStrictSurround = s.strictSurround;
    st.m_bKeepKingOnTheEdgeStrict = s.kingMoveRule;
    st.m_bKeepKingAlmostStrict = s.allowExceptions;
    TChessboard* node = &root.Root();
    for (const char* move : moves) {
        node = PlayMove(*node, move);
        if (!node) {
            ADD_FAILURE() << move << " refused";
            return nullptr;
        }
    }
    node->m_specialHeuristics |= mask;
    node->m_heurParams = ComputeHeurParams(*node);
    return node;
}

int8_t RunBlock(const char* fen, int plies, std::initializer_list<const char*> moves, uint32_t mask, TPositionTestBlock block,
                const TSettings& s = {}, TMove* pReply = nullptr)
{
    // The root's side to move fixes the parity of its plies.
    const bool bBlack = std::strstr(fen, " b ") != nullptr;
    TSearchRoot root(fen, plies + ((plies & 1) == (bBlack ? 1 : 0) ? 1 : 0));
    TChessboard* node = PlayLine(root, moves, mask, s);
    if (!node)
        return -100;
    bool bDoubtful = false;
    return Unchanged(*node, [&] { return block(*node, pReply, bDoubtful); });
}

// The relaxed guarded-figure block after Black's moves, one figure listed
// on `square`; the reply's mark is read from *pReply.
// `registered` (default: square) is the figure's home square in the list;
// setUp may change the solving state before the line is played.
int8_t RunRelaxedBlock(const char* fen, std::initializer_list<const char*> line, int square, TMove* pReply,
                       int registered = -1, const std::function<void(TSolveState&)>& setUp = {})
{
    TSearchRoot root(fen, std::strstr(fen, " w ") ? 9 : 10); // the plies' parity is the side to move
    TGuardedFigureList& list = root.Context().m_state.m_guardedFigures;
    list.m_nCount = 1;
    list.m_rootSquares[0] = static_cast<uint8_t>(registered < 0 ? square : registered);
    if (setUp)
        setUp(root.Context().m_state);
    root.Context().m_state.m_bGuardedFiguresEff = 1;
    root.Root().m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(square);
    root.Root().m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK; // the move maker follows the figure
    TChessboard* node = PlayLine(root, line, SH_DONTLETFIGUREUNBLOCK, {});
    if (!node)
        return -100;
    bool bDoubtful = false;
    *pReply = node->m_lastMove;
    return Unchanged(*node, [&] { return TestGuardedFigureBlock(*node, pReply, bDoubtful); });
}

} // namespace

TEST(KingNearCornerBlock, LimitsInSquaresAndInMoves)
{
    const struct {
        const char* fen;
        int8_t limit;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"7K/8/8/8/8/2k5/8/7R w - - 0 1", 2, PT_REJECTED, "c3: distances 2 + 2 exceed 2 squares"},
        {"7K/8/8/8/8/8/1k6/7R w - - 0 1", 2, PT_CONTINUE, "b2: 1 + 1"},
        {"7K/8/8/8/8/8/2k5/7R w - - 0 1", -1, PT_REJECTED, "c2: two moves from the corner, one allowed"},
        {"7K/8/8/8/8/8/1k6/7R w - - 0 1", -1, PT_CONTINUE, "b2: one move away"},
        {"2k5/8/2K5/8/8/8/8/7R w - - 0 1", 1, PT_PASSES, "c8 is too far, but Rh8 mates"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunBlock(c.fen, 5, {}, SH_KEEPKINGNEARCORNER, &TestKingNearCornerBlock, {c.limit}), c.verdict) << c.why;
}

TEST(EdgeRule, ViolationsAndTheirExceptions)
{
    const struct {
        const char* fen;
        std::initializer_list<const char*> line;
        TSettings settings;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", {"e8e7"}, {}, PT_REJECTED, "off the edge, one rook, no deferral"},
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", {"e8d8"}, {}, PT_CONTINUE, "still on the edge"},
        {"n3k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a8", "e8e7"}, {}, PT_CONTINUE, "White has just won a knight"},
        {"4k3/8/p7/8/8/8/8/R3K3 w - - 0 1", {"a1a6", "e8e7"}, {}, PT_REJECTED, "a pawn won is no excuse"},
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a8", "e8e7", "a8a1", "e7e6"}, {.relaxCaptures = 1}, PT_CONTINUE,
         "the rook won earlier relaxes the rule"},
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a8", "e8e7", "a8a1", "e7e6"}, {}, PT_REJECTED,
         "without the relaxation it is a violation"},
        {"8/8/8/8/8/8/7k/R3K3 b - - 0 1", {"h2g2"}, {.inclCorner = 1}, PT_CONTINUE, "g2 tolerated by the setting"},
        {"8/8/8/8/8/8/7k/R3K3 b - - 0 1", {"h2g2"}, {}, PT_REJECTED, "g2 without the setting or history"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunBlock(c.fen, 9, c.line, SH_KEEPKINGONTHEEDGE, &TestKeepKingOnTheEdgeBlock, c.settings), c.verdict) << c.why;
}

TEST(EdgeRule, DeferralMarksTheReplyAndSetsTheDeadline)
{
    const struct {
        int rootPlies;
        int16_t deadline;
    } cases[] = {{10, 5}, {4, 1}};
    for (const auto& c : cases) {
        TSearchRoot root("4k3/8/8/8/8/8/8/R3K3 b - - 0 1", c.rootPlies);
        TChessboard* node = PlayLine(root, {"e8e7"}, SH_KEEPKINGONTHEEDGE, {.deferMoves = 2, .relaxCaptures = 1});
        ASSERT_NE(node, nullptr);
        TMove reply = MoveOf("e8e7");
        bool bDoubtful = false;
        EXPECT_EQ(TestKeepKingOnTheEdgeBlock(*node, &reply, bDoubtful), PT_CONTINUE);
        EXPECT_TRUE(reply.m_flags & MOVE_MARK_POSITION_TEST);
        EXPECT_EQ(root.Context().m_state.m_shDeferCheckPlies, c.deadline) << c.rootPlies - 1 << " plies left";
        // Without a reply to mark the block passes and arms nothing.
        root.Context().m_state.m_shDeferCheckPlies = 0;
        EXPECT_EQ(TestKeepKingOnTheEdgeBlock(*node, nullptr, bDoubtful), PT_CONTINUE);
        EXPECT_EQ(root.Context().m_state.m_shDeferCheckPlies, 0);
    }
}

TEST(EdgeRule, ARunningDeferralCutsOncePastItsDeadline)
{
    const struct {
        int rootPlies;
        int8_t verdict;
    } cases[] = {{8, PT_CONTINUE}, {4, PT_REJECTED}};
    for (const auto& c : cases) {
        TSearchRoot root("4k3/8/8/8/8/8/8/R3K3 b - - 0 1", c.rootPlies);
        TChessboard* node = PlayLine(root, {"e8e7"}, SH_KEEPKINGONTHEEDGE, {.deferMoves = 2, .relaxCaptures = 1});
        ASSERT_NE(node, nullptr);
        node->m_kingFlags |= KF_KING_OUTSIDE_ZONE;
        root.Context().m_state.m_shDeferCheckPlies = 5;
        bool bDoubtful = false;
        EXPECT_EQ(TestKeepKingOnTheEdgeBlock(*node, nullptr, bDoubtful), c.verdict) << c.rootPlies - 1 << " plies left";
    }
}

TEST(BlackKingMoveRule, KingMovesAndTheirExceptions)
{
    const TSettings rule{.kingMoveRule = 1};
    const struct {
        const char* fen;
        std::initializer_list<const char*> line;
        TSettings settings;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a2", "e8d8"}, rule, PT_REJECTED, "a king move without a mate"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a2", "e8d8"}, {}, PT_CONTINUE, "the edge rule: d8 is on the edge"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1b1", "e8d8", "b1a1", "d8e8"}, rule, PT_CONTINUE,
         "back on its root square, both sides undoing their moves"},
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a8", "e8e7"}, rule, PT_CONTINUE, "White has just won a rook"},
        {"5k2/8/4K3/8/8/8/8/1R6 w - - 0 1", {"b1b2", "f8e8"}, rule, PT_PASSES, "Rb8 mates"},
        {"4k3/7p/8/8/8/8/8/R3K3 w - - 0 1", {"a1a2", "h7h6"}, rule, PT_CONTINUE, "a pawn move, exceptions not allowed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunBlock(c.fen, 9, c.line, SH_KEEPKINGONTHEEDGE, &TestKeepKingOnTheEdgeBlock, c.settings), c.verdict) << c.why;

    // A line generated under the sea snake lifts the rule: the edge rule runs.
    TSearchRoot root("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 9);
    TChessboard* node = PlayLine(root, {"a1a2", "e8e7"}, SH_KEEPKINGONTHEEDGE, rule);
    ASSERT_NE(node, nullptr);
    bool bDoubtful = false;
    EXPECT_EQ(TestKeepKingOnTheEdgeBlock(*node, nullptr, bDoubtful), PT_REJECTED);
    node->m_kingFlags |= KF_HEURISTIC_GENERATION;
    root.Context().m_state.m_nRelaxOnCaptures = 1;
    root.Context().m_state.m_shDeferCheckMoves = 1;
    TMove reply = MoveOf("e8e7");
    EXPECT_EQ(TestKeepKingOnTheEdgeBlock(*node, &reply, bDoubtful), PT_CONTINUE) << "the edge rule defers";
    EXPECT_TRUE(reply.m_flags & MOVE_MARK_POSITION_TEST);
}

TEST(BlackKingMoveRule, AFlankPieceIsCapturableWhenItsCoverCanBeWon)
{
    // The black rook on d8 beside the king on e8, the pawn on e7 lifted.  The
    // king itself is no cover; a knight on b7 is, unless White can take it.
    const struct {
        const char* fen;
        bool bCapturable;
        const char* why;
    } cases[] = {
        {"3rk3/4P3/8/8/8/8/8/K7 w - - 0 1", true, "only the king stands by"},
        {"3rk3/1n2P3/8/8/8/8/8/K7 w - - 0 1", false, "the knight covers d8"},
        {"3rk3/1n2P3/8/8/8/8/8/KR6 w - - 0 1", true, "the rook on b1 takes the knight"},
    };
    const int d8 = SquareOf("d8"), e7 = SquareOf("e7");
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 9);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return IsFlankPieceCapturable(root.Root(), d8 & 7, d8 >> 3, e7); }), c.bCapturable)
            << c.why;
    }
}

// A promotion keeps the attack going when it checks or threatens mate, and
// only where Black cannot take the new queen.
TEST(BlackKingMoveRule, APromotionKeepsTheAttackOnlyWhereItStands)
{
    const struct {
        const char* fen;
        bool bKeeps;
        const char* why;
    } cases[] = {
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", true, "e8=Q checks"},
        {"r6k/4P3/8/8/8/8/8/1K6 w - - 0 1", false, "e8=Q checks, but the rook takes it"},
        {"4n2k/3P4/8/8/8/8/K7/3r4 w - - 0 1", true, "the rook holds d8, but dxe8=Q checks where nothing takes back"},
        {"8/4P3/8/8/8/8/8/K5k1 w - - 0 1", false, "neither a check nor a threat"},
        {"7b/5nP1/8/8/8/8/1k6/7K w - - 0 1", false, "g8=Q is safe but quiet; gxh8=Q checks where the knight takes back"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 9);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return CanPromoteWithAttack(root.Root()); }), c.bKeeps) << c.why;
    }
}

TEST(BlackKingMoveRule, OfficersBlockedAfterACapture)
{
    const struct {
        const char* fen;
        const char* move;
        bool bBlocked;
        const char* why;
    } cases[] = {
        {"r3k3/8/8/8/R7/8/8/4K3 w - - 0 1", "a4a8", true, "the last officer taken"},
        {"r3k3/8/8/8/R7/8/8/4K3 w - - 0 1", "a4a7", false, "no capture"},
        {"r3k2n/5p2/6p1/8/R7/8/1p6/b3K3 w - - 0 1", "a4a8", true, "knight and bishop walled in by their pawns"},
        {"r3k2n/5p2/6p1/8/R7/8/1p6/2b1K3 w - - 0 1", "a4a8", false, "the bishop on c1 has d2"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 9);
        TChessboard* parent = PlayMove(root.Root(), c.move);
        ASSERT_NE(parent, nullptr) << c.why;
        EXPECT_EQ(CanBlackOfficersBeBlocked(*parent), c.bBlocked) << c.why;
    }
}

TEST(ExtEdgeBlock, BothModes)
{
    const struct {
        const char* fen;
        std::initializer_list<const char*> line;
        TSettings settings;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"8/8/8/8/8/8/2k5/R3K3 w - - 0 1", {}, {}, PT_CONTINUE, "c2 is within the two outer rings"},
        {"8/8/8/8/3k4/8/8/R3K3 w - - 0 1", {}, {}, PT_REJECTED, "d4 is inside, and one rook cannot defer"},
        {"8/8/5k2/8/8/8/p7/R3K3 w - - 0 1", {}, {}, PT_CONTINUE, "f6 against a rook with only pawns left"},
        {"8/8/8/8/8/8/8/k3K2R b - - 0 1", {"a1b1", "h1h3", "b1c2"}, {.moveUnlessOnEdge = 1}, PT_REJECTED,
         "a king move off the edge without a mate"},
        {"8/8/8/8/8/8/8/k3K2R b - - 0 1", {"a1b1", "h1h3", "b1a2"}, {.moveUnlessOnEdge = 1}, PT_CONTINUE,
         "a king move along the edge"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunBlock(c.fen, 9, c.line, SH_KEEPKINGWITHINEXTEDGE, &TestExtEdgeBlock, c.settings), c.verdict) << c.why;
}

TEST(ExtEdgeBlock, TwoStepEscapesGoThroughAFlightSquare)
{
    // d4 walled in by the rooks on the c- and e-files and the ranks 3 and 5.
    TSearchRoot boxed("8/8/8/2R1R3/3k4/2R1R3/8/4K3 w - - 0 1", 5);
    EXPECT_EQ(Unchanged(boxed.Root(), [&] { return CountBlackKingTwoStepEscapes(boxed.Root()); }), 0);
    // A lone king in the corner: b1, a2 and b2 lead on to the five squares
    // two steps away.
    TSearchRoot corner("8/8/8/8/8/8/8/k6K w - - 0 1", 5);
    EXPECT_EQ(CountBlackKingTwoStepEscapes(corner.Root()), 5);
}

TEST(SurroundBlock, StrictFormCountsFlightSquares)
{
    const struct {
        const char* fen;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/B6K w - - 0 1", PT_CONTINUE, "two flight squares"},
        {"7k/8/8/8/8/8/8/7K w - - 0 1", PT_REJECTED, "three, and no mate in one"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunBlock(c.fen, 5, {}, SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundBlock, {.strictSurround = 1}), c.verdict)
            << c.why;
    // The preselection's bare-king flag lets any king go.
    TSearchRoot root("7k/8/8/8/8/8/8/7K w - - 0 1", 5);
    root.Root().m_nodeFlags |= NF_PRESELECTED | NF_BLACK_BARE_KING;
    root.Root().m_specialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
    bool bDoubtful = false;
    EXPECT_EQ(TestSurroundBlock(root.Root(), nullptr, bDoubtful), PT_CONTINUE);
}

TEST(SurroundBlock, ThresholdAgainstALoneKing)
{
    // c6 with five flight squares against rook and two knights.  Kings five
    // apart and no capture: threshold 4, and nothing excuses the king.
    EXPECT_EQ(RunBlock("7N/8/2k5/R7/8/8/8/N6K w - - 0 1", 5, {}, SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundBlock),
              PT_REJECTED);
    // White has just taken Black's last man and its king stands three away:
    // threshold 6, and five flight squares are within it.
    EXPECT_EQ(RunBlock("7n/2k2N2/8/R7/8/4K3/8/N7 w - - 0 1", 7, {"f7h8", "c7c6"}, SH_ASSERTBLACKKINGSURROUNDED,
                       &TestSurroundBlock),
              PT_CONTINUE);
}

// A man Black sets beside its free king, attacked by one white man and
// defended by the king alone, hangs by the last-move test: a resource that
// lets the king go.  Set on e6, away from the king and out of White's
// reach, it is none.
TEST(SurroundBlock, AManDefendedOnlyByTheKingIsAResource)
{
    EXPECT_EQ(RunBlock("7N/8/2k5/R3r3/8/8/8/N6K b - - 0 1", 5, {"e5c5"}, SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundBlock),
              PT_CONTINUE);
    EXPECT_EQ(RunBlock("7N/8/2k5/R3r3/8/8/8/N6K b - - 0 1", 5, {"e5e6"}, SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundBlock),
              PT_REJECTED);
}

// Black's capture is excused by White's like-for-like recapture only when
// the man Black took bore on the black king's zone: fxg3, far from the free
// king on c6, is not, and hxg3 does not make it one.
TEST(SurroundBlock, ARecaptureCountsOnlyForAManNearTheKing)
{
    EXPECT_EQ(RunBlock("7N/8/2k5/R7/5p1p/6P1/5P1P/N6K b - - 0 1", 5, {"f4g3"}, SH_ASSERTBLACKKINGSURROUNDED,
                       &TestSurroundBlock),
              PT_REJECTED);
}

TEST(SurroundBlock, APromotionNextToTheKingIsAResource)
{
    // The lone king on e5 is free; b7-b8 eyes it along the diagonal and
    // nothing black can reach b8.
    EXPECT_EQ(RunBlock("8/1P6/8/4k3/8/8/8/K7 w - - 0 1", 5, {}, SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundBlock), PT_CONTINUE);
    // A pawn a rank further back is no resource, and nothing else holds.
    EXPECT_EQ(RunBlock("8/8/1P6/4k3/8/8/8/K7 w - - 0 1", 5, {}, SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundBlock),
              PT_REJECTED);
}

// The queen's capture of the man that shields the free king on a line lets
// the king go only when Black cannot take back: Qxb2 axb2.
TEST(SurroundBlock, AQueenCaptureOnTheKingLineMustWinTheMan)
{
    const struct {
        const char* fen;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"7N/8/8/4k3/8/8/1n6/Q6K w - - 0 1", PT_CONTINUE, "Qxb2 wins the knight"},
        {"7N/8/8/4k3/8/p7/1n6/Q6K w - - 0 1", PT_REJECTED, "a3 takes back on b2"},
        // A black man that guards a square beside the king defends the
        // king's zone even where a man of its own stands there.
        {"7N/8/3p4/4k3/8/8/1n6/Q6K w - - 0 1", PT_CONTINUE, "the pawn on d6 alone: Qxb2 still wins the knight"},
        {"1b5N/8/3p4/4k3/8/8/1n6/Q6K w - - 0 1", PT_REJECTED, "the bishop on b8 guards d6 beside the king"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunBlock(c.fen, 5, {}, SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundBlock), c.verdict) << c.why;
}

// A queen's check lets the free king go only when the queen survives it:
// Qe1+ is the queen's one check, and the rook on b1 takes it.
TEST(SurroundBlock, AQueenCheckCountsOnlyWhenTheQueenSurvives)
{
    EXPECT_EQ(RunBlock("K7/N6B/1N6/4k3/8/8/6PP/1r5Q w - - 0 1", 3, {}, SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundBlock),
              PT_REJECTED);
}

TEST(SurroundMeasure, EdgeSquaresCountHalfInTheWeightedForm)
{
    // b4 with a3, a4, a5 and b5 free: four flight squares, three on the rim.
    // The knight on b3 watches a1, so the rook cannot take the a-file.
    TSearchRoot root("8/8/8/8/1k6/1n6/3N4/2R4K w - - 0 1", 5);
    TChessboard& node = root.Root();
    EXPECT_EQ(Unchanged(node, [&] { return AssessBlackKingSurround(node, 3, 0); }), 4);
    EXPECT_EQ(Unchanged(node, [&] { return AssessBlackKingSurroundEdgeWeighted(node, 3); }), 3);
    EXPECT_EQ(AssessBlackKingSurround(node, 4, -1), 4) << "at the threshold the count stands in every mode";
}

TEST(SurroundBlock, KingBatteryAndKingApproach)
{
    uint8_t squares[8];
    TSearchRoot battery("8/8/5k2/8/8/2K5/8/B7 w - - 0 1", 5);
    EXPECT_EQ(Unchanged(battery.Root(), [&] { return ListWhiteKingBatterySquares(battery.Root(), squares); }), 6);
    TSearchRoot bare("8/8/5k2/8/8/2K5/8/8 w - - 0 1", 5);
    EXPECT_EQ(ListWhiteKingBatterySquares(bare.Root(), squares), 0);

    // Kf5-g6 leaves the cornered king without a move (Kf5-f6 leaves it h7).
    TSearchRoot approach("7k/8/8/5K2/8/8/B7/8 w - - 0 1", 5);
    EXPECT_TRUE(Unchanged(approach.Root(), [&] { return CanWhiteKingApproachBlockBlack(approach.Root()); }));
    TSearchRoot pawn("7k/p7/8/5K2/8/8/B7/8 w - - 0 1", 5);
    EXPECT_FALSE(CanWhiteKingApproachBlockBlack(pawn.Root())) << "the pawn can still move";
}

TEST(ForcingProbes, ShapesOfTheThreeProbes)
{
    // Mate in one: every probe.
    TSearchRoot one("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3);
    EXPECT_TRUE(ProbeNodeWithRegisterA(one.Root()));
    EXPECT_TRUE(ProbeNodeWithRegisterSelected(one.Root()));
    EXPECT_EQ(ProbeNodeWithRegisterB(one.Root()), 1);
    // A quiet first move is only for B (Kb6 then Rh8 mates, or Rg8 after ...).
    TSearchRoot quiet("k7/8/2K5/8/8/8/8/7R w - - 0 1", 3);
    EXPECT_FALSE(ProbeNodeWithRegisterA(quiet.Root()));
    EXPECT_EQ(ProbeNodeWithRegisterB(quiet.Root()), FindMateInTwo(quiet.Root()) ? 1 : 0);
    // The selective probe's first moves after the checks and the king's
    // approach are captures of black officers beside the king: a quiet
    // officer move (Qg3, Qg2 next) is not among them.
    TSearchRoot near("8/8/3Q4/8/2p1K3/8/8/5B1k w - - 0 1", 3);
    EXPECT_FALSE(ProbeNodeWithRegisterA(near.Root()));
    EXPECT_FALSE(ProbeNodeWithRegisterSelected(near.Root()));
    // A capture of a black officer that defends the king's zone from two
    // files away (Bf5xh3, the rook on the king's rank) is one of them.
    TSearchRoot defender("2rB4/1b1n1pp1/pn4Rp/1Q2NB2/2pK1k1r/3RN1pr/4P3/8 w - - 0 1", 5);
    EXPECT_TRUE(ProbeNodeWithRegisterSelected(defender.Root()));
    // A first move that stalemates is no mate.
    TSearchRoot stalemate("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 3);
    EXPECT_EQ(ProbeNodeWithRegisterB(stalemate.Root()), FindMateInTwo(stalemate.Root()) ? 1 : 0);
}

TEST(ForcingProbes, TheKingRulesShortProbesTryEveryMoveAndOnlyChecksAfter)
{
    // Mates in three whose second move is no check: the selective search
    // finds them, the probes of the king rules within five plies (every
    // first move, then only checks with at most two replies) do not.
    for (const char* fen : {"8/4p3/8/2n3R1/rp6/kp3Q2/8/1K6 w - - 0 8", "8/4p3/8/5nR1/rp6/kp5Q/8/1K6 w - - 0 8"}) {
        TSearchRoot selective(fen, 5);
        EXPECT_TRUE(FindSelectiveMateInThree(selective.Root())) << fen;
        for (const uint16_t plies : {4, 5}) {
            TSearchRoot root(fen, plies);
            EXPECT_FALSE(Unchanged(root.Root(), [&] { return position_test::ProbeFivePlies(root.Root()); })) << fen;
            EXPECT_FALSE(Unchanged(root.Root(), [&] { return position_test::ProbeNinePlies(root.Root()); })) << fen;
        }
    }
    // The black-king move rule against a black king without officers asks
    // that probe: Kb2-c1 is cut although a mate in three is there.
    TSettings rule;
    rule.kingMoveRule = 1;
    const char* fen = "6B1/8/6N1/1QK5/8/3p4/1k1P4/4N3 b - - 0 1";
    EXPECT_EQ(RunBlock(fen, 5, {"b2c1"}, SH_KEEPKINGONTHEEDGE, &TestKeepKingOnTheEdgeBlock, rule), PT_REJECTED);
    TSearchRoot after("6B1/8/6N1/1QK5/8/3p4/3P4/2k1N3 w - - 0 1", 5);
    EXPECT_TRUE(FindSelectiveMateInThree(after.Root()));
    // Rxb7 beside the king on a8 opens no line: no white line piece stands
    // behind b7.  The selective search does not take it as a second move and
    // leaves this mate in three to the full search.
    const char* beside = "k7/1pR3R1/8/p2N4/7r/2K5/3P4/4B3 w - - 0 8";
    TSearchRoot missed(beside, 5), oracle(beside, 5);
    EXPECT_FALSE(FindSelectiveMateInThree(missed.Root()));
    EXPECT_TRUE(MatesWithinPlies(oracle.Root(), 5));
}

TEST(ForcingProbes, ALegalReplyRefusedForAHeuristicEscapes)
{
    // Ra6+ leaves Black only g7-g6, after which White has no mate in one.
    // With the blocked-pawns ply on that reply the move maker refuses it; the
    // probe must count it as an escape, not as a reply White need not meet.
    TSearchRoot root("8/6pp/7k/5B1P/6K1/8/8/R7 w - - 0 1", 3);
    TChessboard& node = root.Root();
    EXPECT_FALSE(FindMateInTwo(node));
    node.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
    node.m_heurParams = ComputeHeurParams(node);
    root.Context().m_state.m_nBlockPawnsPly = 2;
    EXPECT_FALSE(Unchanged(node, [&] { return ProbeNodeWithRegisterA(node); }));
    EXPECT_EQ(ProbeNodeWithRegisterB(node), 0);
}

TEST(PromotedPieceBlocks, FreeMovesOfPromotedPieces)
{
    const char* const rook = "4k3/8/8/8/8/8/1p6/4K2R b - - 0 1";
    const char* const enPrise = "4k3/8/8/8/7R/8/1p6/4K3 b - - 0 1";
    const struct {
        const char* fen;
        std::initializer_list<const char*> line;
        uint32_t mask;
        TPositionTestBlock block;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {rook, {"b2b1q"}, SH_DONTLETPROMOTEDQUEENMOVE, &TestPromotedQueenBlock, PT_CONTINUE, "the promotion itself"},
        {rook, {"b2b1q", "e1e2", "b1b5"}, SH_DONTLETPROMOTEDQUEENMOVE, &TestPromotedQueenBlock, PT_REJECTED,
         "the new queen moves freely, the king has room"},
        {enPrise, {"b2b1q", "e1e2", "b1b4"}, SH_DONTLETPROMOTEDQUEENMOVE, &TestPromotedQueenBlock, PT_CONTINUE,
         "onto a square the rook attacks"},
        {rook, {"b2b1r", "e1e2", "b1b5"}, SH_DONTLETPROMOTEDFIGUREMOVE, &TestPromotedFigureBlock, PT_REJECTED,
         "a promoted rook moving freely, no white pawn to promote"},
        {rook, {"b2b1q", "e1e2", "b1b5"}, SH_DONTLETPROMOTEDFIGUREMOVE, &TestPromotedFigureBlock, PT_REJECTED,
         "a promoted queen follows the queen rule"},
        {"4k3/8/8/8/8/8/1p6/4K2R b - - 0 1", {"b2b1r", "e1e2", "b1b5"}, SH_DONTLETPROMOTEDQUEENMOVE,
         &TestPromotedQueenBlock, PT_CONTINUE, "the queen rule leaves a rook alone"},
        // Re8+ Rxe8 Rxe8# is a mate by checks, but its first check is one the
        // a8 rook simply takes: the rule's last search does not follow it.
        {"r5k1/5ppp/8/8/8/7K/1p2R3/4R3 b - - 0 1", {"b2b1q", "h3h4", "b1b3"}, SH_DONTLETPROMOTEDQUEENMOVE,
         &TestPromotedQueenBlock, PT_REJECTED, "the only mate by checks starts with a check Black can take"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunBlock(c.fen, 9, c.line, c.mask, c.block), c.verdict) << c.why;

    // The logging form names the rule that rejected: a promoted queen under
    // the figure heuristic falls to the queen rule, a promoted rook to the
    // figure rule.
    for (const auto& [promotion, reason] : {std::pair{"b2b1q", SH_DONTLETPROMOTEDQUEENMOVE},
                                           std::pair{"b2b1r", SH_DONTLETPROMOTEDFIGUREMOVE}}) {
        TSearchRoot root(rook, 10);
        TChessboard* node = PlayLine(root, {promotion, "e1e2", "b1b5"}, SH_DONTLETPROMOTEDFIGUREMOVE, {});
        ASSERT_NE(node, nullptr);
        root.Context().m_state.m_nDoubtReason = 0;
        EXPECT_EQ(TestPositionByHeuristics<true>(*node, nullptr), PT_REJECTED) << promotion;
        EXPECT_EQ(root.Context().m_state.m_nDoubtReason, static_cast<int32_t>(reason)) << promotion;
    }

    // On a square White attacks the strict form marks the reply, the plain
    // form does not.
    for (const uint8_t strict : {1, 0}) {
        TSearchRoot root(enPrise, 10);
        root.Context().m_state.m_bDontLetPromotedStrict = strict;
        TChessboard* node = PlayLine(root, {"b2b1q", "e1e2", "b1b4"}, SH_DONTLETPROMOTEDQUEENMOVE, {});
        ASSERT_NE(node, nullptr);
        TMove reply = MoveOf("b1b4");
        bool bDoubtful = false;
        EXPECT_EQ(TestPromotedQueenBlock(*node, &reply, bDoubtful), PT_CONTINUE);
        EXPECT_EQ((reply.m_flags & 0x80) != 0, strict == 1);
    }
}

// Every block puts back whatever it lifts or moves for its counts: on the
// nodes of random games, with each setting that picks another branch, the
// men, their counters and the kings are as before.
TEST(PositionTestBlocks, TheMenStayWhereTheyWereOnRandomPlay)
{
    const struct {
        uint32_t mask;
        TPositionTestBlock block;
    } blocks[] = {
        {SH_KEEPKINGNEARCORNER, &TestKingNearCornerBlock}, {SH_KEEPKINGONTHEEDGE, &TestKeepKingOnTheEdgeBlock},
        {SH_KEEPKINGWITHINEXTEDGE, &TestExtEdgeBlock},     {SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundBlock},
        {SH_SAVEQUEENROOK, &TestSaveQueenBlock},           {SH_DONTLETPROMOTEDQUEENMOVE, &TestPromotedQueenBlock},
        {SH_DONTLETPROMOTEDFIGUREMOVE, &TestPromotedFigureBlock},
    };
    const auto men = [](const TChessboard& b) {
        std::string key(reinterpret_cast<const char*>(b.m_squares), 64);
        key.append(reinterpret_cast<const char*>(&b.m_nWhiteQueens), 10);
        key += static_cast<char>(b.m_whiteKingFile * 8 + b.m_whiteKingRank);
        key += static_cast<char>(b.m_blackKingFile * 8 + b.m_blackKingRank);
        return key;
    };
    uint32_t seed = 3011;
    int nodes = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 3, 50, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || !node.m_pParent)
                return;
            ++nodes;
            TSolveState& st = SolveStateOf(node);
            const TChessboard saved = node;
            for (const auto& b : blocks) {
                for (int variant = 0; variant < 2; ++variant) {
                    st.m_bKeepKingOnTheEdgeStrict = st.m_bExtEdgeMoveUnlessOnEdge = st.m_bStrictSurround =
                        st.m_bSaveQueenRookStrict = st.m_bDontLetPromotedStrict = static_cast<uint8_t>(variant);
                    st.m_nKingNearCornerParam = static_cast<int8_t>(variant ? 2 : -1);
                    node = saved;
                    node.m_shPliesLeft = 7;
                    node.m_specialHeuristics = b.mask;
                    node.m_kingFlags |= KF_PROMOTED_BLACK_MASK & 1;
                    const std::string before = men(node);
                    TMove reply = node.m_lastMove;
                    bool bDoubtful = false;
                    const int8_t verdict = b.block(node, &reply, bDoubtful);
                    EXPECT_TRUE(verdict == PT_CONTINUE || verdict == PT_PASSES || verdict == PT_REJECTED) << fen;
                    EXPECT_EQ(men(node), before) << fen << " block " << std::hex << b.mask;
                }
            }
            node = saved;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 100);
}

// The deadline form of the save-queen block after a black pawn took the
// queen: the line is kept when a white pawn reaches promotion by force, here
// only by first taking the knight that guards b8 (bxc6, then c7-c8); with
// the knight defended no pawn gets through and the line is rejected.
TEST(SaveQueenBlock, DeadlineCountsAPawnThatCapturesOnItsWay)
{
    const struct {
        const char* fen;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"7k/8/2n5/1P6/7p/6Q1/8/K7 b - - 0 1", PT_CONTINUE, "bxc6 and the c-pawn runs: three moves"},
        {"7k/3p4/2n5/1P6/7p/6Q1/8/K7 b - - 0 1", PT_REJECTED, "d7 guards c6 and the knight guards b8"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 10);
        TSolveState& st = root.Context().m_state;
        st.m_bSaveQueenRookStrict = 1;
        TChessboard* node = PlayLine(root, {"h4g3"}, SH_SAVEQUEENROOK, {});
        ASSERT_NE(node, nullptr);
        TMove reply = MoveOf("h4g3");
        bool bDoubtful = false;
        EXPECT_EQ(Unchanged(*node, [&] { return TestSaveQueenBlock(*node, &reply, bDoubtful); }), c.verdict) << c.why;
        if (c.verdict == PT_CONTINUE) {
            EXPECT_NE(reply.m_flags & MOVE_MARK_POSITION_TEST, 0) << c.why;
            EXPECT_EQ(st.m_shSaveQueenRookPlies, node->m_shPliesLeft - 6) << c.why;
        }
    }
}

TEST(GuardedFigureBlock, StrictFormAndPreChecks)
{
    const char* const rook = "4k2r/8/7N/8/8/8/8/R3K3 b - - 0 1";
    const struct {
        const char* fen;
        std::initializer_list<const char*> line;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", {}, PT_REJECTED, "White has nothing left to mate with"},
        {"4k3/8/P7/8/8/8/8/4K3 w - - 0 1", {}, PT_CONTINUE, "a pawn on the sixth rank: on to the list"},
        {rook, {"h8h7"}, PT_REJECTED, "the rook leaves to a square White does not attack"},
        {"4k2r/8/8/8/8/8/R7/4K3 b - - 0 1", {"h8h2"}, PT_CONTINUE, "the rook offers itself to White's rook"},
        {rook, {"h8h6"}, PT_REJECTED, "the rook takes a knight"},
        {rook, {"h8g8", "a1a2", "g8h8", "a2a1", "h8h7"}, PT_CONTINUE, "it came to h8 during the search"},
    };
    for (const auto& c : cases) {
        const bool bBlack = std::strstr(c.fen, " b ") != nullptr;
        TSearchRoot root(c.fen, bBlack ? 10 : 9);
        TGuardedFigureList& list = root.Context().m_state.m_guardedFigures;
        list.m_nCount = 1;
        list.m_rootSquares[0] = 63; // h8
        TChessboard* node = PlayLine(root, c.line, SH_DONTLETFIGUREUNBLOCK, {});
        ASSERT_NE(node, nullptr) << c.why;
        bool bDoubtful = false;
        EXPECT_EQ(Unchanged(*node, [&] { return TestGuardedFigureBlock(*node, nullptr, bDoubtful); }), c.verdict) << c.why;
    }
}

// The relaxed form follows the rook on its square: a step from home or a
// man outside the list passes, a rook offered to White marks the reply, a
// rook that took a knight with no mate in sight cuts the line.
TEST(GuardedFigureBlock, RelaxedFormForARook)
{
    const char* const rook = "4k2r/8/7N/8/8/8/8/R3K3 b - - 0 1";
    const struct {
        const char* fen;
        std::initializer_list<const char*> line;
        int8_t verdict;
        bool bMarked;
        const char* why;
    } cases[] = {
        {rook, {"h8h7"}, PT_CONTINUE, false, "one step from home"},
        {rook, {"e8d8"}, PT_CONTINUE, false, "the king is not listed"},
        {"4k2r/8/8/8/8/8/R7/4K3 b - - 0 1", {"h8h2"}, PT_CONTINUE, true, "the rook offers itself to White's rook"},
        {rook, {"h8h6"}, PT_REJECTED, false, "the rook takes a knight and White has no mate"},
    };
    for (const auto& c : cases) {
        TMove reply{};
        EXPECT_EQ(RunRelaxedBlock(c.fen, c.line, 63, &reply), c.verdict) << c.why; // h8
        EXPECT_EQ((reply.m_flags & MOVE_MARK_SINGLED_OUT) != 0, c.bMarked) << c.why;
    }
}

// A rook leaving home with White unable to mate is cut, unless the extra
// guarded list of the analysis before solving, while in force, holds its
// home square and the rook left from within a step of it.
TEST(GuardedFigureBlock, RelaxedFormLetsAnExtraGuardedRookLeaveFromNearHome)
{
    const int a8 = 56, b8 = 57, c8 = 58, h1 = 7;
    const struct {
        int registered;
        uint8_t bInForce;
        std::initializer_list<int> extra;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {a8, 0, {}, PT_REJECTED, "no extra list"},
        {a8, 0, {a8}, PT_REJECTED, "listed, not in force"},
        {a8, 1, {a8}, PT_CONTINUE, "home listed"},
        {a8, 1, {h1, a8}, PT_CONTINUE, "home listed second"},
        {a8, 1, {h1}, PT_REJECTED, "another square listed"},
        {b8, 1, {b8}, PT_CONTINUE, "left from a step beside home"},
        {c8, 1, {c8}, PT_REJECTED, "left from two steps off home"},
    };
    for (const auto& c : cases) {
        TMove reply{};
        const auto setUp = [&](TSolveState& st) {
            st.m_bExtraGuardedPawnMove = c.bInForce;
            for (int sq : c.extra)
                st.m_lstExtraGuardedFigures.m_squares[st.m_lstExtraGuardedFigures.m_nCount++] = static_cast<uint8_t>(sq);
        };
        EXPECT_EQ(RunRelaxedBlock("r3k3/8/8/8/8/8/8/4K2R w - - 0 1", {"h1h2", "a8a4"}, a8, &reply, c.registered, setUp),
                  c.verdict)
            << c.why;
    }
}

// The relaxed form for a knight: the edge (without SH_SWEEPINGWHITEROOK)
// lets it go; a knight offered to White marks the reply; one in the middle,
// or one that took a white knight (no mark), with no mate in sight cuts the
// line.
TEST(GuardedFigureBlock, RelaxedFormForAKnight)
{
    const char* const knight = "4k3/8/8/8/8/7n/8/R3K3 b - - 0 1";
    const struct {
        const char* fen;
        const char* move;
        int8_t verdict;
        bool bMarked;
        const char* why;
    } cases[] = {
        {knight, "h3g1", PT_CONTINUE, false, "to the edge"},
        {knight, "h3f4", PT_REJECTED, false, "to the middle, nothing to take it, no mate"},
        {knight, "h3f2", PT_CONTINUE, true, "offered to the white king"},
        {"4k3/8/8/6N1/8/7n/8/R3K3 b - - 0 1", "h3g5", PT_REJECTED, false, "took a knight: no mark, no mate"},
    };
    for (const auto& c : cases) {
        TMove reply{};
        EXPECT_EQ(RunRelaxedBlock(c.fen, {c.move}, 23, &reply), c.verdict) << c.why; // h3
        EXPECT_EQ((reply.m_flags & MOVE_MARK_SINGLED_OUT) != 0, c.bMarked) << c.why;
    }
}

// A black pawn's straight advance is harmless when a white pawn takes it
// with no black pawn to take back, a man blocks its file, or the white king
// is inside its square; a capture never is, nor a free runner the white
// king cannot catch (White with no check to force matters).
TEST(BlackKingMoveRule, HarmlessPawnAdvances)
{
    const struct {
        const char* fen;
        const char* move;
        bool bHarmless;
        const char* why;
    } cases[] = {
        {"4k3/3p4/8/4P3/8/8/8/K7 b - - 0 1", "d7d6", true, "e5 takes it and no black pawn takes back"},
        {"4k3/2pp4/8/4P3/8/8/8/K7 b - - 0 1", "d7d6", false, "c7 takes back, the king is far away"},
        {"4k3/8/3p4/8/8/8/8/3NK3 b - - 0 1", "d6d5", true, "the knight on d1 blocks the file"},
        {"7k/8/8/p7/8/8/2K5/8 b - - 0 1", "a5a4", true, "the white king is inside the square"},
        {"7k/8/8/p7/8/8/8/6K1 b - - 0 1", "a5a4", false, "the white king is too far"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 10);
        TChessboard* node = PlayLine(root, {c.move}, 0, {});
        ASSERT_NE(node, nullptr) << c.why;
        EXPECT_EQ(Unchanged(*node, [&] { return IsBlackPawnAdvanceHarmless(*node); }), c.bHarmless) << c.why;
    }
    TSearchRoot capture("4k3/8/8/4p3/8/8/8/K7 w - - 0 1", 9);
    capture.Root().m_lastMove = PackMove(43, 36); // d6xe5
    EXPECT_FALSE(IsBlackPawnAdvanceHarmless(capture.Root())) << "a capture";
}

TEST(GuardedFigureBlock, BlackMovesAfterAWhitePass)
{
    // Only pawns and a walled-in king: no black man but a pawn can move.
    TSearchRoot stuck("7k/4N1pp/8/8/8/8/8/7K w - - 0 1", 9);
    EXPECT_FALSE(Unchanged(stuck.Root(), [&] { return TryBlackMovesRecursive(stuck.Root()); }));
    TSearchRoot free("7k/4N1p1/8/8/8/8/8/7K w - - 0 1", 9);
    EXPECT_TRUE(TryBlackMovesRecursive(free.Root())) << "the king has h7";
}
