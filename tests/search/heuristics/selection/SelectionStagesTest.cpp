#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/KingZone.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/figures/MobilityBalance.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/preselection/UncapturableChecks.h"
#include "search/heuristics/selection/BlackMobilityAnalysis.h"
#include "search/heuristics/selection/SelectionRecords.h"
#include "search/heuristics/selection/HeuristicSelectionLate.h"
#include "search/heuristics/selection/HeuristicSelectionConfinement.h"
#include "search/heuristics/selection/ForcedMateMaterialStage.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "search/runtime/HeuristicTexts.h"
#include "search/heuristics/selection/QueenReach.h"
#include "search/main/RootPreparationServices.h"
#include "search/heuristics/selection/SingleQueenMateSquares.h"
#include "search/heuristics/selection/SurroundedKingStrictness.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/makers/HeurParams.h"

namespace {

struct TStageFixture {
    TSearchRoot position;
    TSearchProblem problem;
    TChessboard& root = position.Root();
    TSolveState& st = SolveStateOf(root);

    explicit TStageFixture(const std::string& fen, int plies = 21) : position(fen, plies) { root.m_pProblem = &problem; }

    // The root facts as the selection computes them (no white queen judged lost).
    TSelectionFacts Facts() const
    {
        TSelectionFacts f;
        f.whiteQueens = root.m_nWhiteQueens;
        f.whitePieces = root.m_nWhiteQueens + root.m_nWhiteRooks + root.m_nWhiteBishops + root.m_nWhiteKnights;
        f.blackPiecesK = 1 + root.m_nBlackQueens + root.m_nBlackRooks + root.m_nBlackBishops + root.m_nBlackKnights;
        f.wmat = WhiteMaterial(root);
        f.bmat = BlackMaterial(root);
        f.flight = CountFlightsWithKingLifted(const_cast<TChessboard&>(root));
        f.kingDistance = SquareDistance(root.WhiteKingSquare(), root.BlackKingSquare());
        f.whiteHeavy = root.m_nWhiteQueens + root.m_nWhiteRooks;
        f.blackMen = f.blackPiecesK + root.m_nBlackPawns;
        f.men = f.blackPiecesK + 1 + f.whitePieces;
        return f;
    }
    uint32_t Stage()
    {
        root.m_specialHeuristics = 0;
        SelectForcedMateAndMaterialStage(root, Facts());
        return root.m_specialHeuristics;
    }
};

} // namespace

TEST(SelectionPredicates, BoxesRanksAndPackedSquares)
{
    // King on e5 (rank index 4): ranks 1 to 5 count; on e6: ranks 3 to 6.
    TStageFixture e5("8/8/3P4/4k3/2P1P3/3P4/2P5/K7 w - - 0 1");
    EXPECT_EQ(CountWhitePawnsInBlackKingBox(e5.root), 5);
    TStageFixture e6("8/8/4k3/3P4/4P3/2P5/2P5/K7 w - - 0 1");
    EXPECT_EQ(CountWhitePawnsInBlackKingBox(e6.root), 2);

    EXPECT_FALSE(HasSquareFarFromWhiteKing(e5.root, 255));
    // a1's king: c3 is two away, d1 three.
    EXPECT_FALSE(HasSquareFarFromWhiteKing(e5.root, 0xFFFF0012u));
    EXPECT_TRUE(HasSquareFarFromWhiteKing(e5.root, 0xFF030012u));
}

// One white officer makes a forced-mate candidate only with a white pawn
// close to the black king (two files either side, two ranks below to one
// above): the a- and g-pawns three files from d5 are not; c4 is.
TEST(SelectionPredicates, AForcedMateCandidateWithOneOfficerNeedsAPawnCloseToTheKing)
{
    for (const bool bClose : {false, true}) {
        TStageFixture f(bClose ? "8/8/8/3k4/2P5/8/8/R6K w - - 0 1" : "8/8/8/3k4/8/P5P1/8/R6K w - - 0 1");
        EXPECT_EQ(IsForcedMateCandidate(f.root, 0, 10, 1), bClose) << bClose;
    }
}

TEST(SelectionPredicates, BlackPawnPromotionInTimeCountsTheDoubleStep)
{
    // A pawn on the 7th rank is five moves from promotion: r + 1 = 6 moves
    // of Black need 12 plies.
    TStageFixture twelve("7k/4p3/8/8/8/8/8/K7 w - - 0 1", 12);
    EXPECT_TRUE(CanBlackPawnPromoteInTime(twelve.root));
    TStageFixture eleven("7k/4p3/8/8/8/8/8/K7 w - - 0 1", 11);
    EXPECT_FALSE(CanBlackPawnPromoteInTime(eleven.root));
    TStageFixture none("7k/8/8/8/8/8/8/K7 w - - 0 1", 30);
    EXPECT_FALSE(CanBlackPawnPromoteInTime(none.root));
}

TEST(SelectionPredicates, NextPlyProbeCountsPawnPushesOnlyWhenAsked)
{
    // After a White pass Black has the king and the h-pawn (push only).
    TStageFixture f("k7/8/8/8/8/8/7p/K7 w - - 0 1");
    EXPECT_EQ(ProbeNextPly(f.root, 0), 1);
    EXPECT_EQ(ProbeNextPly(f.root, 1), 2);
}

TEST(SelectionStages, QueenAgainstRookSetsTheExtEdgeParameters)
{
    TStageFixture lone("8/8/8/3k4/8/5r2/8/K2Q4 w - - 0 1");
    lone.st.m_wExtEdgeD = 7;
    lone.Stage();
    EXPECT_EQ(lone.st.m_nExtEdgeParamC, 1);
    EXPECT_EQ(lone.st.m_wExtEdgeD, 0);

    TStageFixture withBishop("8/8/8/3k4/3b4/5r2/8/K2Q4 w - - 0 1");
    withBishop.Stage();
    EXPECT_EQ(withBishop.st.m_nExtEdgeParamC, 2);

    TStageFixture twoRooks("8/8/8/3k4/3r4/5r2/8/K2Q4 w - - 0 1");
    twoRooks.Stage();
    EXPECT_EQ(twoRooks.st.m_nExtEdgeParamC, 0);
}

TEST(SelectionStages, NoForcedMateRunBelowElevenPlies)
{
    TStageFixture f("8/8/8/3k4/3b4/5r2/8/K2Q4 w - - 0 1", 10);
    f.st.m_byNextPlyProbe = 5;
    EXPECT_FALSE(f.Stage() & SH_FINDFORCEDMATE);
    EXPECT_EQ(f.st.m_bFFMInitialEdgePass, 0);
}

