// The reply tests of the move trial: pawns blocked for good, the outcome of
// a Black capture, promotions White forces, positions after a forced reply.

#include <gtest/gtest.h>

#include <cstring>

#include "board/movegen/BoardScratch.h"
#include "board/texts/RootPosition.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/GuardedFigureList.h"
#include "search/heuristics/movetrial/MoveTrial.h"
#include "search/heuristics/movetrial/TrialReplyTests.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

TEST(TrialReplyTests, BlackPawnBlockedForGood)
{
    struct TCase {
        const char* fen;
        uint8_t bBlocked;
        const char* why;
    };
    const TCase cases[] = {
        {"7k/8/8/3p4/3P4/8/8/K7 w - - 0 1", 1, "a white pawn below, nothing to take"},
        {"7k/8/8/3p4/8/8/8/K7 w - - 0 1", 0, "an open file"},
        {"7k/8/8/3p4/2NP4/8/8/K7 w - - 0 1", 0, "dxc4 opens the c-file"},
        {"7k/8/8/3p4/2NP4/2P5/8/K7 w - - 0 1", 1, "dxc4 meets the c3 pawn"},
    };
    for (const TCase& c : cases) {
        TRootPosition root(c.fen, 9);
        EXPECT_EQ(IsBlackPawnBlockedForGood(root.Root(), 35, true), c.bBlocked) << c.why;
    }
}

TEST(TrialReplyTests, CaptureOutcomeAndForcedPromotion)
{
    // Rxa2 leaves the back rank to Re8 mate: 2.  With a bishop instead of
    // the rook no mate follows and no check is given: 0.
    TSearchRoot mated("r5k1/5ppp/8/8/8/8/P7/4R1K1 b - - 0 1", 8);
    EXPECT_EQ(CheckBlackCaptureOutcome(mated.Root(), 8, 56), 2);
    TSearchRoot quiet("r5k1/5ppp/8/8/8/8/P7/B5K1 b - - 0 1", 8);
    EXPECT_EQ(CheckBlackCaptureOutcome(quiet.Root(), 8, 56), 0);
    // b7 promotes next; b6-b7 forces it; a rook on b8 stops it.
    EXPECT_EQ(CanWhiteForcePromotion(TSearchRoot("7k/1P6/8/8/8/8/8/K7 w - - 0 1", 9).Root()), 1);
    EXPECT_EQ(CanWhiteForcePromotion(TSearchRoot("7k/8/1P6/8/8/8/8/K7 w - - 0 1", 9).Root()), 1);
    EXPECT_EQ(CanWhiteForcePromotion(TSearchRoot("1r5k/8/1P6/8/8/8/8/K7 w - - 0 1", 9).Root()), 0);
}

TEST(TrialReplyTests, PositionsAfterTheOnlyEscape)
{
    TSearchRoot root("k7/8/8/8/8/8/8/K6R w - - 0 1", 9);
    TChessboard& node = root.Root();
    const TChessboard before = node;
    std::vector<std::array<uint8_t, 64>> positions;
    CollectPositionsAfterOnlyReply(node, positions, true);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    // Rb1 leaves only Ka7: collected.  Rh8+ leaves Ka7 and Kb7: nothing.
    bool bAfterRb1 = false, bAfterRh8 = false;
    for (const auto& squares : positions) {
        bAfterRb1 = bAfterRb1 || (squares[1] == WHITE_ROOK && squares[48] == BLACK_KING);
        bAfterRh8 = bAfterRh8 || squares[63] == WHITE_ROOK;
    }
    EXPECT_TRUE(bAfterRb1);
    EXPECT_FALSE(bAfterRh8);
}

TEST(TrialReplyTests, RepliesOntoASquare)
{
    // After Kg8 the dark-squared bishop and the pawn give no check; with a
    // rook White checks on the g-file at once; nothing of Black reaches a5.
    TSearchRoot quiet("7k/8/8/8/8/8/1P6/K1B5 b - - 0 1", 8);
    EXPECT_EQ(DoBlackRepliesOntoSquareFail(quiet.Root(), 62), 0);
    EXPECT_EQ(DoBlackRepliesOntoSquareFail(quiet.Root(), 32), 1);
    TSearchRoot rook("7k/8/8/8/8/8/1P6/K1B4R b - - 0 1", 8);
    EXPECT_EQ(DoBlackRepliesOntoSquareFail(rook.Root(), 62), 1);
}

