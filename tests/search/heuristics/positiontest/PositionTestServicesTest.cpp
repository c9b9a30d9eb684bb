// The services the position test's blocks ask of the board: officer checks,
// the king-freedom sub-search, and the tests through which the edge rule and
// the harmless pawn advance reach them.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>

#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/BlackKingFreedom.h"
#include "board/predicates/combined/LineControlRoutes.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/predicates/reach/ReachingLists.h"
#include "search/heuristics/common/PieceChecks.h"
#include "search/heuristics/common/PromotionResource.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

// The slow way: every move of a white knight, bishop, rook or queen that the
// maker accepts, and whether the piece then stands checking.
bool SomeOfficerMoveChecks(TChessboard& node)
{
    const TChessboard before = node;
    for (const TMove& m : MovesAcceptedByMaker(node)) {
        const TPieceCode piece = before.m_squares[m.m_from];
        if (piece != WHITE_KNIGHT && piece != WHITE_BISHOP && piece != WHITE_ROOK && piece != WHITE_QUEEN)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = m;
        if (child.MakeWhiteMove(move) && child.CanPieceReach(child.BlackKingSquare(), m.m_to))
            return true;
    }
    return false;
}

// The edge rule on the node after the line from a Black-to-move root.
int8_t EdgeRuleAfter(const char* fen, std::initializer_list<const char*> line)
{
    TSearchRoot root(fen, 10);
    TChessboard* node = &root.Root();
    for (const char* move : line) {
        node = PlayMove(*node, move);
        if (!node) {
            ADD_FAILURE() << move << " refused";
            return -100;
        }
    }
    node->m_specialHeuristics |= SH_KEEPKINGONTHEEDGE;
    node->m_heurParams = ComputeHeurParams(*node);
    bool bDoubtful = false;
    return Unchanged(*node, [&] { return TestKeepKingOnTheEdgeBlock(*node, nullptr, bDoubtful); });
}

} // namespace

TEST(OfficerChecks, AgreeWithTheMovesOfEveryOfficerOnRandomPlay)
{
    uint32_t seed = 5107;
    int checked = 0, found = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 4, 40, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || MayRefuseForMaterial(node))
                return;
            const bool bExpected = SomeOfficerMoveChecks(node);
            EXPECT_EQ(Unchanged(node, [&] { return CanWhitePieceGiveCheck(node); }), bExpected) << fen;
            ++checked;
            found += bExpected;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(checked, 200);
    EXPECT_GT(found, 20);
}

TEST(OfficerChecks, FixedCases)
{
    const struct {
        const char* fen;
        bool bCheck;
        const char* why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", true, "Rh1 or Rg8"},
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", true, "Ra8 checks along the rank"},
        {"7k/8/8/8/8/8/6P1/K7 w - - 0 1", false, "a pawn's check does not count, and there is none"},
        {"7k/8/8/8/8/8/8/K1N5 w - - 0 1", false, "the knight is three jumps away"},
        {"7k/8/8/4N3/8/8/8/K7 w - - 0 1", true, "Nf7 or Ng6 checks"},
        {"k7/8/8/8/8/8/1q6/KB6 w - - 0 1", false, "White in check: no bishop move answers it"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 5);
        EXPECT_EQ(CanWhitePieceGiveCheck(root.Root()), c.bCheck) << c.why;
        EXPECT_EQ(SomeOfficerMoveChecks(root.Root()), c.bCheck) << c.why << " (the slow way)";
    }
}

TEST(KingFreedomSubSearch, WhiteWinsWithTheKingBesiegedAndStuck)
{
    const struct {
        const char* fen;
        int plies;
        bool bSucceeds;
        const char* why;
    } cases[] = {
        {"7k/R7/8/5N2/8/8/8/KR6 w - - 0 1", 5, true, "Rb8 mates with three officers on the king's squares"},
        {"7k/R7/8/8/8/8/8/KR6 w - - 0 1", 5, true, "a mate wins, whatever the officers around the king"},
        {"7k/8/8/8/8/8/r7/KR6 w - - 0 1", 5, false, "Kxa2 wins a rook, but one officer besieges nothing"},
        {"7k/R7/8/5N2/8/8/8/KR6 w - - 0 1", 3, false, "fewer than five plies"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, c.plies);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return RunKingFreedomSubSearch(root.Root()); }), c.bSucceeds) << c.why;
    }
    // The count of distinct officers: the rook on a7 reaches g7 and h7 and
    // counts once.
    TSearchRoot counted("7k/R7/8/5N2/8/8/8/KR6 w - - 0 1", 5);
    EXPECT_EQ(CountBlackKingFlightsByReach(counted.Root()), 2) << "Ra7 and Nf5; Rb1 reaches none";
}