// What the analysis before solving chooses for the forced-mate run is what
// the first run, the heuristics texts and the ext-edge switch then read.
TEST(SelectionStages, TheForcedMateChoiceReachesTheFirstRun)
{
    struct TCase {
        const char* fen;
        int plies;
        uint8_t kind;            // the kind the stage chooses
        uint8_t withOthers;      // "FFM with other heuristics"
        uint8_t initialEdgePass; // the first pass with the ext edge
        uint8_t verify;          // the first run's VerifyHeuristics
    };
    const TCase cases[] = {
        // Two white pieces against a king boxed in by its own pawns: the
        // candidate test, kind 3 with the other heuristics.
        {"r2q3r/8/3ppp2/3pkp2/3ppp2/8/8/QR5K w - - 0 1", 21, 3, 1, 0, 1},
        // Black pawns about to promote: chosen settings, "partially".
        {"qrr3k1/8/8/8/7K/8/ppp5/3QR3 w - - 0 1", 21, 0, 255, 0, 255},
        // The same on a problem of 31 moves with the king on the edge: the
        // initial pass with the ext edge, run with the other heuristics.
        {"qrr3k1/8/8/8/7K/8/ppp5/3QR3 w - - 0 1", 61, 0, 255, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + std::to_string(c.plies));
        TStageFixture f(c.fen, c.plies);
        f.st.m_byNextPlyProbe = 5;
        ASSERT_TRUE(f.Stage() & SH_FINDFORCEDMATE);
        if (c.kind != 0)
            EXPECT_EQ(f.st.m_nFFMKind, c.kind);
        EXPECT_EQ(f.st.m_byVerifyHeuristics, c.withOthers);
        EXPECT_EQ(f.st.m_bFFMInitialEdgePass, c.initialEdgePass);
        EXPECT_EQ(f.st.GetVerifyHeuristics(), c.verify);
        EXPECT_EQ(static_cast<uint8_t>(ChooseFirstFFMVariant(f.root, TFFMLog::Off).m_verifyHeuristics), c.verify);
        const std::string text = GetSpecialHeuristicsText(SH_FINDFORCEDMATE, &f.root);
        EXPECT_EQ(text.find("-WithOtherHeuristics") != std::string::npos, c.withOthers == 1) << text;
        EXPECT_EQ(text.find("-Preliminary") != std::string::npos, c.initialEdgePass == 1) << text;
        // The first pass of a long problem takes the ext edge for the edge.
        const uint32_t mask = f.root.m_specialHeuristics | SH_KEEPKINGONTHEEDGE;
        f.root.m_specialHeuristics = mask;
        EXPECT_EQ(SwitchFindForcedMateToExtEdge(f.root), c.initialEdgePass == 1);
        EXPECT_EQ((f.root.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) == 0, c.initialEdgePass == 1);
    }
}

TEST(SelectionStages, PromotedBlackPawnsChooseQueenOrFigureSwitch)
{
    // Black's pawn reaches the first rank in time: two white pieces give the
    // queen switch, one white knight against a black rook the figure switch.
    TStageFixture two("7k/8/8/8/4p3/8/8/KNN5 w - - 0 1");
    EXPECT_TRUE(two.Stage() & SH_DONTLETPROMOTEDQUEENMOVE);
    TStageFixture one("6rk/8/8/8/4p3/8/8/KN6 w - - 0 1");
    const uint32_t mask = one.Stage();
    EXPECT_TRUE(mask & SH_DONTLETPROMOTEDFIGUREMOVE);
    EXPECT_FALSE(mask & SH_DONTLETPROMOTEDQUEENMOVE);
    // Too few plies: neither.
    TStageFixture late("7k/8/8/8/4p3/8/8/KNN5 w - - 0 1", 5);
    EXPECT_FALSE(late.Stage() & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE));
}

TEST(SelectionStages, LoneQueenIsSavedOnlyBelowTwentyTwoPoints)
{
    // Queen, bishop, knight and six pawns (wmat 21) against a king in the
    // open: with the queen lifted the king has more flights than White has
    // pieces.
    TStageFixture inside("8/8/8/3k4/8/8/PPPPPP2/KNBQ4 w - - 0 1");
    EXPECT_TRUE(inside.Stage() & SH_SAVEQUEENROOK);
    // A seventh pawn makes 22: outside the rule.
    TStageFixture outside("8/8/8/3k4/8/8/PPPPPPP1/KNBQ4 w - - 0 1");
    EXPECT_FALSE(outside.Stage() & SH_SAVEQUEENROOK);
}

TEST(SelectionPredicates, PawnPocketNeedsAFileOnEachSideAndBishopBlocksLeaveTheNodeAsFound)
{
    // King d5 in the pocket: white pawns d4, c5, e5, white king d3, black
    // pawns c6 and e6, no black pawn before it on the d-file.
    TStageFixture pocket("8/8/2p1p3/2PkP3/3P4/3K4/8/8 w - - 0 1");
    EXPECT_TRUE(IsBlackKingLockedByPattern(pocket.root));
    // The same pocket on the b-file would need the file left of the a-file:
    // it does not hold (and nothing beyond the board is read).
    TStageFixture edge("8/8/p1p5/PkP5/1P6/1K6/8/8 w - - 0 1");
    EXPECT_FALSE(IsBlackKingLockedByPattern(edge.root));

    // A white bishop beside the cornered king, covered by the white king,
    // with the edge behind the black king: locked unless Black reaches it.
    TStageFixture bishop("kB6/2K5/8/8/8/8/8/8 w - - 0 1");
    const TChessboard before = bishop.root;
    EXPECT_TRUE(IsBlackKingLockedByPattern(bishop.root));
    EXPECT_EQ(std::memcmp(&before, &bishop.root, sizeof before), 0);
    TStageFixture reached("kB3r2/2K5/8/8/8/8/8/8 w - - 0 1");
    EXPECT_FALSE(IsBlackKingLockedByPattern(reached.root));
    // Another piece checks, here two at once (Re1 and Ng6): the covered
    // bishop locks the king even though Black's knight reaches it.
    TStageFixture doubleCheck("8/3Bkp2/1nK3N1/8/8/8/8/4R3 b - - 0 1");
    EXPECT_TRUE(IsBlackKingLockedByPattern(doubleCheck.root));
}