TEST(TrialReplyTests, BlackCaptureMetByAStrongRecapture)
{
    // gxf6 meets Qxf6 next to the king's corner, with both rooks and the
    // queen bearing on the king's squares: refuted.  Without the a1 bishop
    // White has too few officers for the test.
    TSearchRoot strong("7k/6pp/5N2/8/8/5Q2/8/B3K1RR b - - 0 1", 8);
    const TChessboard before = strong.Root();
    EXPECT_EQ(IsBlackCaptureRefuted(strong.Root(), 45), 1);
    EXPECT_EQ(std::memcmp(&before, &strong.Root(), sizeof before), 0);
    TSearchRoot weaker("7k/6pp/5N2/8/8/5Q2/8/4K1RR b - - 0 1", 8);
    EXPECT_EQ(IsBlackCaptureRefuted(weaker.Root(), 45), 0);
}

TEST(TrialReplyTests, BlackCaptureTestCountsTheOfficersBesidesTheTarget)
{
    // Nothing of Black reaches f6, so once White has more than three
    // officers besides the man there the capture counts as refuted.  A pawn
    // on f6 is no officer: it takes none off the count.
    struct TCase {
        const char* fen;
        uint8_t expected;
    } const cases[] = {
        {"7k/8/5P2/8/8/5Q2/8/B3K1RR b - - 0 1", 1}, // Q B R R besides the pawn
        {"7k/8/5N2/8/8/5Q2/8/B3K1RR b - - 0 1", 1}, // Q B R R besides the knight
        {"7k/8/5P2/8/8/5Q2/8/4K1RR b - - 0 1", 0},  // Q R R: too few
        {"7k/8/5N2/8/8/5Q2/8/4K1RR b - - 0 1", 0},  // Q R R besides the knight
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot root(c.fen, 8);
        EXPECT_EQ(IsBlackCaptureRefuted(root.Root(), 45), c.expected);
    }
}

TEST(TrialReplyTests, BlackCaptureTestCountsOfficersWithRoom)
{
    // Two black officers with room to move about end the test at once; an
    // officer with a single step into a dead end has none, so with one such
    // officer (or none) the test goes on, and with nothing of Black reaching
    // the white man the capture counts as refuted.
    struct TCase {
        const char* fen;
        int square;
        uint8_t expected;
    } const cases[] = {
        // Ra8-b8 and Bc8-d7 are each a single step that leads nowhere.
        {"r1b1k3/pp6/2p1p3/8/8/6N1/7B/1R3RQK b - - 0 1", 15, 1},
        {"r1b1k3/pp1p4/2p1p3/8/8/6N1/7B/1R3RQK b - - 0 1", 15, 1},
        // The a8 rook is boxed in the same way; the c8 knight is free.
        {"r1n4k/ppp5/8/8/4N3/8/8/K2QRRB1 b - - 0 8", 28, 1},
        // With the a7 pawn gone the rook is free too.
        {"r1n4k/1pp5/8/8/4N3/8/8/K2QRRB1 b - - 0 8", 28, 0},
        // Bishop and rook both free.
        {"r1b1k3/8/8/8/8/6N1/7B/1R3RQK b - - 0 1", 15, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot root(c.fen, 8);
        EXPECT_EQ(IsBlackCaptureRefuted(root.Root(), c.square), c.expected);
    }
}

TEST(TrialReplyTests, GuardedFigureFreedAfterTheOnlyDefence)
{
    // The a8 knight is guarded; its only way out is b6's pawn stepping down
    // to b5, the square White's king has just left.  Black's b6 step then
    // matters unless a black man could take a white man coming back to b5,
    // White has a safe check, or White's move took something.
    struct TCase {
        const char* fen;
        const char* white;
        const char* black;
        uint8_t expected;
    } const cases[] = {
        {"n6k/8/1p6/1K6/8/8/8/8 w - - 0 1", "b5a4", "h8h7", 1},
        {"n6k/8/pp6/1K6/8/8/8/8 w - - 0 1", "b5a4", "h8h7", 0}, // a6 guards b5
        {"n6k/8/1p6/1K6/8/8/8/R7 w - - 0 1", "b5a4", "h8h7", 0}, // Ra7+ stands
        {"n6k/8/1p6/1K6/2n5/8/8/8 w - - 0 1", "b5c4", "h8h7", 0}, // a capture
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.white + " " + c.black);
        TSearchRoot root(c.fen, 9);
        ASSERT_NE(AddDontLetFigureUnblockSquareB(root.Root(), 56), 255);
        TChessboard* after = test_support::PlayLine(root.Root(), {c.white, c.black});
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(TestGuardedFiguresAfterReply(*after), c.expected);
    }
    // A white pass leaves the king's square: the b6 step onto it matters
    // just as after a king move.
    {
        TSearchRoot root("n6k/8/1p6/1K6/8/8/8/8 w - - 0 1", 9);
        ASSERT_NE(AddDontLetFigureUnblockSquareB(root.Root(), 56), 255);
        TChessboard& pass = board_scratch::MakePassChild(root.Root(), root.Root().WhiteKingSquare());
        TChessboard* after = test_support::PlayMove(pass, "h8h7");
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(TestGuardedFiguresAfterReply(*after), 1);
    }
    // Without the switch nothing is claimed.
    TSearchRoot plain("n6k/8/1p6/1K6/8/8/8/8 w - - 0 1", 9);
    TChessboard* after = test_support::PlayLine(plain.Root(), {"b5a4", "h8h7"});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(TestGuardedFiguresAfterReply(*after), 0);
}