TEST(EdgeRule, TheCornerStepNeedsActiveHeavyPieces)
{
    // The king steps from a2 to b2 against a queen and two rooks.  With all
    // three bearing on its zone the step is tolerated; a rook far off on h8
    // does not count, and the step is a violation the block must judge.
    EXPECT_EQ(EdgeRuleAfter("2R5/8/8/5K2/8/3Q4/k7/6R1 b - - 0 1", {"a2b2"}), PT_CONTINUE);
    EXPECT_NE(EdgeRuleAfter("2R4R/8/8/5K2/8/3Q4/k7/8 b - - 0 1", {"a2b2"}), PT_CONTINUE);
}

TEST(BlackKingMoveRule, AHarmlessAdvanceNeedsAForcingCheck)
{
    // c7 can take back on d6, so White must force matters: its only check,
    // Nb6+, is met by axb6 or cxb6 with no mate behind it.
    TSearchRoot root("k7/pppp4/8/4P3/2N5/8/8/7K b - - 0 1", 10);
    TChessboard* node = PlayMove(root.Root(), "d7d6");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(Unchanged(*node, [&] { return IsBlackPawnAdvanceHarmless(*node); }));
}

TEST(SurroundMeasure, ALineOfThreeThatAWhiteRookCanTakeCountsAsHeld)
{
    // The black king on e5 has d4, d5, d6 and f6.  The rook on h1 reaches
    // d5 by d1 and the d-file: three.  With a black knight on c3 watching d1
    // it cannot, and the four flight squares stand.  Nor does the line hold
    // when Black can win White's other rook (Nb3xa1; the bishop on b1 keeps
    // that rook off the first rank).  The king-freedom rating of the main
    // search knows no such taker: four there.
    const struct {
        const char* fen;
        uint8_t rating;
        int freedom;
        const char* why;
    } cases[] = {
        {"K7/6N1/7B/4k3/8/6N1/8/7R w - - 0 1", 3, 4, "Rh1-d1 takes the d-file"},
        {"K7/6N1/7B/4k3/8/2n3N1/8/7R w - - 0 1", 4, 4, "d1 is watched by the knight"},
        {"K7/6N1/7B/4k3/8/1n4N1/8/RB5R w - - 0 1", 4, 4, "Black can win the rook on a1"},
        {"K7/6N1/7B/4k3/8/6N1/8/RB5R w - - 0 1", 3, 4, "the rook on a1 is safe"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 9);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return AssessBlackKingSurround(root.Root(), 3, 0); }), c.rating) << c.why;
        EXPECT_EQ(Unchanged(root.Root(), [&] { return RateBlackKingFreedom(root.Root(), 3, 0, false); }), c.freedom) << c.why;
    }
}

TEST(LineControlRoutes, ARookHasNoDiagonalLanding)
{
    // e2 is watched by the pawn on d3: the queen lands on e5 by the diagonal,
    // the rook has no way.
    TSearchRoot root("7k/8/8/8/8/3p4/1R6/K7 w - - 0 1", 5);
    const int e5 = SquareOf("e5"), b2 = SquareOf("b2");
    EXPECT_TRUE(CanQueenControlSquareAlongFile(root.Root(), e5 & 7, e5 >> 3, b2));
    EXPECT_FALSE(CanRookControlSquareAlongFile(root.Root(), e5 & 7, e5 >> 3, b2));
    TSearchRoot open("7k/8/8/8/8/8/1R6/K7 w - - 0 1", 5);
    EXPECT_TRUE(CanRookControlSquareAlongFile(open.Root(), e5 & 7, e5 >> 3, b2)) << "by e2 and the e-file";
}