TEST(SelectionPredicates, FixedMenAndTheWayBesideTheKing)
{
    // The d7 pawn stands behind d6, which has a white man to take on e5: free.
    TStageFixture f("8/3p4/3p4/4N3/8/8/8/K5k1 w - - 0 1");
    EXPECT_FALSE(IsBlackManFixed(f.root, 51));
    // The d7 pawn behind d6 whose way ends on a white pawn d5: d6 has nothing to take.
    TStageFixture g("8/3p4/3p4/3P4/8/8/8/K5k1 w - - 0 1");
    EXPECT_FALSE(IsBlackManFixed(g.root, 43)); // d5 is White's, the chain ends
    g.st.m_nBlockedFigures = 200; // a count past the list reads only the stored squares
    g.st.m_sqBlockedFigures[0] = 43;
    EXPECT_TRUE(IsBlackManFixed(g.root, 51));

    // A white rook three ranks below the black king on its file reaches the
    // square beside it past a blocker; a bishop there does not.
    TStageFixture rook("8/8/4k3/8/4n3/4R3/8/K7 w - - 0 1");
    EXPECT_TRUE(CanReachSquareBesideBlackKing(rook.root, 20));
    TStageFixture bishop("8/8/4k3/8/4n3/4B3/8/K7 w - - 0 1");
    EXPECT_FALSE(CanReachSquareBesideBlackKing(bishop.root, 20));
}

