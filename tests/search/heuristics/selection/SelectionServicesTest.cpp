// The services the selection before solving and the searches ask: each case
// shows the service deciding, where a neutral answer would decide nothing.

#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/movegen/BoardScratch.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSettings.h"
#include "search/heuristics/movetrial/BlockedBlackFigures.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/selection/BlackMobilityAnalysis.h"
#include "search/heuristics/selection/HeuristicSelectionConfinement.h"
#include "search/heuristics/selection/MobilityProbes.h"
#include "search/main/RootDriver.h"
#include "search/main/RootPreparation.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/movegen/WhitePawnCaptures.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

struct TRootFixture {
    TSearchRoot position;
    TSearchProblem problem;
    TChessboard& root = position.Root();

    TRootFixture(const std::string& fen, int plies) : position(fen, plies) { root.m_pProblem = &problem; }
    void SetMask(uint32_t mask)
    {
        root.m_specialHeuristics = mask;
        root.m_heurParams = ComputeHeurParams(root);
    }
};

} // namespace

// Short roots are tried forcing moves first: the two checks (one of them
// the mate) lead, the quiet mate threats follow; refused moves drop out.
TEST(SelectionServices, ShortRootsTryForcingMovesFirst)
{
    TRootFixture f("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
    uint8_t nProved = 0;
    const uint8_t generated = GenerateWhiteMovesBySquare(f.root, moves);
    const uint8_t count = NarrowRootMoves(f.root, moves, generated, proved, nProved);
    // The king's steps next to the black king are refused and dropped.
    ASSERT_EQ(count, generated - 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(static_cast<int8_t>(moves[i].m_score), -8);
        EXPECT_TRUE(moves[i].m_to == SquareOf("a8") || moves[i].m_to == SquareOf("h1"));
    }
    EXPECT_EQ(static_cast<int8_t>(moves[2].m_score), -4);
}

// A root whose table is being precalculated is narrowed by the preselection
// alone (its list, its order and its proved moves); a plain root of five
// plies is only scored and sorted.
TEST(SelectionServices, PrecalculationNarrowsTheRootByPreselection)
{
    const char* fen = "7k/8/6K1/8/8/8/8/R7 w - - 0 1";
    TMove plainMoves[MOVE_LIST_SIZE], moves[MOVE_LIST_SIZE], expected[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
    uint8_t nProved = 0;
    TRootFixture plain(fen, 5);
    const uint8_t generated = GenerateWhiteMovesBySquare(plain.root, plainMoves);
    const uint8_t plainCount = NarrowRootMoves(plain.root, plainMoves, generated, proved, nProved);

    TRootFixture precalc(fen, 5);
    precalc.problem.m_bPrecalcMode.store(1);
    precalc.problem.m_nExpectedPasses.store(77);
    GenerateWhiteMovesBySquare(precalc.root, moves);
    std::copy(moves, moves + generated, expected);
    nProved = 9;
    const uint8_t count = NarrowRootMoves(precalc.root, moves, generated, proved, nProved);

    TRootFixture direct(fen, 5);
    direct.problem.m_bPrecalcMode.store(1);
    uint8_t mates = 0, marked = 0;
    const uint8_t kept = PreselectWhiteMoves(direct.root, generated, expected, &mates, &marked, 0, nullptr);
    ASSERT_EQ(count, kept);
    EXPECT_EQ(nProved, mates);
    EXPECT_TRUE(std::equal(moves, moves + count, expected));
    EXPECT_FALSE(count == plainCount && std::equal(moves, moves + count, plainMoves));
    // The passes the progress shows are not counted for a table.
    CountRootPasses(precalc.root, false);
    EXPECT_EQ(precalc.problem.m_nExpectedPasses.load(), 77u);
}

// A white officer move that leaves Black nothing (here a mate) is free; with
// the rook far from a lone king's edge no move is.
TEST(SelectionServices, FreeWhiteFigureMoveAsksWhetherBlackHolds)
{
    TRootFixture mate("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 9);
    EXPECT_TRUE(HasFreeWhiteFigureMove(mate.root));
    TRootFixture none("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 9);
    EXPECT_FALSE(HasFreeWhiteFigureMove(none.root));
}

// The key-figure heuristic spares the piece found behind the black man on
// the key line, not whatever stands on the recorded key square: a rook with a
// mate is free unless it is that piece.
TEST(SelectionServices, FreeWhiteFigureMoveSparesOnlyTheKeyLinePiece)
{
    struct TCase {
        const char* fen;
        const char* key; // recorded key square (a rook's line)
        bool bFree;
    } const cases[] = {
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1", true}, // no black man masks the line: nothing spared
        {"7k/8/5K2/8/7n/8/8/7R w - - 0 1", "h1", false}, // the rook behind the knight is spared
        {"7k/8/5K2/8/7n/8/8/7R w - - 0 1", "h2", false}, // the line, not the key square, finds it
    };
    for (const TCase& c : cases) {
        TRootFixture f(c.fen, 9);
        f.SetMask(SH_KEYWHITEFIGURE);
        TKeyFigureRecord& record = SolveStateOf(f.root).m_keyFigure;
        record.m_sqKey = static_cast<uint8_t>(SquareOf(c.key));
        record.m_bRook = 1;
        EXPECT_EQ(HasFreeWhiteFigureMove(f.root), c.bFree) << c.fen << " key " << c.key;
        f.SetMask(0);
        EXPECT_TRUE(HasFreeWhiteFigureMove(f.root)) << c.fen << " without the heuristic";
    }
}

// The sea snake's squares leave the guarded figures; the switch goes with
// the last of them, not when the list was empty before.
TEST(SelectionServices, SeaSnakeSquaresLeaveTheGuardedFigures)
{
    struct TCase {
        std::vector<const char*> guarded;
        int left;
        bool bSwitchKept;
    } const cases[] = {
        {{"a7"}, 0, false},
        {{"a7", "h8"}, 1, true},
        {{}, 0, true},
    };
    for (const TCase& c : cases) {
        TRootFixture f("k6r/r7/8/8/8/8/8/K7 w - - 0 1", 9);
        TGuardedFigureList& list = SolveStateOf(f.root).m_guardedFigures;
        for (const char* sq : c.guarded) {
            list.m_currentSquares[list.m_nCount] = list.m_rootSquares[list.m_nCount] = static_cast<uint8_t>(SquareOf(sq));
            ++list.m_nCount;
        }
        f.SetMask(SH_DONTLETFIGUREUNBLOCK);
        TSeaSnakeRecord record;
        record.m_sqKeyFigure = static_cast<uint8_t>(SquareOf("a7"));
        record.m_sqKeyFigureTarget = static_cast<uint8_t>(SquareOf("b7"));
        RemoveSeaSnakeSquaresFromGuardedFigures(f.root, &record);
        EXPECT_EQ(list.m_nCount, c.left) << c.guarded.size();
        EXPECT_EQ((f.root.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) != 0, c.bSwitchKept) << c.guarded.size();
    }
}

// A rook beside its own knight with one safe direction is caught.
TEST(SelectionServices, RookWithOneSafeDirectionBesideAFigureIsCaught)
{
    TRootFixture f("4k1nr/8/7P/8/8/8/8/K7 b - - 0 1", 8);
    EXPECT_TRUE(IsBlackRookCaught(f.root, SquareOf("h8")));
    TRootFixture alone("4k2r/8/7P/8/8/8/8/K7 b - - 0 1", 8);
    EXPECT_FALSE(IsBlackRookCaught(alone.root, SquareOf("h8"))) << "no black figure beside the rook";
}

// The black king's own men in the block around it, the king itself left out.
TEST(SelectionServices, CrowdingAroundTheBlackKingLeavesTheKingOut)
{
    const struct {
        const char* fen;
        int count;
    } cases[] = {
        {"kn6/pp6/8/8/8/8/8/7K w - - 0 1", 3},   // the corner, three men beside it
        {"k7/8/8/8/8/8/8/7K w - - 0 1", 0},      // the lone king
        {"8/8/2pPp3/2bkN3/8/8/8/7K w - - 0 1", 3}, // white men do not count
    };
    for (const auto& c : cases) {
        TRootFixture f(c.fen, 9);
        EXPECT_EQ(CountBlackPiecesAroundBlackKing(f.root), c.count) << c.fen;
    }
}

// The officers that reach the black king's neighbours, pawns left out.
TEST(SelectionServices, KingZoneReachCountsOfficersNotPawns)
{
    TRootFixture f("7k/R7/4N1P1/8/8/8/8/BN2K3 w - - 0 1", 9);
    EXPECT_EQ(CountBlackKingFlightsByReach(f.root), 3);
    EXPECT_EQ(CountWhitePiecesGuardingKingZone(f.root), 4);
}

TEST(SelectionServices, BishopBehindPawnCoveredSquaresIsTrapped)
{
    struct TCase {
        const char* fen;
        bool bTrapped;
    };
    const TCase cases[] = {
        {"7b/8/7P/8/8/8/8/K5k1 b - - 0 1", true},   // g7 is covered by the h6 pawn
        {"7b/8/8/8/8/8/8/K5k1 b - - 0 1", false},   // the long diagonal is open
        {"7b/6N1/7P/8/8/8/8/K5k1 b - - 0 1", false}, // the bishop can take the knight
    };
    for (const TCase& c : cases) {
        TRootFixture f(c.fen, 8);
        EXPECT_EQ(IsBlackBishopTrappedByPawns(f.root, SquareOf("h8")), c.bTrapped) << c.fen;
    }
}

// Black short of waiting moves makes the trials test for repetition: under
// the sea snake a column of three black pawns still gives tempi, a column cut
// by a white pawn does not; a sweeping rook marks the position at once, but
// only with enough plies left.
TEST(SelectionServices, BlackShortOfWaitingMovesSwitchesTheRepetitionTest)
{
    struct TCase {
        const char* fen;
        uint32_t mask;
        int plies;
        uint8_t answer;
    };
    const TCase cases[] = {
        {"4k3/p7/p7/p7/8/8/8/4K2R w - - 0 1", SH_SEASNAKE, 13, 0},
        {"4k3/p7/P7/p7/8/8/8/4K2R w - - 0 1", SH_SEASNAKE, 13, 1},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", SH_SWEEPINGWHITEROOK, 13, 1},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", SH_SWEEPINGWHITEROOK, 11, 0},
    };
    for (const TCase& c : cases) {
        TRootFixture f(c.fen, c.plies);
        f.SetMask(c.mask);
        EXPECT_EQ(AnalyzeBlackMobility(f.root, 0, nullptr), c.answer) << c.fen;
        EXPECT_EQ(f.problem.m_bRepetitionTest.load(), c.answer) << c.fen;
    }
    // The solving state may forbid the pawn-tempo case.
    TRootFixture forbidden("4k3/p7/P7/p7/8/8/8/4K2R w - - 0 1", 13);
    forbidden.SetMask(SH_SEASNAKE);
    SolveStateOf(forbidden.root).m_bNoPawnTempoAnalysis = 1;
    EXPECT_EQ(AnalyzeBlackMobility(forbidden.root, 0, nullptr), 0);
    EXPECT_EQ(AnalyzeBlackMobility(forbidden.root, 1, nullptr), 0);
    EXPECT_EQ(forbidden.problem.m_bRepetitionTest.load(), 0);
    // With the switch already on nothing is weighed again.
    TRootFixture f("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 13);
    f.SetMask(SH_SWEEPINGWHITEROOK);
    f.problem.m_bRepetitionTest.store(1);
    EXPECT_EQ(AnalyzeBlackMobility(f.root, 0, nullptr), 0);
}

// One mobile black officer against a white king that can move and no
// mobile white pawn: the zugzwang probe looks for the black side of a sea
// snake and marks the position when every free white man has a duty there
// (here each is part of the mating net round the h1 king).  Where a free
// white man has none, the probe marks nothing.  Either way the node and the
// structure's other-figure list are as before.
TEST(SelectionServices, ZugzwangProbeMarksWhenEveryFreeWhiteManHasADuty)
{
    for (const auto& [fen, answer] : {std::pair{"8/1B6/8/5p2/8/8/5Qrq/1K1R2bk w - - 0 1", 1},
                                      std::pair{"8/8/1K2B1p1/7b/1N1k1B2/2p3N1/1p3P2/8 w - - 0 1", 0}}) {
        TRootFixture f(fen, 15);
        TSolveState& st = SolveStateOf(f.root);
        st.m_lstSeaSnakeOtherFigures.m_nCount = 1;
        st.m_lstSeaSnakeOtherFigures.m_squares[0] = 5;
        const TChessboard before = f.root;
        EXPECT_EQ(AnalyzeBlackMobility(f.root, 0, nullptr), answer) << fen;
        EXPECT_EQ(f.problem.m_bRepetitionTest.load(), answer) << fen;
        EXPECT_TRUE(std::equal(before.m_squares, before.m_squares + 64, f.root.m_squares)) << fen;
        EXPECT_EQ(f.root.m_specialHeuristics, before.m_specialHeuristics) << fen;
        EXPECT_EQ(st.m_lstSeaSnakeOtherFigures.m_nCount, 1) << fen;
    }
}

// A black king that is Black's only man with a legal move, one flight
// square left, a pawn that can only push, and a lone white knight: Black is
// short of waiting moves.  With a second flight square, or with the pawn
// able to take instead of push, it is not.
TEST(SelectionServices, LoneBlackKingShortOfMovesSwitchesTheRepetitionTest)
{
    struct TCase {
        const char* fen;
        uint8_t answer;
    };
    const TCase cases[] = {
        {"7k/5K2/p7/8/8/8/8/1N6 w - - 0 1", 1},
        {"7k/8/p4K2/8/8/8/8/1N6 w - - 0 1", 0}, // g8 and h7 are both free
        {"7k/5K2/8/8/8/8/8/1N6 w - - 0 1", 0},  // no pawn: the king's move is all Black has
    };
    for (const TCase& c : cases) {
        TRootFixture f(c.fen, 15);
        EXPECT_EQ(AnalyzeBlackMobility(f.root, 0, nullptr), c.answer) << c.fen;
        EXPECT_EQ(f.problem.m_bRepetitionTest.load(), c.answer) << c.fen;
    }
}

// A black king walled in on the edge by White's minor pieces, with no
// flight but White's men still reaching its neighbourhood: short of waiting
// moves while the solving state's first edge counter is below its second.
// A white rook (a heavy piece) or the counters the other way round: not.
TEST(SelectionServices, KingWalledInOnTheEdgeSwitchesTheRepetitionTest)
{
    struct TCase {
        const char* fen;
        uint16_t a, b;
        uint8_t answer;
    };
    const TCase cases[] = {
        {"7k/p4K2/5N2/8/8/8/8/8 w - - 0 1", 1, 2, 1},
        {"7k/p4K2/5N2/8/8/8/8/8 w - - 0 1", 2, 2, 0},
        {"7k/p4K2/5N2/8/8/8/8/R7 w - - 0 1", 1, 2, 0},
    };
    for (const TCase& c : cases) {
        TRootFixture f(c.fen, 15);
        TSolveState& st = SolveStateOf(f.root);
        st.m_wEdgeRuleCountA = c.a;
        st.m_wEdgeRuleCountB = c.b;
        EXPECT_EQ(AnalyzeBlackMobility(f.root, 0, nullptr), c.answer) << c.fen << " " << c.a;
        EXPECT_EQ(f.problem.m_bRepetitionTest.load(), c.answer) << c.fen << " " << c.a;
    }
}

// Seven guarded figures, seven of them minor pieces, against two heavy white
// pieces leave Black short of waiting moves; one guarded figure fewer does not.
TEST(SelectionServices, ManyGuardedMinorPiecesSwitchTheRepetitionTest)
{
    for (const auto& [guarded, answer] : {std::pair{7, 1}, std::pair{6, 0}}) {
        TRootFixture f("r3k3/8/8/8/8/8/8/R3K2R w - - 0 1", 15);
        TSolveState& st = SolveStateOf(f.root);
        st.m_guardedFigures.m_nCount = static_cast<uint8_t>(guarded);
        st.m_nGuardedMinorPieces = 7;
        EXPECT_EQ(AnalyzeBlackMobility(f.root, 0, nullptr), answer) << guarded;
        EXPECT_EQ(f.problem.m_bRepetitionTest.load(), answer) << guarded;
    }
}

// White's men count by their useful moves: c4-c5 loses the pawn to d6, so
// the king is White's only mobile man against the guarded knight, Black's
// only one, and Black is short of waiting moves.  With the pawn's push safe
// (no d6 pawn) the pawn counts and the guarded knight settles nothing.
TEST(SelectionServices, WhiteMenCountByUsefulMovesAgainstALoneGuardedFigure)
{
    for (const auto& [fen, answer] : {std::pair{"kn6/pp6/3p4/8/2P5/6p1/6P1/4K2B w - - 0 1", 1},
                                      std::pair{"kn6/pp6/8/8/2P5/6p1/6P1/4K2B w - - 0 1", 0}}) {
        TRootFixture f(fen, 15);
        f.SetMask(SH_DONTLETFIGUREUNBLOCK);
        TSolveState& st = SolveStateOf(f.root);
        st.m_guardedFigures.m_nCount = 1;
        st.m_guardedFigures.m_currentSquares[0] = st.m_guardedFigures.m_rootSquares[0] = static_cast<uint8_t>(SquareOf("b8"));
        f.root.m_dontLetFigureUnblockSquares[0] = static_cast<uint8_t>(SquareOf("b8"));
        EXPECT_EQ(AnalyzeBlackMobility(f.root, 0, nullptr), answer) << fen;
    }
}

// The key rook h1 pins the h2 knight against the edge king h4, the king
// being Black's only mobile man.  Besides the key figure, White's officers
// with a useful move decide: fewer than two, or fewer than two that cannot
// come to a g-file square beside the king, leave Black short of waiting moves.
TEST(SelectionServices, KeyFigureRuleCountsWhitesOtherMobileOfficers)
{
    struct TCase {
        const char* fen;
        uint8_t answer;
    } const cases[] = {
        {"8/p7/P7/8/7k/K7/2PP3n/7R w - - 0 1", 1}, // the king alone besides the rook
        {"8/p7/P7/8/7k/K7/2PP3n/5B1R w - - 0 1", 0}, // king and f1 bishop, neither reaching g3-g5
        {"8/p7/P7/8/7k/K7/2PPB2n/7R w - - 0 1", 1}, // the e2 bishop reaches g4: one cut off
    };
    for (const TCase& c : cases) {
        TRootFixture f(c.fen, 15);
        f.SetMask(SH_KEYWHITEFIGURE | SH_KEEPKINGONTHEEDGE);
        TKeyFigureRecord& key = SolveStateOf(f.root).m_keyFigure;
        key.m_sqKey = static_cast<uint8_t>(SquareOf("h1"));
        key.m_sqBlocker = static_cast<uint8_t>(SquareOf("h2"));
        key.m_bRook = 1;
        EXPECT_EQ(AnalyzeBlackMobility(f.root, 0, nullptr), c.answer) << c.fen;
    }
}

// A forced-mate run against a black king on the edge near White's king, with
// White's few officers, runs with verification.
TEST(SelectionServices, SelectionArmsTheForcedMateVerification)
{
    TRootFixture f("5k1B/2R2P1K/4p3/1p5n/4p3/1rn5/8/8 w - - 0 1", 13);
    TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
    uint8_t nProved = 0;
    PrepareRootMoves(f.root, GenerateWhiteMovesBySquare(f.root, moves), moves, proved, nProved);
    ASSERT_NE(f.root.m_specialHeuristics & SH_FINDFORCEDMATE, 0u);
    EXPECT_EQ(SolveStateOf(f.root).m_byVerifyHeuristics, 1);
}

// The root's blocked figures are the confined figures the deep counts and
// the lone-queen rules start from.
TEST(SelectionServices, RootBlockedFiguresAreTheRootConfinedCounts)
{
    TRootFixture f("rn6/pp6/8/8/8/8/5k2/K6Q w - - 0 1", 9);
    uint8_t squares[8];
    ASSERT_GE(FindBlockedBlackFigures(f.root, squares, false), 1);
    const TSolveState& st = SolveStateOf(f.root);
    EXPECT_EQ(st.m_rootConfinedGuardedCounts[1], 1);
    EXPECT_EQ(st.m_anRootLimits[1], 1);
    EXPECT_EQ(CountSpecialHeuristicPieceTestsR(f.root), 1);
}

// Two rooks holding the black king: the white men off the king's zone that
// can give check in one move (here the bishop and the knight) make the
// forced-mate run worth trying at once.
TEST(SelectionServices, CheckingMenDecideTheFirstForcedMateStage)
{
    TRootFixture f("8/6pN/k1p1Bp2/7r/5R2/8/1R4r1/5Kb1 w - - 0 1", 13);
    uint8_t flights;
    {
        board_scratch::TLiftedMan king(f.root, f.root.BlackKingSquare());
        flights = CountBlackKingFlightSquares(f.root);
    }
    // White and Black both have 16 in material.
    EXPECT_EQ(ChooseFFMSettingsFirstStage(f.root, 16, 16, flights), 1);
}

// The forced-mate choice counts a pawn as mobile by what stands in front of
// it alone: a pinned pawn and one blocked by a piece count, which the
// board's own count of pawns with a legal move leaves out.
TEST(SelectionServices, ForcedMateChoiceCountsPawnsByTheSquareInFront)
{
    TRootFixture f("k7/8/8/8/3b4/6N1/1P4P1/K7 w - - 0 1", 9);
    EXPECT_EQ(CountMobileWhitePawns(f.root), 2);
    EXPECT_EQ(CountWhitePawnsWithLegalMove(f.root), 0);
    TRootFixture blocked("k7/8/8/3p4/3P4/1p6/PP6/K7 w - - 0 1", 9);
    EXPECT_EQ(CountMobileWhitePawns(blocked.root), 1); // a2 only: b2 and d4 face pawns
}

// The rooks near the white king are the rooks attacking its neighbours: a
// rook pinned on a diagonal and a rook behind another on its file count.
TEST(SelectionServices, RooksNearTheWhiteKingCountPinnedAndDoubledRooks)
{
    const struct {
        const char* fen;
        int rooks;
    } cases[] = {
        {"8/8/8/8/8/2B5/1r6/k5K1 w - - 0 1", 1}, // b2 pinned by c3, attacks f2
        {"7r/7r/8/8/8/8/8/k5K1 w - - 0 1", 2},   // h8 behind h7
        {"8/8/8/8/8/8/8/k2r2K1 w - - 0 1", 1},   // d1 attacks f1
        {"8/8/8/r7/8/8/8/k5K1 w - - 0 1", 0},
    };
    for (const auto& c : cases) {
        TRootFixture f(c.fen, 9);
        EXPECT_EQ(CountBlackRooksNearWhiteKing(f.root), c.rooks) << c.fen;
    }
}