TEST(KingNetMate, FoundOnlyWhereTheOracleMates)
{
    // The corpus and random crowded positions: whenever the king-net mate
    // says yes, White mates within the plies left.
    int tried = 0, found = 0;
    const auto judge = [&](TChessboard& node, const std::string& fen) {
        if (!node.IsWhiteToMove() || node.m_whiteKingChecker != NO_CHECK)
            return;
        ++tried;
        if (!Unchanged(node, [&] { return FindForcedKingNetMate(node); }))
            return;
        ++found;
        EXPECT_TRUE(OracleMatesWithin(node, (node.m_shPliesLeft + 1) / 2)) << fen;
    };
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        TSearchRoot root(e.m_fen + " 0 1", 2 * e.m_nMoves - 1);
        judge(root.Root(), e.m_fen);
    }
    std::mt19937 random(6203);
    for (int i = 0; i < 150; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 3, i % 2 == 0, true);
        TSearchRoot root(fen, 5);
        judge(root.Root(), fen);
    }
    EXPECT_GT(tried, 100);
    EXPECT_GT(found, 0);
}

// The promoted-queen rule rules out the mate in one before its probes, which
// then do not look for it again: wherever White has none, the form past it
// answers as the plain form, at three and five plies, on the corpus and on
// crowded random positions with and without a queen.
TEST(ProbesPastMateInOne, AgreeWithThePlainFormsWithoutAMateInOne)
{
    int compared = 0, mates = 0;
    const auto compare = [&](TChessboard& node, const std::string& fen) {
        const uint16_t plies = node.m_shPliesLeft;
        for (const uint16_t p : {uint16_t{3}, uint16_t{5}}) {
            node.m_shPliesLeft = p;
            if (FindMateInOne(node))
                continue;
            ++compared;
            const bool bSelected = position_test::ProbeSelectedMate(node);
            EXPECT_EQ(Unchanged(node, [&] { return position_test::ProbeSelectedMate(node, true); }), bSelected)
                << fen << " plies " << p;
            mates += bSelected ? 1 : 0;
        }
        node.m_shPliesLeft = plies;
    };
    for (const std::string& fen : CorpusFens()) {
        TSearchRoot root(fen, 7);
        if (root.Root().IsWhiteToMove())
            compare(root.Root(), fen);
    }
    std::mt19937 random(6203);
    for (int i = 0; i < 300; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, i % 4 < 2);
        TSearchRoot root(fen, 5);
        compare(root.Root(), fen);
    }
    // Both answers occur, so that the agreement says something.
    EXPECT_GT(mates, 0);
    EXPECT_GT(compared, mates);
}

// The save-queen block's question whether White still queens in time: a
// seventh-rank pawn onto a square no black piece reaches and the black king
// cannot take (or, taking, where a second pawn takes back against at most
// one black man), or a sixth-rank pawn whose step leaves Black without a move.
TEST(SaveQueenPromotion, APawnBlackCannotStopIsAResource)
{
    const struct {
        const char* fen;
        bool bPromotes;
        const char* why;
    } cases[] = {
        {"7k/1P6/8/8/8/8/8/K7 w - - 0 1", true, "b8 is free and not attacked"},
        {"3r3k/1P6/N7/8/8/8/8/K7 w - - 0 1", false, "the rook takes on b8, the knight's cover does not help"},
        {"r6k/1P6/8/8/8/8/8/K7 w - - 0 1", true, "bxa8, where nothing black attacks"},
        {"2r4k/1P6/8/8/8/8/8/2K5 w - - 0 1", true, "in check from c8: bxc8 takes the checker"},
        {"k7/8/1KP5/8/8/8/8/8 w - - 0 1", true, "c6-c7 leaves Black without a move"},
        {"k7/8/2P5/8/8/8/8/K7 w - - 0 1", false, "after c6-c7 the king still moves"},
        {"brb5/P1Pn4/8/7k/8/8/8/6K1 w - - 0 1", true, "the knight takes back on b8, and the other pawn takes again"},
        {"brb5/P1Pn4/n7/7k/8/8/8/6K1 w - - 0 1", false, "two knights bear on b8"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 5);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return HasPromotionResource(root.Root(), TPromotionRetake::AfterAnyTaker); }),
                  c.bPromotes)
            << c.why;
    }
}

