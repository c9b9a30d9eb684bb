// The move trial: its result codes on hand-built positions, its depth rules,
// and on the corpus: a move whose every reply it refutes is a mating key,
// and the keys of the mates in two are found refuted in every variant.

#include <gtest/gtest.h>

#include <algorithm>

#include "search/ShortTestSupport.h"
#include "board/movegen/SideMoves.h"
#include "board/texts/MoveText.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/movetrial/MoveTrial.h"
#include "search/heuristics/movetrial/TrialReplyTests.h"
#include "search/runtime/MarkedPositions.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"
#include "support/BruteForce.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

template <TTrialVariant V>
uint16_t Trial(TChessboard& node, const std::string& move, TMoveTrial& T, bool quick = false)
{
    T = TMoveTrial{};
    T.m_Move = move.empty() ? PackMove(static_cast<uint8_t>(node.WhiteKingSquare()),
                                       static_cast<uint8_t>(node.WhiteKingSquare()))
                            : MoveOf(move);
    return Unchanged(node, [&] { return TryMove<V>(node, T, quick, false, false, true); });
}

// Every variant on the same move: the score of each; a stalemate (no legal
// reply, no check) is told apart as 1000.
std::vector<uint16_t> AllVariants(TChessboard& node, const TMove& move)
{
    std::vector<uint16_t> scores;
    auto run = [&](auto tag) {
        TMoveTrial T;
        T.m_Move = move;
        const uint16_t s = TryMove<decltype(tag)::value>(node, T, false, false, false, false);
        scores.push_back(s == 0 && T.m_nLegalReplies == 0 && !T.m_bMate ? 1000 : s);
    };
    run(std::integral_constant<TTrialVariant, TTrialVariant::A>{});
    run(std::integral_constant<TTrialVariant, TTrialVariant::B>{});
    run(std::integral_constant<TTrialVariant, TTrialVariant::C>{});
    run(std::integral_constant<TTrialVariant, TTrialVariant::D>{});
    run(std::integral_constant<TTrialVariant, TTrialVariant::E>{});
    return scores;
}

} // namespace

TEST(MoveTrial, UnplayableMovesAndPasses)
{
    TSearchRoot checked("7k/8/8/8/8/8/8/K6r w - - 0 1", 7);
    TMoveTrial T;
    EXPECT_EQ(Trial<TTrialVariant::B>(checked.Root(), "", T), TRIAL_UNPLAYABLE) << "a pass in check";
    EXPECT_EQ(Trial<TTrialVariant::B>(checked.Root(), "a1b1", T), TRIAL_UNPLAYABLE) << "into check";
    EXPECT_NE(T.m_pChild, nullptr);
    TSearchRoot quiet("7k/8/8/8/8/8/8/K6R w - - 0 1", 7);
    const uint16_t passed = Trial<TTrialVariant::B>(quiet.Root(), "", T);
    EXPECT_LT(passed, TRIAL_REPEATS);
    EXPECT_EQ(std::memcmp(T.m_pChild->m_squares, quiet.Root().m_squares, 64), 0);
    EXPECT_EQ(T.m_pChild->m_shPliesLeft, 6);
}

