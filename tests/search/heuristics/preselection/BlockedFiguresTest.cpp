#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "board/node/SolvingControl.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/ContactAttacks.h"
#include "board/predicates/scans/BlockedFigurePredicates.h"
#include "board/predicates/combined/ExtraGuardedFigures.h"
#include "search/heuristics/movetrial/BlockedBlackFigures.h"
#include "search/heuristics/preselection/QuickSolveProbe.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

TMove Mv(const char* from, const char* to)
{
    return TMove {static_cast<uint8_t>(Sq(from)), static_cast<uint8_t>(Sq(to)), 0, 0};
}

// Makes the move on the node's child slot; the child.
TChessboard& Play(TChessboard& node, const char* from, const char* to)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove move = Mv(from, to);
    const bool bMade = (node.m_shPliesLeft & 1) ? child.MakeWhiteMove(move) : child.MakeBlackMove(move, false) != BLACK_MOVE_REFUSED;
    EXPECT_TRUE(bMade) << from << to;
    return child;
}

} // namespace

TEST(BlockedFigures, NoFigureGivesAnEmptyList)
{
    TSearchRoot position("4k3/pppp4/8/8/8/8/8/4K2R w - - 0 1", 9);
    uint8_t squares[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(FindBlockedBlackFigures(position.Root(), squares, false), 0);
    for (uint8_t s : squares)
        EXPECT_EQ(s, 0);
}

TEST(BlockedFigures, HemmedInRookAndRootStatistics)
{
    TSearchRoot position("rk6/p7/8/8/8/8/8/7K w - - 0 1", 9);
    TChessboard& root = position.Root();
    TSolveState& st = SolveStateOf(root);
    uint8_t squares[8];
    ASSERT_EQ(FindBlockedBlackFigures(root, squares, false), 1);
    EXPECT_EQ(squares[0], Sq("a8"));
    EXPECT_EQ(st.m_nBlockedBlackRooks, 1);
    EXPECT_EQ(st.m_nBlockedFigures, 1);
    EXPECT_EQ(st.m_nFreeBlackFigures, 0);
    EXPECT_EQ(st.m_bBlockedFiguresAtRoot, 1);
    // A second call counts the same figures again, not on top of the first.
    FindBlockedBlackFigures(root, squares, false);
    EXPECT_EQ(st.m_nBlockedFigures, 1);

    // A call below the root records what it finds blocked there, but leaves
    // the root's counts and the root mark alone.
    st.m_nBlockedFigures = 0;
    st.m_sqBlockedFigures[0] = 0;
    st.m_bBlockedFiguresAtRoot = 0;
    st.m_nFreeBlackFigures = 9;
    st.m_nBlockedBlackRooks = 7;
    TChessboard& child = Play(root, "h1", "h2");
    EXPECT_EQ(FindBlockedBlackFigures(child, squares, false), 1);
    EXPECT_EQ(st.m_nBlockedFigures, 1);
    EXPECT_EQ(st.m_sqBlockedFigures[0], Sq("a8"));
    EXPECT_EQ(st.m_bBlockedFiguresAtRoot, 0);
    EXPECT_EQ(st.m_nFreeBlackFigures, 9);
    EXPECT_EQ(st.m_nBlockedBlackRooks, 7);
}

// Two blocked bishops guard each other while a free rook has replies: both
// are listed as protected, so the third pass meets them again.  Every
// meeting is recorded: four entries for the two bishops, and the free count
// (Black's three figures less the four) wraps below zero.
TEST(BlockedFigures, AThirdPassRecordsTheFiguresAgain)
{
    TSearchRoot position("b1k5/1b6/p1p5/4r3/8/8/8/7K w - - 0 1", 9);
    TSolveState& st = SolveStateOf(position.Root());
    uint8_t squares[8];
    EXPECT_EQ(FindBlockedBlackFigures(position.Root(), squares, false), 2);
    ASSERT_EQ(st.m_bGuardedFiguresRelaxable, 1); // the third pass ran
    EXPECT_EQ(st.m_nBlockedFigures, 4);
    const uint8_t met[4] = {static_cast<uint8_t>(Sq("b7")), static_cast<uint8_t>(Sq("a8")),
                            static_cast<uint8_t>(Sq("b7")), static_cast<uint8_t>(Sq("a8"))};
    EXPECT_EQ(std::memcmp(st.m_sqBlockedFigures, met, 4), 0);
    EXPECT_EQ(st.m_nFreeBlackFigures, 255);
    EXPECT_EQ(st.m_nUnrecordedBlackFigures, -1);
    EXPECT_EQ(st.m_nBlockedBlackBishops, 2);
}

TEST(BlockedFigures, TheRootRecordsTheFiguresLeftOutOfTheList)
{
    // The hemmed-in rook is listed; the free knight and bishop are not.
    TSearchRoot position("rk6/p7/8/8/8/3n4/8/2b4K w - - 0 1", 9);
    TSolveState& st = SolveStateOf(position.Root());
    uint8_t squares[8];
    ASSERT_EQ(FindBlockedBlackFigures(position.Root(), squares, false), 1);
    EXPECT_EQ(st.m_nUnrecordedBlackFigures, 2);
    EXPECT_EQ(st.m_nFreeBlackFigures, 2);
}

TEST(BlockedFigures, AfterBlackMoveRestoresTheGuardedFiguresOnly)
{
    TSearchRoot position("rk6/p7/8/8/8/8/8/7K b - - 0 1", 8);
    TChessboard& root = position.Root();
    TSolveState& st = SolveStateOf(root);
    st.m_nBlockedFigures = 5;
    st.m_sqBlockedFigures[0] = 33;
    st.m_guardedFigures.m_nCount = 2;
    st.m_guardedFigures.m_currentSquares[1] = 44;
    st.m_shGuardedListPly = 13;
    const TGuardedFigureList before = st.m_guardedFigures;
    // Kc8 frees the rook: nothing blocked after it.  The guarded-figure
    // list comes back as it was; the record of blocked figures is the
    // analysis' own.
    EXPECT_EQ(FindBlockedBlackFiguresAfterBlackMove(root, Mv("b8", "c8")), 0);
    EXPECT_EQ(std::memcmp(&before, &st.m_guardedFigures, sizeof before), 0);
    EXPECT_EQ(st.m_shGuardedListPly, 13);
    EXPECT_EQ(st.m_nBlockedFigures, 0);
    // A move the maker refuses gives 0 without the analysis.
    EXPECT_EQ(FindBlockedBlackFiguresAfterBlackMove(root, Mv("a8", "a1")), 0);
}

// The move trial weighs two king moves by what each leaves blocked: Ka7
// shuts the rook in beside the knight, Kc7 opens a7 for it.
TEST(BlockedFigures, AfterBlackMoveTellsTwoKingMovesApart)
{
    TSearchRoot position("rn6/1k6/8/8/8/8/8/7K b - - 0 1", 8);
    TChessboard& root = position.Root();
    EXPECT_GE(FindBlockedBlackFiguresAfterBlackMove(root, Mv("b7", "a7")), 1);
    EXPECT_EQ(FindBlockedBlackFiguresAfterBlackMove(root, Mv("b7", "c7")), 0);
}

TEST(BlockedFigures, KeepOnlyGuardedFigure)
{
    TSearchRoot position("rk6/p7/8/8/8/8/8/7K w - - 0 1", 9);
    TChessboard& root = position.Root();
    TGuardedFigureList& list = SolveStateOf(root).m_guardedFigures;
    list.m_nCount = 2;
    list.m_currentSquares[0] = root.m_dontLetFigureUnblockSquares[0] = 56;
    list.m_currentSquares[1] = root.m_dontLetFigureUnblockSquares[1] = 48;
    KeepOnlyGuardedFigure(root, 48);
    EXPECT_EQ(list.m_nCount, 1);
    EXPECT_EQ(list.m_currentSquares[0], 48);
    KeepOnlyGuardedFigure(root, 7);
    EXPECT_EQ(list.m_nCount, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list.m_currentSquares[i], 255);
        EXPECT_EQ(list.m_rootSquares[i], 255);
        EXPECT_EQ(root.m_dontLetFigureUnblockSquares[i], 255);
    }
}