// After a black king move the king-move rule probes for a mate in two that
// starts with a check: every legal reply to the check must be mated, however
// many there are.  Qg4+ leaves four replies, each mated at once.
TEST(KingMoveRule, AcceptsACheckWhoseEveryLegalReplyIsMated)
{
    for (const int plies : {3, 5}) {
        TSearchRoot root("5R2/1N3p2/3pk3/6PR/3Q4/B3K3/8/n7 w - - 0 1", plies);
        TChessboard& node = root.Root();
        node.m_lastMove = PackMove(static_cast<uint8_t>(SquareOf("e7")), static_cast<uint8_t>(SquareOf("e6")));
        ASSERT_FALSE(FindMateInOne(node));
        EXPECT_EQ(TestBlackKingMoveRule(node), PT_PASSES) << plies;
    }
}

// Who takes or answers on a square: a white man its king's pin holds off the
// square does neither, and beside a man Black guards the king takes nothing;
// but a pinned man still guards a square against the black king.
TEST(PositionTestTakers, APinnedManAndTheKingBesideAGuardedManTakeNothing)
{
    const int d2 = SquareOf("d2"), c4 = SquareOf("c4");
    // The bishop on a5 guards the knight on d2: the king beside it does not
    // take, and the rook on h7 does not reach it.
    TSearchRoot guarded("k7/7R/8/b7/8/8/3n4/4K3 w - - 0 1", 9);
    EXPECT_FALSE(CanWhiteTakeManOn(guarded.Root(), d2));
    TSearchRoot loose("k7/7R/8/8/8/8/3n4/4K3 w - - 0 1", 9);
    EXPECT_TRUE(CanWhiteTakeManOn(loose.Root(), d2));
    // The rook on e8 pins the bishop on e2, which alone reaches c4.
    TSearchRoot pinned("k3r3/7R/8/8/2n5/8/4B3/4K3 w - - 0 1", 9);
    EXPECT_FALSE(CanWhiteTakeManOn(pinned.Root(), c4));
    TSearchRoot unpinned("k7/7R/8/8/2n5/8/4B3/4K3 w - - 0 1", 9);
    EXPECT_TRUE(CanWhiteTakeManOn(unpinned.Root(), c4));

    // Nh7-f8 answers the rook's check beside the king; with the rook lifted
    // only the knight on e6 reaches f8, and the rook on e7 pins it.
    TSearchRoot check("R5k1/4r2n/4N3/8/8/8/8/4K3 b - - 0 1", 10);
    TChessboard* interposed = PlayMove(check.Root(), "h7f8");
    ASSERT_NE(interposed, nullptr);
    EXPECT_TRUE(position_test::InterpositionPasses(*interposed));
    TSearchRoot freeKnight("R5k1/7n/4N3/8/8/8/8/4K3 b - - 0 1", 10);
    TChessboard* taken = PlayMove(freeKnight.Root(), "h7f8");
    ASSERT_NE(taken, nullptr);
    EXPECT_FALSE(position_test::InterpositionPasses(*taken));

    // Qxg7+ beside the king on h8: the knight on e6 guards g7 against the
    // king even though the rook on e8 pins it, so Qxg7 is mate and the queen
    // wins the knight.  Without the knight the king takes the queen back.
    TSearchRoot queen("4r2k/6n1/4N3/8/3Q4/8/8/4K3 w - - 0 1", 9);
    EXPECT_TRUE(CanQueenWinPieceOnSquare(queen.Root(), 6, 6));
    TChessboard* mate = PlayMove(queen.Root(), "d4g7");
    ASSERT_NE(mate, nullptr);
    EXPECT_FALSE(mate->CanBlackEscapeCheck());
    TSearchRoot alone("4r2k/6n1/8/8/3Q4/8/8/4K3 w - - 0 1", 9);
    EXPECT_FALSE(CanQueenWinPieceOnSquare(alone.Root(), 6, 6));
}