TEST(TrialReplyTests, MaterialRiskOfAPieceMove)
{
    // Far from the black king: the man left where Black wins it is a risk,
    // unless taking it lets White mate at once (Rxa2 Re8#).
    struct TCase {
        const char* fen;
        const char* move;
        uint8_t bRisk;
    } const cases[] = {
        {"k7/8/8/8/8/3p4/8/K3Q3 w - - 0 1", "e1e2", 1},             // dxe2 wins the queen
        {"k7/8/8/8/8/3p4/8/K3Q3 w - - 0 1", "e1e3", 0},             // nothing takes it
        {"r5k1/5ppp/8/8/8/8/1R6/6K1 w - - 0 1", "b2a2", 1},         // Rxa2 wins the rook
        {"r5k1/5ppp/8/8/8/8/1R6/4R1K1 w - - 0 1", "b2a2", 0},       // ... and allows Re8#
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        TSearchRoot root(c.fen, 9);
        TChessboard* child = test_support::PlayMove(root.Root(), c.move);
        ASSERT_NE(child, nullptr);
        TMoveTrial trial;
        AnalyseWhiteMoveThreats(root.Root(), trial, child->m_lastMove, *child);
        EXPECT_EQ(trial.m_bQueenCheck, c.bRisk);
        EXPECT_EQ(trial.m_byPieceThreat, 0);
    }
}

TEST(TrialReplyTests, QueenGivenForAPawnThatCanNoLongerRun)
{
    // Qxd2 hangs the queen to exd2.  With White's king on c1 the d-pawn
    // could not run from d2, while the e3 pawn still runs down its file: the
    // risk buys a counter-chance.  With the king on g1 the d-file is free and
    // the risk stays (the caller's mode leaves the replies onto the square
    // untested).
    struct TCase {
        const char* fen;
        uint8_t bRisk;
        uint8_t bChance;
    } const cases[] = {
        {"7Q/6p1/8/8/1Qp1k3/4p3/3n4/R1K4N w - - 0 1", 0, 1},
        {"7Q/6p1/8/8/1Qp1k3/4p3/3n4/R5KN w - - 0 1", 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot root(c.fen, 9);
        TChessboard* child = test_support::PlayMove(root.Root(), "b4d2");
        ASSERT_NE(child, nullptr);
        TMoveTrial trial;
        trial.m_byCallerMode = 1;
        AnalyseWhiteMoveThreats(root.Root(), trial, child->m_lastMove, *child);
        EXPECT_EQ(trial.m_bQueenCheck, c.bRisk);
        EXPECT_EQ(trial.m_byPieceThreat, c.bChance);
    }
}

TEST(TrialReplyTests, EnPassantNextToTheKingCountsAsACapture)
{
    // dxe6 e.p. beside the king leaves the a4 queen to Rxa4, but that
    // capture meets Nd5+, which Black cannot take, and six white men bear
    // on the king's squares: the risk buys a counter-chance, as after any
    // other capture.
    TSearchRoot root("r7/4p3/5k1B/3P4/Q7/4N1N1/7K/1B2R3 b - - 0 1", 9);
    TChessboard* node = test_support::PlayMove(root.Root(), "e7e5");
    ASSERT_NE(node, nullptr);
    TChessboard* child = test_support::PlayMove(*node, "d5e6");
    ASSERT_NE(child, nullptr);
    TMoveTrial trial;
    AnalyseWhiteMoveThreats(*node, trial, child->m_lastMove, *child);
    EXPECT_EQ(trial.m_bQueenCheck, 0);
    EXPECT_EQ(trial.m_byPieceThreat, 1);
}