TEST(MoveTrial, MateAndStalemate)
{
    TSearchRoot mate("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 7);
    TMoveTrial T;
    EXPECT_EQ(Trial<TTrialVariant::B>(mate.Root(), "a1a8", T), 0);
    EXPECT_TRUE(T.m_bMate);
    EXPECT_TRUE(T.m_bGivesCheck);
    EXPECT_EQ(T.m_nMinKingControl, 32767) << "no defence: the minimum fields stay";
    TSearchRoot stale("7k/8/5Q2/8/8/8/8/K7 w - - 0 1", 7);
    EXPECT_EQ(Trial<TTrialVariant::B>(stale.Root(), "f6g6", T), 0);
    EXPECT_FALSE(T.m_bMate);
    EXPECT_EQ(T.m_nLegalReplies, 0);
}

// With one ply left a reply cannot be made and searched within the node's
// plies (the grandchild would have none, its slot below the array): the
// legal replies are counted as defences.
TEST(MoveTrial, OnePlyLeftCountsTheLegalReplies)
{
    TSearchRoot mate("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1);
    TMoveTrial T;
    EXPECT_EQ(Trial<TTrialVariant::B>(mate.Root(), "a1a8", T), 0);
    EXPECT_TRUE(T.m_bMate);
    EXPECT_EQ(Trial<TTrialVariant::A>(mate.Root(), "a1a7", T), 8) << "Kf8, Kh8 and six pawn moves";
}

TEST(MoveTrial, RepetitionOnlyInTheModesThatAskForIt)
{
    TSearchProblem problem;
    problem.m_wPlies = 21;
    TSearchRoot position("7k/8/8/8/8/8/8/K5N1 w - - 0 1", 21);
    position.Root().m_pProblem = &problem;
    TChessboard* node = &position.Root();
    for (const char* m : {"g1f3", "h8g8", "f3g1", "g8h8"})
        node = PlayMove(*node, m);
    node = PlayMove(*node, "g1f3");
    node = PlayMove(*node, "h8g8");
    ASSERT_NE(node, nullptr);
    TMoveTrial T;
    node->m_passState = PASS_HEURISTICS;
    EXPECT_NE(Trial<TTrialVariant::B>(*node, "f3g1", T), TRIAL_REPEATS);
    node->m_passState = PASS_FINAL;
    EXPECT_EQ(Trial<TTrialVariant::B>(*node, "f3g1", T), TRIAL_REPEATS);
    EXPECT_TRUE(T.m_bRepeatsPosition);
    node->m_passState = PASS_HEURISTICS;
    problem.m_bRepetitionTest.store(1);
    EXPECT_EQ(Trial<TTrialVariant::B>(*node, "f3g1", T), TRIAL_REPEATS);
}

TEST(MoveTrial, AnEscapingReplyEndsTheTrial)
{
    // Kxh2 leaves a bare king against king and bishop: White cannot win.
    TSearchRoot position("8/8/8/8/8/6k1/8/K6B w - - 0 1", 9);
    TMoveTrial T;
    const uint16_t result = Trial<TTrialVariant::B>(position.Root(), "h1h2", T);
    EXPECT_GE(result, TRIAL_ESCAPE_OFFSET);
    EXPECT_TRUE(T.m_bEscapes);
    EXPECT_FALSE(T.m_bDrawingReply);
}

TEST(MoveTrial, QuickTrialWithTwoDefencesIsTheFullTrial)
{
    // A quick trial that leaves two defences answers with the full trial, so
    // an answer of 2 is always the full trial's; the caller's inputs stay.
    int twos = 0, trials = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3)
            continue;
        TSearchRoot position(e.m_fen, 11);
        TChessboard& root = position.Root();
        root.m_shPliesAtRoot = 13; // not the root: the general depth rules
        for (const TMove& m : MovesAcceptedByMaker(root)) {
            TMoveTrial quick, full;
            quick.m_Move = full.m_Move = m;
            quick.m_byWatchedPawn = 12;
            quick.m_wCallerValue = 777;
            const uint16_t q = TryMove<TTrialVariant::D>(root, quick, true, false, false, false);
            const uint16_t f = TryMove<TTrialVariant::B>(root, full, false, false, false, false);
            ++trials;
            EXPECT_EQ(quick.m_byWatchedPawn, 12);
            EXPECT_EQ(quick.m_wCallerValue, 777);
            EXPECT_TRUE(quick.m_Move == m);
            if (q == 2) {
                ++twos;
                EXPECT_EQ(f, 2) << e.m_fen << " " << MoveToCoordinates(m);
            }
        }
    }
    EXPECT_GT(trials, 500);
    EXPECT_GT(twos, 0);
}

// A black king defence beside the watched pawn's promotion square stops a
// seventh-rank pawn unless it can still promote by a capture: a capture
// square Black holds once counts when a second white pawn retakes there.
TEST(MoveTrial, WatchedPawnStoppedUnlessACaptureStillPromotes)
{
    const struct {
        const char* fen;
        bool stopped;
    } cases[] = {
        {"2n4r/1PpP4/1k6/8/8/8/8/K5R1 w - - 0 1", false}, // d7 retakes on c8
        {"2n4r/1Pp5/1k6/8/8/8/8/K5R1 w - - 0 1", true},   // no second pawn
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 7);
        TMoveTrial T;
        T = TMoveTrial{};
        T.m_Move = MoveOf("a1a2");
        T.m_byWatchedPawn = static_cast<uint8_t>(SquareOf("b7"));
        const uint16_t r = Unchanged(position.Root(), [&] { return TryMove<TTrialVariant::B>(position.Root(), T, false, false, false, false); });
        EXPECT_LT(r, TRIAL_REPEATS) << c.fen;
        EXPECT_EQ(T.m_bWatchedPawnStopped, c.stopped) << c.fen;
    }
}