TEST(SelectionPredicates, DefenceCountersAnswerAfterAWhitePassAndKeepTheirCaps)
{
    // White in check from the a1 rook passes: the checker counts at once,
    // the king by a legal move.
    TStageFixture check("k7/8/8/8/8/8/8/r3K3 w - - 0 1");
    EXPECT_EQ(CountBlackRefutingFigures(check.root), 2);
    EXPECT_EQ(ProbeNextPly(check.root, 0), 2);
    // Four free black men against a lone king: the free-defence count stops at 3.
    TStageFixture free("rnbqk3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(CountBlackFreeDefences(free.root), 3);
    EXPECT_EQ(CountBlackRefutingFigures(free.root), 5);
    EXPECT_TRUE(HasBlackQuietFigureMove(free.root));
    EXPECT_TRUE(HasBlackEscapeFromMateInFour(free.root));
}

TEST(SelectionPredicates, QuietMateThreatsIgnoreChecks)
{
    // Ra2 threatens Ra8 mate while the h7 pawn and the white king hold the flights.
    TStageFixture threat("7k/5K1p/8/8/8/8/8/R7 w - - 0 1");
    EXPECT_TRUE(HasQuietMateThreat(threat.root));
    // Without the pawn the only mate is the check Rh1, which does not count.
    TStageFixture check("7k/5K2/8/8/8/8/8/R7 w - - 0 1");
    EXPECT_FALSE(HasQuietMateThreat(check.root));
}

TEST(SurroundedKingStrictness, ChecksTheKingCannotTakeAreCollected)
{
    // Rh7+ stands next to the king: uncovered it is taken, covered by the
    // white king it counts, like Ra8+.
    TStageFixture loose("7k/R7/8/8/8/8/8/K7 w - - 0 1");
    TMove checks[MAX_MOVES];
    ASSERT_EQ(CollectUncapturableChecks(loose.root, checks), 1);
    EXPECT_EQ(checks[0].m_to, 56);
    TStageFixture covered("7k/R7/6K1/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(CollectUncapturableChecks(covered.root, checks), 2);
}

TEST(SurroundedKingStrictness, ADiscoveredCheckIsDroppedOnlyWhenTheKingTakesTheMovedMan)
{
    // Every bishop move uncovers Re1 on the king (the pawns d7 and f7 keep
    // the bishop from checking itself).  Ra1 could take the rook that gives
    // check, yet that is no capture of the moved man: all twelve count, as
    // they do without Ra1, and the preselection's generator finds the same.
    TMove checks[MAX_MOVES];
    TMove generated[MOVE_LIST_SIZE];
    for (const char* fen : {"4k3/3p1p2/8/8/4B3/8/8/r3R2K w - - 0 1", "4k3/3p1p2/8/8/4B3/8/8/4R2K w - - 0 1"}) {
        TStageFixture discovered(fen);
        ASSERT_EQ(CollectUncapturableChecks(discovered.root, checks), 12) << fen;
        ASSERT_EQ(GenerateUncapturableChecks(discovered.root, generated), 12) << fen;
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(checks[i].m_from, 28) << fen;
            EXPECT_EQ(checks[i].m_to, generated[i].m_to) << fen;
        }
    }
    // Beside the king the moved bishop is taken on d8 and f8 unless White
    // covers the square: Nc6 covers d8.
    const struct {
        const char* fen;
        int count;
    } beside[] = {{"4k3/4B3/8/8/8/8/8/4R2K w - - 0 1", 7}, {"4k3/4B3/2N5/8/8/8/8/4R2K w - - 0 1", 8}};
    for (const auto& c : beside) {
        TStageFixture discovered(c.fen);
        const uint8_t n = CollectUncapturableChecks(discovered.root, checks);
        EXPECT_EQ(n, c.count) << c.fen;
        EXPECT_EQ(std::count_if(checks, checks + n, [](const TMove& m) { return m.m_to == 61; }), 0) << c.fen;
    }
}

TEST(SurroundedKingStrictness, AMateWithoutDefenceLeavesTheSwitchAsItWas)
{
    // One flight (a1); Rh1 mates, so Black has no defence at all: no reply
    // exists to stand next to the king, and the switch stays loose.
    TStageFixture mate("7R/8/8/8/8/1K6/3B4/1k6 w - - 0 1");
    TMove checks[MAX_MOVES];
    ASSERT_EQ(CollectUncapturableChecks(mate.root, checks), 1);
    EXPECT_EQ(checks[0].m_to, 7);
    EXPECT_EQ(TryMoveAndCountFlightSquares(mate.root, checks[0]), 0);
    mate.st.m_bStrictSurround = 0;
    DecideAssertBKSStrict(mate.root);
    EXPECT_EQ(mate.st.m_bStrictSurround, 0);
    // A strict flag set before is never cleared.
    mate.st.m_bStrictSurround = 1;
    DecideAssertBKSStrict(mate.root);
    EXPECT_EQ(mate.st.m_bStrictSurround, 1);
}

TEST(SurroundedKingStrictness, ASingleReplyCheckLeavesBlackOneKingStepOrInterposition)
{
    const TMove untouched = PackMove(1, 2);
    const struct {
        const char* fen;
        bool bFound;
        const char* why;
    } cases[] = {
        {"7k/R7/5K2/8/8/8/8/8 w - - 0 1", true, "after Ra8+ only Kh7 is left"},
        {"7k/R6N/5K2/8/8/8/8/8 w - - 0 1", false, "the one flight takes the knight on h7"},
        {"7k/R7/5K2/7b/8/8/8/8 w - - 0 1", false, "Kh7 and Be8 are two replies"},
        {"7k/R7/6K1/8/8/8/8/8 w - - 0 1", false, "Ra8+ and Rh7+ are two checks"},
        {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", false, "O-O+ and Rf1+ are two checks"},
        {"7k/8/5K2/8/8/8/8/8 w - - 0 1", false, "no check at all"},
    };
    for (const auto& c : cases) {
        TStageFixture fixture(c.fen);
        TMove check = untouched;
        EXPECT_EQ(FindSingleReplyCheck(fixture.root, check), c.bFound) << c.why;
        if (c.bFound) {
            EXPECT_EQ(check.m_from, 48);
            EXPECT_EQ(check.m_to, 56);
        } else {
            EXPECT_EQ(std::memcmp(&check, &untouched, sizeof check), 0) << c.why;
        }
    }
}

TEST(QueenReach, OneQueenMoveToASquareBesideTheBlackKing)
{
    TStageFixture none("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(TestQueenSquareForExtEdge(none.root, 255));
    // The queen on a1 already bears on g7, next to the king, along the long diagonal.
    TStageFixture diagonal("8/7k/8/8/8/8/8/Q1K5 w - - 0 1");
    EXPECT_TRUE(TestQueenSquareForExtEdge(diagonal.root, 0));
    // Walled in by her own men on b1, a2 and b2, she has no move at all.
    TStageFixture walled("8/7k/8/8/8/8/PP6/QN5K w - - 0 1");
    EXPECT_FALSE(TestQueenSquareForExtEdge(walled.root, 0));
    // In double check no queen move is legal; the node is left as found.
    TStageFixture doubleCheck("4r3/7k/8/8/8/5n2/8/Q3K3 w - - 0 1");
    ASSERT_EQ(doubleCheck.root.m_whiteKingChecker, 64);
    const TChessboard before = doubleCheck.root;
    EXPECT_FALSE(TestQueenSquareForExtEdge(doubleCheck.root, 0));
    EXPECT_EQ(std::memcmp(&before, &doubleCheck.root, sizeof before), 0);
    // In a single check only the queen's legal moves count: Qe5 blocks and
    // bears on g7.
    TStageFixture check("4r3/7k/8/8/8/8/8/Q3K3 w - - 0 1");
    EXPECT_TRUE(TestQueenSquareForExtEdge(check.root, 0));
}

TEST(SingleQueenMateSquares, CornerPatternAndPacking)
{
    // Black king a8, a7 held by the white king on b6, b8 open: the queen
    // mates from c8, which no black man reaches.
    TStageFixture corner("k7/8/1K6/8/8/8/7Q/8 w - - 0 1");
    EXPECT_TRUE(IsSingleQueenMateSquare(corner.root, 0, 7));
    // A black rook on c1 reaches c8: no mate square.
    TStageFixture guarded("k7/8/1K6/8/8/8/7Q/2r5 w - - 0 1");
    EXPECT_FALSE(IsSingleQueenMateSquare(guarded.root, 0, 7));
    // b8 is reached by the queen alone, pinned on d6 or not: it stays free.
    TStageFixture pinned("k7/p7/2KQ3r/8/8/8/8/8 w - - 0 1");
    EXPECT_TRUE(IsSingleQueenMateSquare(pinned.root, 0, 7));

    // The packed word holds at most four squares, corners last, the low
    // byte the last one and 255 above fewer than four.
    const uint32_t word = FindSingleQueenMateSquares(corner.root);
    ASSERT_NE(word, 255u);
    std::vector<uint8_t> packed;
    uint32_t w = word;
    for (int i = 0; i < 4 && (w & 0xFF) != 255; ++i, w >>= 8)
        packed.insert(packed.begin(), static_cast<uint8_t>(w & 0xFF));
    for (size_t i = 1; i < packed.size(); ++i)
        EXPECT_LE(CompareSingleQueenMateSquares(packed[i - 1], packed[i]), 0);
    for (uint8_t s : packed)
        EXPECT_TRUE(IsSingleQueenMateSquare(corner.root, SquareFile(s), SquareRank(s)));
    EXPECT_EQ(CompareSingleQueenMateSquares(0, 27), 1);
    EXPECT_LT(CompareSingleQueenMateSquares(27, 9), 0);
}

TEST(SingleQueenMateSquares, WithoutACleanCornerTheMovesStayAsTheyWere)
{
    // The black queen on d5 reaches a square of every corner's box.
    TStageFixture spoiled("7k/8/8/3q4/8/8/8/K5Q1 w - - 0 1");
    TMove moves[MAX_MOVES];
    const uint8_t n = spoiled.root.GenerateWhiteMovesFromSquare(6, moves);
    ASSERT_GT(n, 2);
    TMove before[MAX_MOVES];
    std::copy(moves, moves + n, before);
    spoiled.st.m_bSingleQueenMatePawnMode = 1;
    EXPECT_EQ(OrderWhiteMovesForSingleQueenMate(spoiled.root, n, moves, 63), 0);
    EXPECT_TRUE(std::equal(moves, moves + n, before, [](const TMove& a, const TMove& b) { return std::memcmp(&a, &b, sizeof a) == 0; }));
    // Driving the king without a target (255, read as file 7, rank 31):
    // towards h7 below the king, Qg7 first.
    spoiled.st.m_bSingleQueenMatePawnMode = 0;
    EXPECT_EQ(OrderWhiteMovesForSingleQueenMate(spoiled.root, n, moves, 255), 0);
    EXPECT_EQ(moves[0].m_to, 54); // g7
    std::copy(before, before + n, moves);

    // Without the black queen the h8 corner is clean and the moves get scores.
    TStageFixture clean("7k/8/8/8/8/8/8/K5Q1 w - - 0 1");
    const uint8_t m = clean.root.GenerateWhiteMovesFromSquare(6, moves);
    for (int i = 0; i < m; ++i)
        moves[i].m_score = 99;
    clean.st.m_bSingleQueenMatePawnMode = 1;
    OrderWhiteMovesForSingleQueenMate(clean.root, m, moves, 63);
    EXPECT_TRUE(std::none_of(moves, moves + m, [](const TMove& x) { return x.m_score == 99; }));
}

TEST(SurroundedKingStrictness, OnlyADoubleCheckThatKeepsTheKingBoxedCounts)
{
    // Ng6 checks with the knight and uncovers the a8 rook: the king on h8
    // behind its pawns has no flight and no way out.
    TStageFixture twice("R4N1k/6pp/8/8/8/8/8/K7 w - - 0 1");
    const TChessboard before = twice.root;
    EXPECT_TRUE(IsBlackKingBoxedByDoubleCheck(twice.root));
    EXPECT_EQ(std::memcmp(&before, &twice.root, sizeof before), 0);
    // From e8 the knight only uncovers the rook: a single check is never enough.
    TStageFixture once("R3N2k/6pp/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(IsBlackKingBoxedByDoubleCheck(once.root));
    // The same double check with the g7 pawn gone leaves the king g7 and,
    // from there, room enough.
    TStageFixture open("R4N1k/7p/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(IsBlackKingBoxedByDoubleCheck(open.root));
}

TEST(SurroundedKingStrictness, APawnShieldCountsOnlyWithACheckingCapture)
{
    struct TCase {
        const char* fen;
        bool bBoxed;
        const char* why;
    };
    for (const TCase& c : {
             // exd6 e.p. unmasks the e8 rook and, through d5, the c6 bishop:
             // a double check by a pawn that gives no check itself, which the
             // test leaves out.
             TCase{"4R3/8/2B2p2/3pP3/3pk2K/3p4/8/8 w - d6 0 1", false, "en passant unmasking two lines"},
             // exd6 e.p. checks from d6 and unmasks the e1 rook.
             TCase{"3rbr2/4kp2/1N6/1N1pP3/8/8/8/K3R3 w - d6 0 1", true, "en passant with check"},
             // gxf7 takes the bishop that pins the pawn along the pin line:
             // the capture is legal and checks beside the g1 rook's check.
             TCase{"5rkr/5b1p/6P1/7K/8/1B6/8/6R1 w - - 0 1", true, "the capture of the pinning bishop"},
         }) {
        TStageFixture p(c.fen);
        EXPECT_EQ(IsBlackKingBoxedByDoubleCheck(p.root), c.bBoxed) << c.fen << ": " << c.why;
    }
}

TEST(SelectionStages, PromotedQueenMayBeRelaxedWhenWhiteDominates)
{
    // White's force outweighs Black's: three heavy pieces against none, or a
    // mobility five times Black's with more than two officers (with the black
    // king on the edge four times is enough, given two heavy pieces).
    EXPECT_TRUE(IsWhiteDominant(TStageFixture("7k/8/8/8/8/8/8/QQRK4 w - - 0 1").root));
    EXPECT_TRUE(IsWhiteDominant(TStageFixture("k7/8/1K6/8/8/8/8/1QRBN3 w - - 0 1").root));
    // The late stage lets the relaxation drop SH_DONTLETPROMOTEDQUEENMOVE on
    // that verdict: two heavy pieces with two minor ones dominate by
    // mobility; two heavy pieces alone, or any black heavy piece, do not.
    struct TCase {
        const char* fen;
        bool bRelax;
    } const cases[] = {
        {"8/8/8/4k3/8/8/8/QRBNK3 w - - 0 1", true}, // no mate within three moves for the trials to find
        {"7k/8/8/8/8/8/8/QR1K4 w - - 0 1", false},
        {"6rk/8/8/8/8/8/8/QQRK4 w - - 0 1", false},
    };
    std::map<int, std::vector<TMove>> scores;
    scores[10].push_back(TMove {0, 0, 0, 0});
    for (const TCase& c : cases) {
        TStageFixture f(c.fen);
        EXPECT_EQ(IsWhiteDominant(f.root), c.bRelax) << c.fen;
        f.root.m_specialHeuristics = SH_DONTLETPROMOTEDQUEENMOVE;
        TSelectionRun run;
        uint16_t result = 0;
        SelectLateStage(f.root, f.Facts(), run, result, scores);
        EXPECT_EQ(f.st.m_bCanRelaxPromotedQueenMove != 0, c.bRelax) << c.fen;
    }
}

TEST(SelectionPredicates, TwoKnightTempoFromAPawnOrTheFallback)
{
    struct TCase {
        const char* fen;
        int plies;
        uint8_t nFlight;
        bool bTempo;
    };
    const TCase cases[] = {
        // White in check by the d8 rook, which the e7 pawn takes safely;
        // with the black king beside d8 the capture is no tempo.
        {"3r3k/4P3/8/8/8/8/8/NN1K4 w - - 0 1", 21, 2, true},
        {"3r4/2k1P3/8/8/8/8/8/NN1K4 w - - 0 1", 21, 2, false},
        // Not in check: e8 is covered by the rook, but taking it is safe.
        {"3r4/4P1k1/8/8/8/8/8/NN5K w - - 0 1", 21, 2, true},
        // Pawns below the sixth rank give no tempo: the fallback decides.
        {"7k/8/8/8/8/8/P7/NN1K4 w - - 0 1", 21, 0, true},
        {"7k/8/8/8/8/8/P7/NN1K4 w - - 0 1", 21, 1, false},
        // Black to move without a legal move: the fallback decides.
        {"7k/5N1P/6K1/8/8/8/8/N7 b - - 0 1", 20, 0, true},
    };
    for (const TCase& c : cases) {
        TStageFixture f(c.fen, c.plies);
        EXPECT_EQ(HasTwoKnightTempo(f.root, c.nFlight), c.bTempo) << c.fen;
    }
}

TEST(SingleQueenMateSquares, BlackKingStepsFarthestFromTheTargetFirst)
{
    // Black to move: the king on e5 steps away from the target a1 first.
    TStageFixture f("8/8/8/4k3/8/8/8/K6Q b - - 0 1", 20);
    f.st.m_bSingleQueenMatePawnMode = 0;
    TMove moves[MAX_MOVES];
    const uint8_t n = f.root.GenerateBlackMovesFromSquare(36, moves);
    TMove ordered[MAX_MOVES];
    std::copy(moves, moves + n, ordered);
    const int made = OrderBlackKingMovesForSingleQueenMate(f.root, n, ordered, 0);
    ASSERT_GT(made, 1);
    EXPECT_EQ(SquareDistance(ordered[0].m_to, 0), 5); // f6
    EXPECT_EQ(ordered[0].m_to, 45);
    // Without a target (255, read as file 7, rank 31) the byte scores of
    // the distances to that point decide: f6, then d4; refused moves last.
    std::copy(moves, moves + n, ordered);
    EXPECT_EQ(OrderBlackKingMovesForSingleQueenMate(f.root, n, ordered, 255), made);
    EXPECT_EQ(ordered[0].m_to, 45); // f6
    EXPECT_EQ(ordered[1].m_to, 27); // d4
    EXPECT_EQ(ordered[n - 1].m_score, 255);
    // Another black man moving ends the ordering.
    TStageFixture knight("8/8/8/4k3/8/8/1n6/K6Q b - - 0 1", 20);
    const uint8_t m = knight.root.GenerateBlackMovesFromSquare(9, moves);
    EXPECT_EQ(OrderBlackKingMovesForSingleQueenMate(knight.root, m, moves, 0), -1);
}

TEST(RootPreparationServices, MergedListsKeepOneEntryPerMoveWithItsAnswerCount)
{
    const TMove a = PackMove(12, 28), b = PackMove(6, 21), c = PackMove(1, 18);
    TAnswerCountMap answers;
    answers[3] = {a};
    answers[0] = {b};
    // An empty heuristic list gives the base moves scored by answer count.
    TMove list[MAX_MOVES];
    const TMove base[] = {a, b};
    ASSERT_EQ(MergeRootMoveLists(list, 0, base, 2, &answers), 2);
    EXPECT_TRUE(list[0].m_from == 12 && list[0].m_score == 3);
    EXPECT_TRUE(list[1].m_from == 6 && list[1].m_score == 0);
    // A listed base move takes its entry's place; the others are appended.
    TMove heuristic[MAX_MOVES] = {c, b};
    heuristic[1].m_score = 77;
    ASSERT_EQ(MergeRootMoveLists(heuristic, 2, base, 2, &answers), 3);
    EXPECT_EQ(heuristic[0].m_from, 1);
    EXPECT_TRUE(heuristic[1].m_from == 6 && heuristic[1].m_score == 0);
    EXPECT_TRUE(heuristic[2].m_from == 12 && heuristic[2].m_score == 3);
}

TEST(SelectionStages, LoneRookWithAPawnOnTheSeventhOnlyKeepsItsFigures)
{
    // Rook and pawn on b7 against rook and knight, the white king two squares
    // from the black king on the edge: of the four confinement switches only
    // SH_DONTLOSEANYFIGURES is left, with its pawn mode and safe mode on.
    TStageFixture f("4k3/1P6/4K3/8/8/7n/7r/R7 w - - 0 1");
    f.root.m_specialHeuristics = SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE;
    TSelectionRun run;
    SelectConfinementStage(f.root, f.Facts(), run);
    constexpr uint32_t kFour = SH_KING_CONFINEMENT | SH_DONTLOSEANYFIGURES;
    EXPECT_EQ(f.root.m_specialHeuristics & kFour, SH_DONTLOSEANYFIGURES);
    EXPECT_EQ(f.st.m_nDontLoseFiguresPawns, 2);
    EXPECT_TRUE(run.bPawnRescue);
    EXPECT_EQ(f.problem.m_bSafeMode, 1);

    // With the pawn on the sixth rank the rule does not apply.
    TStageFixture sixth("4k3/8/1P2K3/8/8/7n/7r/R7 w - - 0 1");
    TSelectionRun other;
    SelectConfinementStage(sixth.root, sixth.Facts(), other);
    EXPECT_FALSE(other.bPawnRescue);
    EXPECT_EQ(sixth.problem.m_bSafeMode, 0);
}

// Bishop and knight against a king walled in by its pawns: the white pawns
// near the king are those two files aside, from two ranks below it to one
// above (f2 and h3, not the c-pawns), too few to surround it, so the white
// pieces are kept instead.
TEST(SelectionStages, OnlyThePawnsCloseToTheKingSurroundIt)
{
    TStageFixture f("8/3N4/3K1p1p/3B1pbr/5k1p/2P2p1P/2P2P2/8 w - - 0 1");
    TSelectionRun run;
    SelectConfinementStage(f.root, f.Facts(), run);
    EXPECT_TRUE(f.root.m_specialHeuristics & SH_DONTLOSEANYFIGURES);
}

// Minor pieces and pawns against a bare king two steps from the white king:
// the king may not recede while at most three white pawns stand close to it
// (two files either side, two ranks below to one above).  The b- and h-pawns
// stand three files away and do not count; the blocked pawns cannot run.
TEST(SelectionStages, TheKingMayNotRecedeWithFewPawnsCloseToIt)
{
    TStageFixture f("8/8/4k3/1pp3pp/1PP1K1PP/8/8/3B4 w - - 0 1");
    EXPECT_TRUE(f.Stage() & SH_DONTRECEDEBLACKKING);
}

TEST(SelectionStages, LowScoredRootMovesSetTheFirstResultBit)
{
    // The limit is a fifth of the best score; only the moves scored from 0 up
    // to it count.  Little black material leaves the scores to decide.
    struct TCase {
        std::map<int, int> scores; // score -> number of moves
        bool bExpected;
    };
    const TCase cases[] = {
        {{{0, 1}, {40, 5}}, true},  // limit 8: the move under 0
        {{{12, 2}, {60, 1}}, true}, // limit 12 takes the key 12 itself
        {{{13, 1}, {60, 1}}, false},
        {{{-5, 1}, {3, 2}}, false}, // limit 0: neither key lies in 0..0
    };
    for (const TCase& t : cases) {
        TStageFixture f("6k1/8/6K1/8/8/8/8/R6r w - - 0 1");
        std::map<int, std::vector<TMove>> scores;
        for (const auto& [score, n] : t.scores)
            scores[score].assign(n, TMove {0, 0, 0, 0});
        TSelectionRun run;
        uint16_t result = 0;
        SelectLateStage(f.root, f.Facts(), run, result, scores);
        EXPECT_EQ((result & 0x1) != 0, t.bExpected) << t.scores.begin()->first << " " << t.scores.rbegin()->first;
    }
    // Black far ahead in material sets the bit without low scores.
    TStageFixture ahead("n5k1/8/6K1/8/8/2q5/8/R6r w - - 0 1");
    std::map<int, std::vector<TMove>> scores;
    scores[60].push_back(TMove {0, 0, 0, 0});
    TSelectionRun run;
    uint16_t result = 0;
    SelectLateStage(ahead.root, ahead.Facts(), run, result, scores);
    EXPECT_TRUE(result & 0x1);
}

TEST(SelectionStages, LateStageCorrectionsThatExcludeEachOther)
{
    std::map<int, std::vector<TMove>> scores;
    scores[10].push_back(TMove {0, 0, 0, 0});
    // A sea snake is never solved with the forced-mate run first.
    TStageFixture snake("6k1/8/6K1/8/8/8/8/R6r w - - 0 1");
    snake.root.m_specialHeuristics = SH_SEASNAKE | SH_FINDFORCEDMATE;
    TSelectionRun run;
    uint16_t result = 0;
    SelectLateStage(snake.root, snake.Facts(), run, result, scores);
    EXPECT_TRUE(snake.root.m_specialHeuristics & SH_SEASNAKE);
    EXPECT_FALSE(snake.root.m_specialHeuristics & SH_FINDFORCEDMATE);

    // Bishops of one colour against a rook pawn: the king is kept near its
    // corner, with the promoted-queen switch and none of the edge switches.
    TStageFixture corner("7k/7p/8/8/8/8/2B5/K2B4 w - - 0 1");
    corner.root.m_specialHeuristics =
        SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLETPROMOTEDFIGUREMOVE;
    TSelectionRun cornerRun;
    SelectLateStage(corner.root, corner.Facts(), cornerRun, result, scores);
    const uint32_t mask = corner.root.m_specialHeuristics;
    EXPECT_TRUE(mask & SH_KEEPKINGNEARCORNER);
    EXPECT_TRUE(mask & SH_DONTLETPROMOTEDQUEENMOVE);
    EXPECT_FALSE(mask & (SH_KING_CONFINEMENT | SH_DONTLETPROMOTEDFIGUREMOVE));
    EXPECT_EQ(corner.st.m_nKingNearCornerParam, 1);
}

TEST(SelectionPredicates, SquaresAndDefendersAroundTheBlackKing)
{
    struct TCase {
        const char* fen;
        int widePawns;       // white pawns in the wide box
        bool bInnerCorner;   // the inner corner square is free
        bool bSingleDefender; // no flight square, and a rook or queen is the only black man with a move
    };
    const TCase cases[] = {
        // Box b..h and ranks 2..6 around e5: b2 and h6 count, a2 and c7 do not.
        {"8/2P5/7P/4k3/8/8/PP6/K7 w - - 0 1", 2, false, false},
        // Box a..d and ranks 5..7 around a8, up to the seventh rank; b7 free.
        {"k7/2P5/4P3/3P4/8/8/8/K7 w - - 0 1", 2, true, false},
        // The bishop takes g8 from the king, but the pawns can move too.
        {"r6k/6pp/8/8/2B5/8/8/K7 w - - 0 1", 0, false, false},
        // With the h-pawn blocked and g7 held by the h6 pawn only the rook (or queen) moves.
        {"r6k/7p/7P/8/2B5/8/8/K7 w - - 0 1", 1, false, true},
        {"q6k/7p/7P/8/2B5/8/8/K7 w - - 0 1", 1, false, true},
        {"b6k/7p/7P/8/2B5/8/8/K7 w - - 0 1", 1, false, false}, // a bishop
        // g8 next to a corner: g7 free.
        {"r5k1/8/8/8/8/8/8/K7 w - - 0 1", 0, true, false},
        {"r5k1/R7/8/8/8/8/8/K7 w - - 0 1", 0, false, false}, // g7 attacked
        {"r5k1/6p1/8/8/8/8/8/K7 w - - 0 1", 0, false, false}, // g7 taken
        {"r3k3/8/8/8/8/8/8/K7 w - - 0 1", 0, false, false},   // e8: three from the corner
        // A knight can come next to the king too, or the only one is a bishop.
        {"r6k/4n1pp/8/8/2B5/8/8/K7 w - - 0 1", 0, false, false},
        {"7k/6pp/4bN2/8/8/8/8/K7 w - - 0 1", 0, false, false},
        // The king has a flight square.
        {"r6k/6pp/8/8/8/8/8/K7 w - - 0 1", 0, false, false},
    };
    for (const TCase& t : cases) {
        TStageFixture f(t.fen);
        EXPECT_EQ(CountWhitePawnsInWideBox(f.root), t.widePawns) << t.fen;
        EXPECT_EQ(IsBlackKingCornerPocketFree(f.root), t.bInnerCorner) << t.fen;
        EXPECT_EQ(IsLoneMobileBlackMajorPieceWithKingBoxed(f.root), t.bSingleDefender) << t.fen;
    }
}

// White with one man besides the king switches on the trials' repetition
// test; safe mode is left as it was.
TEST(BlackMobilityAnalysis, RepetitionTestForASingleWhiteMan)
{
    TStageFixture rook("8/8/8/8/8/8/8/R3K2k w - - 0 1");
    EXPECT_EQ(MarkSingleWhiteManProblem(rook.root), 1);
    EXPECT_EQ(rook.problem.m_bRepetitionTest.load(), 1);
    EXPECT_EQ(rook.problem.m_bSafeMode, 0);

    TStageFixture guarded("8/8/8/8/8/8/8/R3K2k w - - 0 1");
    guarded.root.m_specialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    EXPECT_EQ(MarkSingleWhiteManProblem(guarded.root), 0);
    TStageFixture two("8/8/8/8/8/8/P7/R3K2k w - - 0 1");
    EXPECT_EQ(MarkSingleWhiteManProblem(two.root), 0);
    EXPECT_EQ(guarded.problem.m_bRepetitionTest.load() + two.problem.m_bRepetitionTest.load(), 0);
    // A pawn is a man too.
    TStageFixture pawn("8/8/8/8/8/8/P7/4K2k w - - 0 1");
    EXPECT_EQ(MarkSingleWhiteManProblem(pawn.root), 1);
    EXPECT_EQ(pawn.problem.m_bRepetitionTest.load(), 1);
}

TEST(SelectionPredicates, BlackBishopWalledInByHeldPawns)
{
    struct TCase {
        const char* fen;
        bool bSeparated;
        int pawns, region;
    };
    const TCase cases[] = {
        {"2b4k/1p1p4/1P1P4/8/8/8/8/K7 w - - 0 1", true, 2, 1},  // b7 and d7 held by b6 and d6
        // An empty square of the region may have no man beside, above or below it:
        // b2 under the b3 pawn opens the two lowest ranks.
        {"K6k/8/8/8/1p1p1p1p/bP1P1P1P/8/8 w - - 0 1", false, 0, 0},
        {"2b4k/1p1p4/1P6/8/8/8/8/K7 w - - 0 1", false, 0, 0},   // d7 can still move
        {"2b4k/1p1p4/1PNP4/8/8/8/8/K7 w - - 0 1", false, 0, 0}, // b7 and d7 can take c6
        {"2b5/1p6/1P2k3/8/8/8/8/K7 w - - 0 1", false, 0, 0},    // the king shares the region
        {"2b4k/8/8/8/8/8/8/K7 w - - 0 1", false, 0, 0},         // the open board
        // Five held pawns wall in the bishop's ten squares.
        {"2b5/7p/6pP/1p1p1pP1/1P1P1P2/8/8/k6K w - - 0 1", true, 5, 10},
    };
    for (const TCase& t : cases) {
        TStageFixture f(t.fen);
        int bishop = 0;
        while (f.root.m_squares[bishop] != BLACK_BISHOP)
            ++bishop;
        TSquareList pawns;
        TSquareList64 region;
        const TChessboard before = f.root;
        EXPECT_EQ(IsBlackBishopSeparated(f.root, bishop, pawns, region), t.bSeparated) << t.fen;
        EXPECT_EQ(pawns.m_nCount, t.pawns) << t.fen;
        EXPECT_EQ(region.m_nCount, t.region) << t.fen;
        EXPECT_EQ(std::memcmp(before.m_squares, f.root.m_squares, 64), 0);
    }
}

TEST(SelectionStages, TheSurroundedKingReplacesOnlyTheEdgeSwitch)
{
    // A rook and three minor pieces are neither light nor strong material
    // against a king off the edge with two flight squares: the assertion
    // comes in, the edge switch goes, the extended edge stays.
    TStageFixture f("8/7B/R7/3k4/8/1N2K3/8/7N w - - 0 1");
    ASSERT_EQ(f.Facts().flight, 2);
    f.root.m_specialHeuristics = SH_KEEPKINGWITHINEXTEDGE;
    TSelectionRun run;
    SelectConfinementStage(f.root, f.Facts(), run);
    const uint32_t mask = f.root.m_specialHeuristics;
    EXPECT_TRUE(mask & SH_ASSERTBLACKKINGSURROUNDED);
    EXPECT_TRUE(mask & SH_KEEPKINGWITHINEXTEDGE);
    EXPECT_FALSE(mask & SH_KEEPKINGONTHEEDGE);
}

TEST(SelectionPredicates, BlackMenThatCanTakeAWhitePawn)
{
    struct TCase {
        const char* fen;
        const char* square; // holds a white pawn
        bool bTaken;
    };
    const TCase cases[] = {
        {"8/8/8/8/3k4/4P3/8/K7 w - - 0 1", "e3", true},     // the king next to it
        {"7k/8/8/8/3p4/4P3/8/K7 w - - 0 1", "e3", true},    // a pawn
        {"7k/8/8/8/6n1/4P3/8/K7 w - - 0 1", "e3", true},    // a knight
        {"k7/8/8/r1P5/8/8/8/K7 w - - 0 1", "c5", true},     // a free rook
        {"k7/8/8/r1P5/8/8/8/R6K w - - 0 1", "c5", false},   // the rook pinned on the a-file
        {"7k/8/8/8/8/4P3/8/K7 w - - 0 1", "e3", false},
    };
    for (const TCase& t : cases) {
        TStageFixture f(t.fen);
        const int square = (t.square[0] - 'a') + 8 * (t.square[1] - '1');
        ASSERT_EQ(f.root.m_squares[square], WHITE_PAWN) << t.fen;
        EXPECT_EQ(CountBlackTakersOfWhiteMan(f.root, square) != 0, t.bTaken) << t.fen;
    }
}

TEST(SelectionPredicates, GuardingEveryBlackFigureSwitchesTheHeuristicOnAndStopsAtEight)
{
    // Nine black officers, no pawn: the first eight from a1 upward are listed
    // and h8's rook is refused; a second call adds nothing.
    TStageFixture f("rnbqkbnr/nn6/8/8/8/8/8/4K3 w - - 0 1");
    f.root.m_specialHeuristics = 0;
    EXPECT_EQ(GuardAllBlackFigures(f.root), 8);
    EXPECT_TRUE(f.root.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    ASSERT_EQ(f.st.m_guardedFigures.m_nCount, 8);
    EXPECT_EQ(f.st.m_guardedFigures.m_currentSquares[0], 48);
    EXPECT_EQ(f.st.m_guardedFigures.m_currentSquares[7], 62);
    EXPECT_EQ(GuardAllBlackFigures(f.root), 0);
    EXPECT_EQ(GuardAllBlackPawns(f.root), 0);
}

// The root preparation's reach counts cover the 5 x 5 box around the black
// king, not only its neighbours: the rook on a6 bears on f6, g6 and h6 two
// ranks below the king in the corner; the kings do not count.
TEST(RootPreparationServices, ReachCountsCoverTheKingsFiveByFiveBox)
{
    TSearchRoot position("1r5k/R7/R7/8/8/8/8/K7 w - - 0 1", 21);
    TChessboard& root = position.Root();
    EXPECT_EQ(CountWhiteReachAroundBlackKing(root), 6) << "each rook reaches three squares of its rank";
    EXPECT_EQ(CountBlackReachAroundBlackKing(root), 2) << "the black rook reaches f8 and g8";
}

TEST(SelectionStages, PawnsHeldByABishopGuardEveryBlackMan)
{
    // Three black pawns that cannot step past the a3 bishop: the late stage
    // saves White's pieces and guards the black men where they stand.
    std::map<int, std::vector<TMove>> scores;
    scores[10].push_back(TMove {0, 0, 0, 0});
    TStageFixture held("7k/3p4/2p3K1/1p6/8/B7/8/4R3 w - - 0 1", 17);
    TSelectionRun run;
    uint16_t result = 0;
    SelectLateStage(held.root, held.Facts(), run, result, scores);
    EXPECT_EQ(held.st.m_bManyFixedBlackPawns, 1);
    EXPECT_TRUE(held.root.m_specialHeuristics & SH_SAVEQUEENROOK);
    // A pawn that can take on c4 is not held: nothing changes.
    TStageFixture loose("7k/3p4/2p3K1/1p6/2N5/B7/8/4R3 w - - 0 1", 17);
    TSelectionRun looseRun;
    SelectLateStage(loose.root, loose.Facts(), looseRun, result, scores);
    EXPECT_EQ(loose.st.m_bManyFixedBlackPawns, 0);
}

TEST(SelectionStages, PawnWallWithTheKingOnTheFourthRankKeepsTheAssertion)
{
    // The queen against a pawn wall: the extended edge joins the surrounded
    // king when the black king stands on the fourth rank, and replaces it
    // higher up.  The trial of the extended edge is answered in advance.
    const struct {
        const char* fen;
        bool bAssertKept;
    } cases[] = {
        {"4Q3/8/8/p1p5/1k6/1p5p/1P4p1/6K1 w - - 0 1", true},
        {"4Q3/8/p1p5/1k6/1p6/1P5p/6p1/6K1 w - - 0 1", false},
    };
    std::map<int, std::vector<TMove>> scores;
    scores[10].push_back(TMove {0, 0, 0, 0});
    for (const auto& c : cases) {
        TStageFixture f(c.fen);
        f.root.m_specialHeuristics = SH_KEEPKINGWITHINEXTEDGE;
        const uint32_t params = ComputeHeurParams(f.root);
        f.root.m_specialHeuristics = SH_ASSERTBLACKKINGSURROUNDED;
        TSelectionRun run;
        run.trials[{SH_KEEPKINGWITHINEXTEDGE, params}] = 0xFF; // accepted at any depth
        uint16_t result = 0;
        SelectLateStage(f.root, f.Facts(), run, result, scores);
        EXPECT_TRUE(f.root.m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE) << c.fen;
        EXPECT_EQ((f.root.m_specialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) != 0, c.bAssertKept) << c.fen;
    }
}