TEST(BlockedFigurePredicates, RookNearlyBoxedKeyPinAndImmobileWhitePieces)
{
    TSearchRoot boxed("7k/8/8/8/8/p7/8/rn5K w - - 0 1", 9);
    EXPECT_TRUE(IsBlackRookNearlyBoxed(boxed.Root(), 0, 0));
    TSearchRoot open("7k/8/8/8/8/p7/8/r6K w - - 0 1", 9);
    EXPECT_FALSE(IsBlackRookNearlyBoxed(open.Root(), 0, 0));
    // Without SH_KEYWHITEFIGURE nothing is pinned by the key figure.
    EXPECT_FALSE(IsPinnedByKeyWhiteFigure(open.Root(), 0, 0));

    TSearchRoot pawns("7k/pp6/8/8/8/8/PP6/K7 w - - 0 1", 9);
    EXPECT_EQ(CountImmobileWhitePieces(pawns.Root()), 0);
    TSearchRoot bishop("K7/8/8/8/8/8/1P6/B6k w - - 0 1", 9);
    const TChessboard before = bishop.Root();
    EXPECT_EQ(CountImmobileWhitePieces(bishop.Root()), 1);
    EXPECT_EQ(std::memcmp(&before, &bishop.Root(), sizeof before), 0);
}