TEST(MoveTrial, DepthCapAndCaptureBonus)
{
    TSearchProblem problem;
    TSearchRoot position("r6k/8/8/8/8/8/8/R5K1 w - - 0 1", 21);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    root.m_shPliesAtRoot = 23; // White's second move
    TMoveTrial T;
    Trial<TTrialVariant::B>(root, "a1a8", T);
    EXPECT_EQ(SolveStateOf(root).m_nLastTrialDepth, 5) << "a safe capture raises 3 to 5";
    problem.m_bTrialDepthCap.store(1);
    Trial<TTrialVariant::B>(root, "a1a8", T);
    EXPECT_EQ(SolveStateOf(root).m_nLastTrialDepth, 3);
    problem.m_bTrialDepthCap.store(0);
    Trial<TTrialVariant::B>(root, "a1a8", T, true);
    EXPECT_EQ(SolveStateOf(root).m_nLastTrialDepth, 5) << "quick: 1, then +2 and +2 on White's second move";
}

TEST(MoveTrial, RefutesEveryReplyOnlyForMatingKeys)
{
    int keysRefuted = 0, moves = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        const int n = e.m_nMoves <= 2 ? 2 : 3; // at least three plies
        TSearchRoot position(e.m_fen, 2 * n - 1);
        TChessboard& root = position.Root();
        for (const TMove& m : MovesAcceptedByMaker(root)) {
            ++moves;
            const bool key = std::find(e.m_keys.begin(), e.m_keys.end(), MoveToCoordinates(m)) != e.m_keys.end();
            const std::vector<uint16_t> scores = AllVariants(root, m);
            for (uint16_t s : scores) {
                if (s == 0) {
                    TChessboard& child = CopyToChildSlot(root);
                    TMove made = m;
                    ASSERT_TRUE(child.MakeWhiteMove(made));
                    EXPECT_TRUE(OracleAllRepliesMated(child, n)) << e.m_fen << " " << MoveToCoordinates(m);
                }
            }
            if (key && e.m_nMoves <= 2) {
                for (uint16_t s : scores)
                    EXPECT_EQ(s, 0) << e.m_fen << " key " << MoveToCoordinates(m);
                ++keysRefuted;
            }
        }
    }
    EXPECT_GT(keysRefuted, 20);
    EXPECT_GT(moves, 1000);
}

TEST(MoveTrial, KeysAreNeverRefutedOutright)
{
    // The mating key of every corpus position, tried at its root in every
    // variant: playable, no repetition, no reply that escapes or draws.
    int keys = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        TSearchRoot position(e.m_fen, std::max(3, 2 * e.m_nMoves - 1));
        TChessboard& root = position.Root();
        for (const std::string& key : e.m_keys) {
            const TMove m = MoveOf(key);
            for (uint16_t s : AllVariants(root, m))
                EXPECT_LT(s, TRIAL_DRAWING_OFFSET) << e.m_fen << " " << key;
            ++keys;
        }
    }
    EXPECT_GT(keys, 100);
}