TEST(BlockedFigures, TargetsOfAPinnedFigure)
{
    // The bishop on c6 is pinned by the white bishop a4 against e8: only the
    // pin line is left (b5, a4, d7).
    TSearchRoot position("4k3/8/2b5/8/B7/8/8/K7 w - - 0 1", 9);
    TSquareList64 targets;
    ListBlackFigureTargets(position.Root(), targets, Sq("c6"));
    EXPECT_EQ(targets.m_nCount, 3);
    EXPECT_TRUE(targets.Holds(Sq("a4")));
    EXPECT_TRUE(targets.Holds(Sq("d7")));
    EXPECT_FALSE(targets.Holds(Sq("d5")));

    TSearchRoot one("4k3/8/2b5/8/B7/8/8/K7 w - - 0 1", 1);
    TMove move {};
    EXPECT_EQ(FindWhiteMoveForcingKingReply(one.Root(), move), 0);
}

TEST(BlockedFigures, QuickProbeMateInOneAndRestoredNode)
{
    TSearchRoot mate("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 9);
    const TChessboard before = mate.Root();
    EXPECT_EQ(TryQuickSolveWithPreselection(mate.Root(), 5, true), 1);
    EXPECT_EQ(std::memcmp(&before, &mate.Root(), sizeof before), 0);
    // A forced line found without the dynamic guard rule: the outermost
    // answer is that flag, 0; the node and flag are as they were.
    TSearchRoot two("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 9);
    TSolveState& st = SolveStateOf(two.Root());
    const TChessboard twoBefore = two.Root();
    EXPECT_EQ(TryQuickSolveWithPreselection(two.Root(), 2, true), 0);
    EXPECT_EQ(std::memcmp(&twoBefore, &two.Root(), sizeof twoBefore), 0);
    EXPECT_EQ(st.m_bDlfuAppliedDynamically, 0);
}

// Below the outermost call a White node answers 1 at once when it mates in
// up to four moves (seven plies), before the preselection is asked: with no
// White move left to try (depth 0) only that quick mate can answer.
TEST(BlockedFigures, QuickProbeInnerNodesLookForMatesUpToSevenPlies)
{
    struct TCase {
        const char* fen;
        int plies;
        uint8_t expected;
    } const cases[] = {
        {"1r5k/4NP1b/7K/8/6R1/8/8/8 w - - 0 1", 9, 1}, // mate in three
        {"1r4rk/4Nq2/7K/8/8/6R1/b5Q1/6R1 w - - 0 1", 9, 1}, // mate in four
        {"1r4rk/4Nq2/7K/8/8/6R1/b5Q1/6R1 w - - 0 1", 5, 0}, // the same, with too few plies left
    };
    for (const TCase& c : cases) {
        // Inner calls spend the node budget of the outermost call before them.
        TSearchRoot top("7k/8/8/8/8/8/8/K7 w - - 0 1", 9);
        ASSERT_EQ(TryQuickSolveWithPreselection(top.Root(), 0, true), 0);
        TSearchRoot position(c.fen, c.plies);
        EXPECT_EQ(TryQuickSolveWithPreselection(position.Root(), 0, false), c.expected) << c.fen << " " << c.plies;
    }
}

// The probe polls the user's command like every search loop: a stop posted
// before it ends it without a result, and a pause holds it until the stop
// that follows.  Without a command the same position is a mate in one.
TEST(BlockedFigures, QuickProbeEndsAtAStop)
{
    TSearchProblem problem;
    TSearchRoot mate("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 9);
    mate.Root().m_pProblem = &problem;
    ASSERT_EQ(TryQuickSolveWithPreselection(mate.Root(), 5, true), 1);

    problem.m_shSelector.store(ALL_WORKERS);
    problem.m_nCommand.store(CMD_STOP);
    const TChessboard before = mate.Root();
    EXPECT_EQ(TryQuickSolveWithPreselection(mate.Root(), 5, true), 0);
    EXPECT_EQ(std::memcmp(&before, &mate.Root(), sizeof before), 0);

    problem.m_nCommand.store(CMD_PAUSE);
    std::atomic<bool> bDone{false};
    uint8_t result = 9;
    std::thread probe([&] {
        result = TryQuickSolveWithPreselection(mate.Root(), 5, true);
        bDone.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(bDone.load()) << "a pause holds the probe";
    problem.m_nCommand.store(CMD_STOP);
    probe.join();
    EXPECT_EQ(result, 0);
}

TEST(BlockedFigures, RepetitionTest)
{
    TSearchRoot position("7k/8/8/8/8/8/P7/K7 w - - 0 1", 9);
    TChessboard& root = position.Root();
    TChessboard& a = Play(root, "a1", "b1");
    TChessboard& b = Play(a, "h8", "g8");
    TChessboard& c = Play(b, "b1", "a1");
    TChessboard& d = Play(c, "g8", "h8");
    EXPECT_TRUE(IsRepeatedForProbe(d));
    // A pawn move in between hides the earlier position.
    TSearchRoot pawn("7k/8/8/8/8/8/P7/K7 w - - 0 1", 9);
    TChessboard& p1 = Play(pawn.Root(), "a2", "a3");
    TChessboard& p2 = Play(p1, "h8", "g8");
    TChessboard& p3 = Play(p2, "a1", "b1");
    TChessboard& p4 = Play(p3, "g8", "h8");
    EXPECT_FALSE(IsRepeatedForProbe(p4));
}

TEST(ExtraGuardedFigures, FiguresAddedByKindWithinEightGuarded)
{
    // A lone white queen against a black army around a low king.
    TSearchRoot position("Q6K/8/8/8/8/r3p3/3k4/r5q1 w - - 0 1", 9);
    TChessboard& root = position.Root();
    TSolveState& st = SolveStateOf(root);
    const uint8_t blocked[1] = {0}; // the rook on a1 is in the blocked list: never added
    AnalyzeBlockedFigureStructure(root, blocked, 1);
    ASSERT_EQ(st.m_lstExtraGuardedFigures.m_nCount, 2);
    EXPECT_EQ(st.m_lstExtraGuardedFigures.m_squares[0], Sq("g1"));
    EXPECT_EQ(st.m_lstExtraGuardedFigures.m_squares[1], Sq("a3"));
    EXPECT_EQ(st.m_bExtraGuardedPawnMove, 0); // decided before the figures of the last step

    st.m_guardedFigures.m_nCount = 7;
    AnalyzeBlockedFigureStructure(root, blocked, 1);
    EXPECT_EQ(st.m_lstExtraGuardedFigures.m_nCount, 1);
    st.m_guardedFigures.m_nCount = 8;
    AnalyzeBlockedFigureStructure(root, blocked, 1);
    EXPECT_EQ(st.m_lstExtraGuardedFigures.m_nCount, 0);
}

TEST(ExtraGuardedFigures, PawnBetweenAndDefendedMoves)
{
    TSearchRoot position("7k/8/8/3p4/8/1b5b/8/K7 w - - 0 1", 9);
    TChessboard& root = position.Root();
    EXPECT_TRUE(IsPawnBetween(root, 3, 7, 3, 0));
    EXPECT_FALSE(IsPawnBetween(root, 0, 0, 7, 7));
    const TChessboard before = root;
    // Bb3-c4 lands on a square the d5 pawn defends; the h3 bishop has no
    // such square; a pawn is no figure.
    EXPECT_TRUE(HasDefendedBlackFigureMove(root, Sq("b3")));
    EXPECT_FALSE(HasDefendedBlackFigureMove(root, Sq("h3")));
    EXPECT_FALSE(HasDefendedBlackFigureMove(root, Sq("d5")));
    EXPECT_EQ(std::memcmp(&before, &root, sizeof before), 0);
}

TEST(BlockedFigures, AMinorFigureBesideAFreeRookIsListedWhenProtected)
{
    // The free h5 rook, which has a reply, keeps a blocked knight off the
    // list unless a blocked figure worth as much stands guard beside it: the
    // blocked b8 rook does.
    TSearchRoot position("nrk5/1pp5/1p6/7r/8/8/6PP/6K1 w - - 0 1", 9);
    uint8_t squares[8];
    ASSERT_EQ(FindBlockedBlackFigures(position.Root(), squares, false), 2);
    EXPECT_EQ(squares[0], Sq("a8"));
    EXPECT_EQ(squares[1], Sq("b8"));
}

TEST(BlockedFigures, ProtectionNeedsADefenderWorthAsMuch)
{
    // The black man on d4, one blocked neighbour flagged: a defence by any
    // blocked figure, a protection only by one worth at least as much.
    const struct {
        const char* fen;
        const char* flagged;
        bool bDefended, bProtected;
    } cases[] = {
        {"7k/8/8/8/3r4/2b5/8/K7 w - - 0 1", "c3", true, false}, // a bishop behind a rook
        {"7k/8/8/3r4/3r4/8/8/K7 w - - 0 1", "d5", true, true},  // a rook beside a rook
        {"7k/8/8/2q5/3r4/8/8/K7 w - - 0 1", "c5", true, true},  // a queen on the diagonal
        {"7k/8/8/8/3n4/2b5/8/K7 w - - 0 1", "c3", true, true},  // a bishop behind a knight
        {"7k/8/8/1n6/3r4/8/8/K7 w - - 0 1", "b5", true, false}, // a knight's jump onto a rook
        {"7k/8/8/8/3r4/8/2b5/K7 w - - 0 1", "c2", false, false}, // not next to it
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        uint8_t blocked[64] = {};
        blocked[Sq(c.flagged)] = 1;
        EXPECT_EQ(IsDefendedByBlockedFigure(position.Root(), 3, 3, blocked), c.bDefended) << c.fen;
        EXPECT_EQ(IsPieceAttackedByMarkedPiece(position.Root(), Sq("d4"), blocked), c.bProtected) << c.fen;
    }
}