TEST(MoveTrial, CodesInEveryVariant)
{
    TSearchRoot checked("7k/8/8/8/8/8/8/K6r w - - 0 1", 7);
    TSearchRoot mate("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 7);
    TSearchRoot escape("8/8/8/8/8/6k1/8/K6B w - - 0 1", 9);
    const TMove pass = PackMove(0, 0);
    for (uint16_t s : AllVariants(checked.Root(), pass))
        EXPECT_EQ(s, TRIAL_UNPLAYABLE);
    for (uint16_t s : AllVariants(mate.Root(), MoveOf("a1a8")))
        EXPECT_EQ(s, 0);
    for (uint16_t s : AllVariants(escape.Root(), MoveOf("h1h2")))
        EXPECT_GE(s, TRIAL_ESCAPE_OFFSET);
}

TEST(MoveTrial, RepeatingMoveAndDrawingReplyInEveryVariant)
{
    TSearchProblem problem;
    problem.m_wPlies = 21;
    TSearchRoot position("7k/8/8/8/8/8/8/K5N1 w - - 0 1", 21);
    position.Root().m_pProblem = &problem;
    TChessboard* node = &position.Root();
    for (const char* m : {"g1f3", "h8g8"})
        node = PlayMove(*node, m);
    ASSERT_NE(node, nullptr);
    // Nf3-g1 lets Black bring back the root position with Kg8-h8.
    for (uint16_t s : AllVariants(*node, MoveOf("f3g1"))) {
        EXPECT_GE(s, TRIAL_DRAWING_OFFSET);
        EXPECT_LT(s, TRIAL_ESCAPE_OFFSET);
    }
    TMoveTrial T;
    Trial<TTrialVariant::B>(*node, "f3g1", T);
    EXPECT_TRUE(T.m_bDrawingReply);
    EXPECT_EQ(T.m_nDrawingReplies, 1);
    EXPECT_FALSE(T.m_bEscapes);
    // Two more plies and the trial move itself repeats: 127 in the repeating modes.
    for (const char* m : {"f3g1", "g8h8"})
        node = PlayMove(*node, m);
    ASSERT_NE(node, nullptr);
    node->m_passState = PASS_FINAL;
    for (uint16_t s : AllVariants(*node, MoveOf("g1f3")))
        EXPECT_EQ(s, TRIAL_REPEATS);
}

TEST(MoveTrial, RootDepthFromHeavyLinesAtTheKing)
{
    // A long problem's root with the kings two steps apart and no queens:
    // two rook lines next to the black king search the replies 7 plies
    // deep, one line only 3 (Black's rook keeps the replies above ten).
    TSearchProblem problem;
    const struct {
        const char* fen;
        uint8_t depth;
    } cases[] = {
        {"4k3/R6r/4K3/8/8/8/8/3R4 w - - 0 1", 7},
        {"4k3/R6r/4K3/8/8/8/8/7R w - - 0 1", 3},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 23);
        TChessboard& root = position.Root();
        root.m_pProblem = &problem;
        TMoveTrial T;
        T.m_Move = MoveOf("a7b7");
        TryMove<TTrialVariant::B>(root, T, false, false, false, false);
        EXPECT_EQ(SolveStateOf(root).m_nLastTrialDepth, c.depth) << c.fen;
    }
}

TEST(MoveTrial, OnlyDefencesIntoPositionsOtherFirstMovesReach)
{
    // Black's king can only shuttle between a8 and a7 (Kc7 holds the
    // b-file, Bd3 a6), so after either knight move and the other one Black
    // stands where the other order leads as well.
    TSearchProblem problem;
    problem.m_wPlies = 9;
    TSearchRoot position("k7/2K5/8/8/8/3B4/7N/6N1 w - - 0 1", 9);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    std::vector<std::array<uint8_t, 64>> afterF3, afterF1;
    for (auto [move, list] : {std::pair{"g1f3", &afterF3}, std::pair{"h2f1", &afterF1}}) {
        TMoveTrial T;
        T.m_Move = MoveOf(move);
        T.m_pReplyPositions = list;
        EXPECT_EQ(TryMove<TTrialVariant::E>(root, T, true, false, false, false), 1) << move;
    }
    TChessboard* both = PlayMove(*PlayMove(*PlayMove(*PlayMove(root, "g1f3"), "a8a7"), "h2f1"), "a7a8");
    ASSERT_NE(both, nullptr);
    std::array<uint8_t, 64> shared;
    std::copy(both->m_squares, both->m_squares + 64, shared.begin());
    EXPECT_NE(std::find(afterF3.begin(), afterF3.end(), shared), afterF3.end());
    EXPECT_NE(std::find(afterF1.begin(), afterF1.end(), shared), afterF1.end());

    // The same list as the reply test gives on the position after the
    // first move and its one defence.
    std::vector<std::array<uint8_t, 64>> direct;
    CollectPositionsAfterOnlyReply(*PlayMove(*PlayMove(root, "g1f3"), "a8a7"), direct, true);
    EXPECT_EQ(direct, afterF3);

    // At White's second move the one defence into a marked position scores 32.
    TChessboard* second = PlayMove(*PlayMove(root, "g1f3"), "a8a7");
    ASSERT_NE(second, nullptr);
    TMoveTrial T;
    T.m_Move = MoveOf("h2f1");
    EXPECT_EQ(TryMove<TTrialVariant::B>(*second, T, false, false, false, false), 1);
    marked_positions::Add(&problem, shared.data());
    T = TMoveTrial{};
    T.m_Move = MoveOf("h2f1");
    EXPECT_EQ(TryMove<TTrialVariant::B>(*second, T, false, false, false, false), TRIAL_MARKED);
    marked_positions::Clear(&problem);
    EXPECT_FALSE(marked_positions::Holds(&problem, shared.data()));
}

TEST(MoveTrial, RefutedRepliesMatedByTheFirstRankRook)
{
    // After b3 the king's step to g8 is met by Ra8 mate from White's first
    // rank; the pawn's steps are mated by the king's approach first.
    TSearchRoot position("7k/7p/5K2/8/8/8/1P6/R7 w - - 0 1", 13);
    TChessboard& root = position.Root();
    root.m_shPliesAtRoot = 15;
    root.m_specialHeuristics |= SH_SWEEPINGWHITEROOK;
    TMoveTrial T;
    T.m_Move = MoveOf("b2b3");
    TryMove<TTrialVariant::A>(root, T, false, false, false, false);
    EXPECT_EQ(T.m_nRookMates, 1);
    root.m_specialHeuristics &= ~SH_SWEEPINGWHITEROOK;
    T = TMoveTrial{};
    T.m_Move = MoveOf("b2b3");
    TryMove<TTrialVariant::A>(root, T, false, false, false, false);
    EXPECT_EQ(T.m_nRookMates, 0);
}

// Taking a loose guarded figure asks for a mate within 7 plies after each
// reply; with 7 plies at the node only 5 are left after a reply, and the
// search keeps to them: the position after the move stays in its slot for
// the replies that follow and for the caller, and the defences are the
// replies after which White has no mate in three (the oracle's count).
TEST(MoveTrial, TheReplySearchKeepsToThePliesTheReplyLeaves)
{
    const char* fen = "k6b/8/2K5/8/8/8/8/7R w - - 0 1";
    TSearchRoot position(fen, 7);
    TChessboard& node = position.Root();
    std::fill(std::begin(node.m_dontLetFigureUnblockSquares), std::end(node.m_dontLetFigureUnblockSquares), uint8_t{255});
    node.m_dontLetFigureUnblockSquares[0] = SquareOf("h8");
    TBoardSolveFields& fields = node.m_pContext->Fields();
    fields.m_guardedFigures.m_nCount = 1;
    fields.m_guardedFigures.m_currentSquares[0] = SquareOf("h8");
    TSquareList& loose = SolveStateOf(node).m_LooseBlackPieces;
    loose.m_squares[0] = SquareOf("h8");
    loose.m_nCount = 1;

    TChessboard* after = PlayMove(node, "h1h8");
    ASSERT_NE(after, nullptr);
    const TChessboard expected = *after;
    int defences = 0;
    TMove replies[MOVE_LIST_SIZE];
    TChessboard copy = expected;
    const int n = GenerateBlackMovesBySquare(copy, replies);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(copy);
        TMove made = replies[i];
        if (child.MakeBlackMove(made, false) == 1 && !OracleMatesWithin(child, 3))
            ++defences;
    }

    TMoveTrial T;
    EXPECT_EQ(Trial<TTrialVariant::B>(node, "h1h8", T), defences);
    EXPECT_EQ(SolveStateOf(node).m_nLastTrialDepth, 7);
    const TChessboard& slot = node.m_pContext->Slot(node.m_shPliesLeft);
    EXPECT_TRUE(std::equal(std::begin(slot.m_squares), std::end(slot.m_squares), std::begin(expected.m_squares)));
    EXPECT_EQ(slot.m_shPliesLeft, 6);
    loose.m_nCount = 0;
    fields.m_guardedFigures.m_nCount = 0;
}
