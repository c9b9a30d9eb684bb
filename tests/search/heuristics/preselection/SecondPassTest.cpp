#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/pawns/PawnFreeRunner.h"
#include "board/texts/MoveText.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/preselection/PreselectionFrame.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/heuristics/preselectionpredicates/KingRouteToBlackKing.h"
#include "search/heuristics/preselection/PreselectionRoute.h"
#include "search/heuristics/preselection/SecondPass.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchResults.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/BoardFixtures.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using test_support::MoveOf;
using test_support::PlayMove;
using test_support::SquareOf;

namespace {

// A node of a long search (13 plies) with its own problem.
struct TLongNode {
    TSearchProblem problem;
    TSearchRoot position;
    explicit TLongNode(const char* fen, int plies = 13) : position(fen, plies)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_wPlies = static_cast<uint16_t>(plies);
        Root().m_pProblem = &problem;
    }
    TChessboard& Root() { return position.Root(); }
};

std::vector<TMove> Moves(std::initializer_list<const char*> texts)
{
    std::vector<TMove> moves;
    for (const char* text : texts)
        moves.push_back(MoveOf(text));
    return moves;
}

uint8_t RunPass(TChessboard& node, std::vector<TMove>& moves, uint8_t bias = 0)
{
    TPreselectionFrame frame;
    frame.moves = moves.data();
    frame.nMoves = static_cast<uint8_t>(moves.size());
    frame.nIndicationBias = bias;
    frame.bForcedMatePreferred = node.m_passState >= PASS_FINAL;
    return RunSecondPass(node, frame);
}

TSecondPassMove Scored(TChessboard& node, const char* text)
{
    TSecondPassMove m;
    m.move = MoveOf(text);
    // The node's analysis searches on the child slots: the move comes after.
    TSecondPassNode v = AnalyzeSecondPassNode(node, TPreselectionFrame{});
    TChessboard* child = PlayMove(node, text);
    EXPECT_NE(child, nullptr) << text;
    ScoreSecondPassMove(node, *child, v, m);
    return m;
}

} // namespace

TEST(SecondPass, RefusedMovesGoLastAndAreNotCounted)
{
    // White is in check along the first rank: no rook move parries it.
    TLongNode n("4k3/8/8/8/8/8/7R/r3K3 w - - 0 1");
    std::vector<TMove> moves = Moves({"h2h3", "h2g2", "h2h8"});
    EXPECT_EQ(RunPass(n.Root(), moves), 0);
    for (const TMove& m : moves)
        EXPECT_EQ(SecondPassScoreOf(m), SECOND_PASS_REFUSED);
    // With a bias and no named move the scores come down by one.
    EXPECT_EQ(RunPass(n.Root(), moves, 1), 0);
    for (const TMove& m : moves)
        EXPECT_EQ(SecondPassScoreOf(m), SECOND_PASS_REFUSED - 1);

    // The king's own moves are kept, in front of the refused ones.
    std::vector<TMove> mixed = Moves({"h2h3", "e1e2", "h2g2", "e1f2"});
    EXPECT_EQ(RunPass(n.Root(), mixed), 2);
    EXPECT_EQ(mixed[0].m_from, SquareOf("e1"));
    EXPECT_EQ(mixed[1].m_from, SquareOf("e1"));
    EXPECT_EQ(SecondPassScoreOf(mixed[3]), SECOND_PASS_REFUSED);
}

TEST(SecondPass, CapCountsOnlyKeptMoves)
{
    // 30 moves of which 5 refused: 25 kept, which the cap leaves.
    std::vector<TMove> moves(30);
    for (int i = 0; i < 30; ++i)
        moves[i] = TMove{static_cast<uint8_t>(i), static_cast<uint8_t>(i + 1), 0,
                         static_cast<uint8_t>(i < 5 ? SECOND_PASS_REFUSED : static_cast<int8_t>(-i))};
    EXPECT_EQ(SortSecondPassMoves(SH_SKIPWORSTWHITEMOVES, moves.data(), 30, 25), 25);
    EXPECT_EQ(SecondPassScoreOf(moves[0]), -29);
    EXPECT_EQ(SecondPassScoreOf(moves[29]), SECOND_PASS_REFUSED);
    for (int kept : {24, 25, 30, 31, 50})
        EXPECT_EQ(SortSecondPassMoves(SH_SKIPWORSTWHITEMOVES, moves.data(), 30, static_cast<uint8_t>(kept)),
                  kept < 25 ? kept : std::max(25, 4 * kept / 5))
            << kept;
}

TEST(SecondPass, StopForEveryWorkerEndsThePassUnsorted)
{
    TLongNode n("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    std::vector<TMove> moves = Moves({"a1a2", "a1a8", "e1d1"});
    for (TMove& m : moves)
        m.m_score = 77;
    n.problem.SetCommand(CMD_STOP, ALL_WORKERS);
    EXPECT_EQ(RunPass(n.Root(), moves), 3);
    for (const TMove& m : moves)
        EXPECT_EQ(m.m_score, 77);

    // A stop addressed to one worker is not this pass's business.
    n.problem.m_nCommand.store(CMD_RUN);
    n.problem.SetCommand(CMD_STOP, 5);
    EXPECT_EQ(RunPass(n.Root(), moves), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(moves[i].m_score, 77);
        if (i > 0) {
            EXPECT_LE(SecondPassScoreOf(moves[i - 1]), SecondPassScoreOf(moves[i]));
        }
    }
}

TEST(SecondPass, RepetitionOfTheLineScoresLast)
{
    TLongNode n("7k/8/8/8/8/8/8/R3K3 w - - 0 1", 17);
    TChessboard* b = &n.Root();
    for (const char* m : {"a1a2", "h8g8", "a2a1", "g8h8"})
        b = PlayMove(*b, m);
    ASSERT_NE(b, nullptr);
    b->m_passState = PASS_FINAL;
    std::vector<TMove> moves = Moves({"a1a2", "a1b1"});
    EXPECT_EQ(RunPass(*b, moves), 2);
    EXPECT_EQ(moves[1], MoveOf("a1a2"));
    EXPECT_EQ(SecondPassScoreOf(moves[1]), SECOND_PASS_REPEATS);

    // Without the forced-mate preference the repetition is scored like any move.
    b->m_passState = PASS_HEURISTICS;
    moves = Moves({"a1a2", "a1b1"});
    RunPass(*b, moves);
    EXPECT_NE(SecondPassScoreOf(moves[0]), SECOND_PASS_REPEATS);
    EXPECT_NE(SecondPassScoreOf(moves[1]), SECOND_PASS_REPEATS);

}

TEST(SecondPass, RegisterVerdictsSettleAMoveAtOnce)
{
    // After Rh1 no Black reply is left and the king is in check: every reply
    // is mated; after Rg7 none is left without check: a known no-mate.  Both
    // stay in the count.
    TLongNode n("7k/5K2/8/8/8/8/8/6R1 w - - 0 1");
    std::vector<TMove> moves = Moves({"g1g2", "g1g7", "g1h1"});
    EXPECT_EQ(RunPass(n.Root(), moves), 3);
    EXPECT_EQ(moves[0], MoveOf("g1h1"));
    EXPECT_EQ(SecondPassScoreOf(moves[0]), SECOND_PASS_MATES);
    EXPECT_EQ(moves[2], MoveOf("g1g7"));
    EXPECT_EQ(SecondPassScoreOf(moves[2]), SECOND_PASS_NO_MATE);
    EXPECT_LT(SecondPassScoreOf(moves[1]), SECOND_PASS_NO_MATE);
}

TEST(SecondPass, ScoreComposition)
{
    const struct {
        int base, bonus;
        uint8_t bias, tablebase;
        int8_t score;
    } cases[] = {
        {0, 3, 0, 255, 12},
        {-2, -5, 0, 255, -22},
        {1, 0, 3, 255, 4},
        {0, 0, 0, 7, 2},             // tablebase byte minus 5
        {0, 40, 0, 255, 125},        // upper clamp
        {0, -40, 0, 255, -127},      // never the named-move byte
        {126, 0, 3, 255, -127},      // the base and bias add in eight bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeSecondPassScore(c.base, c.bonus, c.bias, c.tablebase), c.score)
            << c.base << " " << c.bonus << " " << int(c.bias) << " " << int(c.tablebase);
}

TEST(SecondPass, CapturesAndChecks)
{
    // A quiet check of rook class: +3 on the bonus.
    {
        TLongNode n("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
        const TSecondPassMove m = Scored(n.Root(), "a1a8");
        EXPECT_EQ(m.checkClass, 3);
        EXPECT_EQ(m.bonusCount, 3);
    }
    // Taking Black's only officer, a rook, without check: its value off the
    // bonus, and two off the base for the last officer.
    {
        TLongNode n("8/8/8/8/8/4k3/N6P/1KR3r1 w - - 0 1");
        const TSecondPassMove m = Scored(n.Root(), "c1g1");
        EXPECT_EQ(m.capturedValue, 5);
        EXPECT_EQ(m.bonusCount, -5);
        EXPECT_EQ(m.baseScore, -2);
    }
    // With White down to one officer and no pawn the capture counts thrice;
    // a black pawn with a free way taken on the third rank gains one for the
    // way and one more for being that far down.
    {
        TLongNode n("4k3/8/8/8/8/8/r7/RK6 w - - 0 1");
        EXPECT_EQ(Scored(n.Root(), "a1a2").capturedValue, 15);
        TLongNode p("4k3/8/8/5b2/8/3p3Q/8/K7 w - - 0 1");
        EXPECT_EQ(Scored(p.Root(), "h3d3").capturedValue, 3 + 1 + 1);
    }
    // Taking with a check: the value stays when it is above the check's
    // class, and a knight taken with a queen check is worth one.
    {
        TLongNode n("4k3/8/8/8/8/8/4r2P/3KR2N w - - 0 1");
        const TSecondPassMove m = Scored(n.Root(), "e1e2");
        EXPECT_EQ(m.checkClass, 3);
        EXPECT_EQ(m.capturedValue, 5);
        TLongNode q("4k3/8/8/8/8/8/4n2P/K3Q2N w - - 0 1");
        const TSecondPassMove c = Scored(q.Root(), "e1e2");
        EXPECT_EQ(c.checkClass, 4);
        EXPECT_EQ(c.capturedValue, 1);
    }
    // En passant leaves the to-square empty: the move is scored as a quiet
    // one, with nothing taken and no value, where a pawn taken on its square
    // is worth three to a White this thin.
    {
        TLongNode n("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
        const TSecondPassMove ep = Scored(n.Root(), "e5d6");
        EXPECT_EQ(ep.capturedPiece, EMPTY);
        EXPECT_EQ(ep.capturedValue, 0);
        TLongNode q("4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1");
        const TSecondPassMove t = Scored(q.Root(), "e5d6");
        EXPECT_EQ(t.capturedPiece, BLACK_PAWN);
        EXPECT_EQ(t.capturedValue, 3);
    }
}

TEST(SecondPass, TestsByTheMovedPiece)
{
    // A rook's gain on the black king along the lines counts double, up to four.
    {
        TLongNode n("7k/8/8/8/8/8/8/K1R5 w - - 0 1");
        EXPECT_EQ(Scored(n.Root(), "c1e1").baseScore, -4);
        EXPECT_EQ(Scored(n.Root(), "c1c7").baseScore, -10);
    }
    // A bishop leaving a diagonal of the black king on the edge: +5 with the
    // king in the corner, +3 elsewhere, +1 when it stays on a diagonal.
    {
        TLongNode corner("7k/6p1/8/8/3B4/8/8/K7 w - - 0 1");
        EXPECT_EQ(Scored(corner.Root(), "d4c5").bonusCount, 5);
        EXPECT_EQ(Scored(corner.Root(), "d4b2").bonusCount, 1);
        TLongNode edge("8/8/8/7k/8/5B2/8/K7 w - - 0 1");
        EXPECT_EQ(Scored(edge.Root(), "f3g2").bonusCount, 3);
    }
    // Promotions come early, a queen's earliest; both win material Black
    // cannot win back (2 more).
    {
        TLongNode n("8/1P5k/8/8/8/8/8/K7 w - - 0 1");
        EXPECT_EQ(Scored(n.Root(), "b7b8q").bonusCount, -8 - 2);
        EXPECT_EQ(Scored(n.Root(), "b7b8n").bonusCount, -3 - 2);
    }
    // The white king stepping towards the black king scores better than one
    // stepping away.
    {
        TLongNode n("7k/8/8/8/8/8/8/K6R w - - 0 1");
        const TSecondPassMove towards = Scored(n.Root(), "a1b2");
        const TSecondPassMove away = Scored(n.Root(), "a1a2");
        EXPECT_LT(towards.baseScore + 4 * towards.bonusCount, away.baseScore + 4 * away.bonusCount);
    }
}

TEST(SecondPass, UnprotectedBlackOfficer)
{
    // A quiet move that attacks the loose knight: -7 on the bonus; when the
    // knight was attacked already, -1.  A check is not such a move.
    TLongNode n("4k3/8/8/8/1n6/8/8/K6R w - - 0 1");
    EXPECT_EQ(Scored(n.Root(), "h1h4").bonusCount, -7);
    TLongNode a("4k3/8/8/8/1n5R/8/8/K7 w - - 0 1");
    EXPECT_EQ(Scored(a.Root(), "h4g4").bonusCount, -1);
    const TSecondPassMove check = Scored(n.Root(), "h1h8");
    EXPECT_EQ(check.checkClass, 3);
    EXPECT_EQ(check.bonusCount, 3);
}

TEST(SecondPass, Patterns)
{
    // Two rooks that line up on a file while the moved one stays far along
    // the black king's edge: -4.
    {
        TLongNode n("2R5/8/8/8/k7/8/8/1R4K1 w - - 0 1");
        n.Root().m_specialHeuristics |= SH_KEEPKINGWITHINEXTEDGE;
        // Both also mate in two, which the node's material search lists: -2.
        EXPECT_EQ(Scored(n.Root(), "c8b8").bonusCount, -4 - 2);
        EXPECT_EQ(Scored(n.Root(), "c8d8").bonusCount, 0 - 2);
    }
    // Where the colour of Black's bishop matters, its squares are the worse.
    {
        TLongNode n("7k/8/8/8/3p4/2b5/R7/7K w - - 0 1");
        n.Root().m_nodeFlags |= 0x0010;
        EXPECT_EQ(Scored(n.Root(), "a2a3").bonusCount, 1);
        EXPECT_EQ(Scored(n.Root(), "a2a4").bonusCount, -2);
    }
}

TEST(SecondPassPredicates, WhiteKingApproach)
{
    // Kings in opposition: 0; one step further: 1; a king walled in by its
    // own men never gets there.
    TLongNode opposition("8/8/8/4k3/8/4K3/8/8 w - - 0 1", 17);
    EXPECT_EQ(GetWhiteKingApproachDistance(opposition.Root()), 0);
    TLongNode far("8/8/8/4k3/8/8/4K3/8 w - - 0 1", 17);
    EXPECT_EQ(GetWhiteKingApproachDistance(far.Root()), 1);
    TLongNode walled("8/8/8/4k3/8/8/PP6/KB6 w - - 0 1", 17);
    EXPECT_EQ(GetWhiteKingApproachDistance(walled.Root()), 255);

    EXPECT_EQ(ApproachDelta(255, 3), 6);
    EXPECT_EQ(ApproachDelta(3, 255), -6);
    EXPECT_EQ(ApproachDelta(255, 255), 0);
    EXPECT_EQ(ApproachDelta(2, 5), -3);
}

// When Black may pass on the odd squares the white king walks on them only,
// never letting a low black pawn through, and only where the boxed-in black
// king stays without a flight square with the white king standing there.
TEST(SecondPassPredicates, WhiteKingApproachWhenBlackMayPass)
{
    const struct {
        const char* fen;
        uint8_t distance;
    } cases[] = {
        // The king on c2 alone holds b1 against the b2 pawn: every step
        // towards h8 lets it through.
        {"7k/6pp/7N/8/8/8/1pK5/8 w - - 0 1", 255},
        // With the rook holding b1 the king is free to go: c2-d3-e4-f5-e6-f7
        // and on to g8.
        {"7k/6pp/7N/8/8/8/1pK5/R7 w - - 0 1", 5},
        // f7 is the only way in; the rook's line to g7 stops at the king
        // there, which then guards g7 itself: d3-e4-f5-e6-f7-g8.
        {"7k/R6p/6PN/8/8/3K4/8/8 w - - 0 1", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        TLongNode node(c.fen, 17);
        TChessboard& b = node.Root();
        b.m_moveFlags = static_cast<uint8_t>((b.m_moveFlags & ~MF_ONE_COLOR_MASK) | 1);
        const TChessboard before = b;
        EXPECT_EQ(GetWhiteKingApproachDistance(b), c.distance);
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    }
}

TEST(SecondPass, BlackPawnLetRunAndTheNoMoveTable)
{
    // The bishop that pinned the b2 pawn leaves the diagonal: the pawn
    // queens where nothing of White's takes it (+3, besides the +5 for
    // leaving the cornered king's diagonal); staying on it keeps the pin.
    TLongNode n("8/8/8/7K/8/2B5/1p6/k7 w - - 0 1");
    EXPECT_EQ(Scored(n.Root(), "c3b4").bonusCount, 5 + 3);
    EXPECT_EQ(Scored(n.Root(), "c3d4").bonusCount, 1);

    // The table's value lowers the final score by 100 for w = 1, and never
    // by less than 20 however large the value.
    const struct {
        int w, bonus, base;
    } cases[] = {{0, 0, 0}, {1, -24, -4}, {2, -24, -1}, {56, -4, -4}, {200, -4, -4}};
    for (const auto& c : cases) {
        TSecondPassMove m;
        ApplyNoMoveTableValue(c.w, m);
        EXPECT_EQ(m.bonusCount, c.bonus) << c.w;
        EXPECT_EQ(m.baseScore, c.base) << c.w;
    }
    EXPECT_TRUE(HasPassedWhitePawnBelow(test_support::BoardFromFen("k7/8/8/8/4P3/8/8/K7 w - - 0 1"), SquareOf("e7")));
    EXPECT_FALSE(HasPassedWhitePawnBelow(test_support::BoardFromFen("k7/8/5p2/8/4P3/8/8/K7 w - - 0 1"), SquareOf("e7")));
    EXPECT_FALSE(HasPassedWhitePawnBelow(test_support::BoardFromFen("k7/8/4p3/8/4P3/8/8/K7 w - - 0 1"), SquareOf("e7")));
}

// Against the node's running pawn that no white officer stops, the child's
// running pawn is played out only when it stands nearer promotion: the same
// h4 pawn is left alone (its push would cost +2 were it stoppable); the b2
// pawn the bishop unpins by leaving c1 queens (+3).
TEST(SecondPass, BlackPawnAdvanceAgainstAnUnstoppablePawn)
{
    const struct {
        const char *fen, *move;
        bool bUnstoppable;
        int bonus;
    } cases[] = {
        {"K7/8/k7/8/7p/8/8/N7 w - - 0 1", "a8b8", true, 0},
        {"K7/8/k7/8/7p/8/8/N7 w - - 0 1", "a8b8", false, 2},
        {"K7/8/8/8/7p/k7/1p6/2B5 w - - 0 1", "c1h6", true, 3},
        {"K7/8/8/8/7p/k7/1p6/2B5 w - - 0 1", "a8b8", true, 0},
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
        ASSERT_EQ(v.advancedBlackPawnSquare, SquareOf("h4")) << c.fen;
        v.bBlackPawnUnstoppable = c.bUnstoppable;
        TChessboard* child = PlayMove(n.Root(), c.move);
        ASSERT_NE(child, nullptr) << c.move;
        TSecondPassMove m;
        m.move = MoveOf(c.move);
        ScoreBlackPawnAdvance(n.Root(), *child, v, m);
        EXPECT_EQ(m.bonusCount, c.bonus) << c.fen << ' ' << c.move;
    }
}

// A queen promoted beside the white king on a square Black guards is no
// harmless promotion: the king cannot take it; a white rook that can is.
TEST(SecondPass, BlackQueenBesideTheWhiteKing)
{
    for (const auto& [fen, bonus] : {std::pair{"k7/8/8/7P/8/8/1p1K4/1NN4r w - - 0 1", 3},
                                     std::pair{"k1R5/8/8/7P/8/8/1p1K4/1NN4r w - - 0 1", 0}}) {
        TLongNode n(fen);
        TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
        v.advancedBlackPawnSquare = NO_SQUARE;
        TChessboard* child = PlayMove(n.Root(), "h5h6");
        ASSERT_NE(child, nullptr) << fen;
        TSecondPassMove m;
        m.move = MoveOf("h5h6");
        ScoreBlackPawnAdvance(n.Root(), *child, v, m);
        EXPECT_EQ(m.bonusCount, bonus) << fen;
    }
}

TEST(SecondPass, TwoKnightsKeepTheKingOnTheEdge)
{
    TLongNode n("7k/8/5N2/6N1/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(Scored(n.Root(), "g5e6").bonusCount, -2); // g7 now covered
    EXPECT_EQ(Scored(n.Root(), "g5h3").bonusCount, 2);
}

TEST(SecondPass, LoneQueenAgainstARunningPawn)
{
    // The e3 pawn outruns the white king: the queen goes in front of it.
    TLongNode n("k6K/8/8/8/8/4p3/Q7/8 w - - 0 1");
    TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
    EXPECT_EQ(v.blackPawnTarget, SquareOf("e2"));
    // Both queen moves win the pawn (2 more).
    EXPECT_EQ(Scored(n.Root(), "a2e2").bonusCount, -3 - 2);
    EXPECT_EQ(Scored(n.Root(), "a2b1").bonusCount, 0 - 2);
    // A white pawn beside the way: nobody runs.
    TLongNode p("k6K/8/8/8/8/4p3/Q4P2/8 w - - 0 1");
    EXPECT_EQ(AnalyzeSecondPassNode(p.Root(), TPreselectionFrame{}).blackPawnTarget, 255);
}

TEST(SecondPass, RunningPawnsAndTheRankCount)
{
    // Ranks count from the first: the a3 pawn runs from a king more than
    // three moves away, not from one three moves away.
    for (const auto& [fen, runs] : {std::pair{"k7/8/8/8/4K3/p7/8/8 w - - 0 1", true},
                                    std::pair{"k7/8/8/8/3K4/p7/8/8 w - - 0 1", false}}) {
        TLongNode n(fen);
        EXPECT_EQ(FindUncatchableBlackPawn(n.Root()), runs ? SquareOf("a3") : 255) << fen;
    }
    // Only a pawn on the second rank is held by the men that take on its
    // promotion square: two knights on a1 hold a2; two on a2 leave a3 free.
    const struct {
        const char* fen;
        const char* pawn;
        bool bHeld;
    } held[] = {
        {"k7/8/8/8/8/1N6/p1N5/7K w - - 0 1", "a2", true},
        {"k7/8/8/8/8/p1N5/8/2N4K w - - 0 1", "a3", false},
    };
    for (const auto& c : held) {
        TLongNode n(c.fen);
        const TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
        ASSERT_EQ(v.advancedBlackPawnSquare, SquareOf(c.pawn)) << c.fen;
        EXPECT_EQ(v.bBlackPawnHeld, c.bHeld) << c.fen;
    }
}

TEST(SecondPass, AdvancedBlackPawnUnstoppable)
{
    // The h3 pawn runs to h1: a knight that cannot get to its way in time
    // lets it run, one a jump from its way does not; a queen always gets
    // there in two moves; no running pawn, nothing to stop.
    const struct {
        const char* fen;
        bool bUnstoppable;
    } cases[] = {
        {"K7/8/k7/8/8/7p/8/N7 w - - 0 1", true},
        {"K7/8/k7/8/8/7p/5N2/8 w - - 0 1", false},
        {"K7/8/k7/8/8/7p/8/Q7 w - - 0 1", false},
        {"K7/8/k7/8/8/8/8/N7 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        EXPECT_EQ(AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{}).bBlackPawnUnstoppable, c.bUnstoppable) << c.fen;
    }
}

TEST(SecondPassPredicates, KnightAgainstBlackPawns)
{
    const TSquareList none{};
    const struct {
        const char* fen;
        const char* knight;
        const char* pawn;
        int rating;
    } cases[] = {
        {"k7/8/8/3p4/8/3N4/8/7K w - - 0 1", "d3", "d5", 2},   // below it on its file
        {"k7/8/8/3p4/8/6N1/8/7K w - - 0 1", "g3", "d5", 0},   // three files off
        {"k7/8/8/8/4p3/3N4/8/7K w - - 0 1", "d3", nullptr, 0}, // the e4 pawn takes it
        {"k7/8/8/1b1p4/8/3N4/8/7K w - - 0 1", "d3", "d5", 0}, // the bishop takes it
        {"k7/1N6/8/3p4/8/8/8/7K w - - 0 1", "b7", "d5", 0},   // beside the king, unguarded
    };
    for (const auto& c : cases) {
        TLongNode p(c.fen);
        const int pawn = c.pawn ? SquareOf(c.pawn) : 255;
        EXPECT_EQ(RateKnightAgainstBlackPawns(p.Root(), SquareOf(c.knight), pawn, none, none), c.rating) << c.fen;
    }
    // The lists count too: one pawn out of reach is enough for 0.
    TLongNode two("k7/8/8/3p3p/8/3N4/8/7K w - - 0 1");
    TSquareList listed{};
    listed.m_squares[listed.m_nCount++] = static_cast<uint8_t>(SquareOf("h5"));
    EXPECT_EQ(RateKnightAgainstBlackPawns(two.Root(), SquareOf("d3"), SquareOf("d5"), none, listed), 0);

    // A knight that stops the advanced pawn wins the race back from it; one
    // too far leaves the pawn winning.
    const struct {
        const char* fen;
        const char* knight;
        bool bNear;
    } races[] = {{"k6K/8/8/8/1N6/3p4/8/8 w - - 0 1", "b4", true}, {"k6K/8/8/8/8/3p4/8/7N w - - 0 1", "h1", false}};
    for (const auto& c : races) {
        TLongNode n(c.fen);
        const TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
        EXPECT_EQ(v.advancedBlackPawnSquare, SquareOf("d3")) << c.fen;
        EXPECT_EQ(v.knightStop[SquareOf(c.knight)], c.bNear ? 2 : 0) << c.fen;
        EXPECT_EQ(v.bBlackPawnWinsRace, !c.bNear) << c.fen;
    }
}

TEST(SecondPass, CapturesOfTargets)
{
    // The bonus a capture earns from the node's targets alone: the move
    // scored with the node's values, and again with the target forgotten.
    const auto gain = [](TChessboard& node, const char* text, const auto& forget) {
        TSecondPassNode v = AnalyzeSecondPassNode(node, TPreselectionFrame{});
        TSecondPassMove with, without;
        with.move = without.move = MoveOf(text);
        ScoreSecondPassMove(node, *PlayMove(node, text), v, with);
        forget(v);
        ScoreSecondPassMove(node, *PlayMove(node, text), v, without);
        return with.bonusCount - without.bonusCount;
    };
    const auto noGuard = [](TSecondPassNode& v) { v.blackPieceTargetSquare = 255; };
    const auto noPawns = [](TSecondPassNode& v) { v.targetSquares.m_nCount = 0; };

    // The rook alone guards b8, its king too far to take back: -3.
    TLongNode guard("7r/1P6/6k1/8/8/8/8/K6R w - - 0 1");
    EXPECT_EQ(AnalyzeSecondPassNode(guard.Root(), TPreselectionFrame{}).blackPieceTargetSquare, SquareOf("h8"));
    EXPECT_EQ(gain(guard.Root(), "h1h8", noGuard), -3);
    // Beside its king, with no second white man that reaches h8, the capture
    // earns nothing.
    TLongNode near("7r/1P4k1/8/8/8/8/8/K6R w - - 0 1");
    EXPECT_EQ(gain(near.Root(), "h1h8", noGuard), 0);

    // In the far lone-queen ending: whether White takes on such a pawn at
    // once (the queen from a3, not from a1).
    for (const auto& [fen, bReach] : {std::pair{"7k/8/3p4/3P4/8/Q7/8/7K w - - 0 1", true},
                                      std::pair{"7k/8/3p4/3P4/8/8/8/Q6K w - - 0 1", false}}) {
        TLongNode far(fen, 17);
        const TSecondPassNode w = AnalyzeSecondPassNode(far.Root(), TPreselectionFrame{});
        ASSERT_TRUE(w.bQueenEndgameFar) << fen;
        ASSERT_TRUE(w.targetSquares.Holds(static_cast<uint8_t>(SquareOf("d6")))) << fen;
        EXPECT_EQ(w.bSquaresReachable, bReach) << fen;
    }

    // The d6 pawn blocks the d5 pawn: taking it earns -2, and only that.
    // The same capture off the list is scored as freeing the pawn (-3).
    TLongNode blocker("k7/8/R2p4/3P4/8/8/8/7K w - - 0 1");
    const TSecondPassNode v = AnalyzeSecondPassNode(blocker.Root(), TPreselectionFrame{});
    ASSERT_EQ(v.targetSquares.m_nCount, 1);
    EXPECT_EQ(v.targetSquares.m_squares[0], SquareOf("d6"));
    EXPECT_TRUE(DoesCaptureFreeWhitePawn(*PlayMove(blocker.Root(), "a6d6")));
    EXPECT_EQ(gain(blocker.Root(), "a6d6", noPawns), 1);
}

TEST(SecondPass, LoneQueenCanWinTheRunningPawn)
{
    const struct {
        const char* fen;
        bool bWinnable;
    } cases[] = {
        {"k3Q2K/8/8/8/8/4p3/8/8 w - - 0 1", true},   // the queen attacks it down the file
        {"k6K/8/8/8/8/4p3/Q7/8 w - - 0 1", false},   // not attacked
        {"k6K/8/8/8/8/4p3/3Q4/8 w - - 0 1", false},  // the pawn takes the queen
        {"k3Q2K/8/8/8/6n1/4p3/8/8 w - - 0 1", false}, // the knight guards it
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        const TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
        ASSERT_EQ(v.blackPawnTarget, SquareOf("e2")) << c.fen;
        EXPECT_EQ(v.bBlackPawnWinnable, c.bWinnable) << c.fen;
    }
}

TEST(SecondPass, PawnPromotesWithoutBlacksMinorPiece)
{
    // The knight alone guards b8, the black king beside the pawn keeps it
    // from running: without the knight the pawn promotes under the queen's
    // cover of b8.
    TLongNode n("7Q/kP1n4/8/8/8/8/8/7K w - - 0 1");
    const TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
    ASSERT_NE(v.nLoneQueenClass, 0);
    ASSERT_EQ(v.blackMinorSquare, SquareOf("d7"));
    EXPECT_FALSE(v.bPawnPromotes);
    EXPECT_TRUE(v.bPawnPromotesOrMinorWeak);
    // From b6 the pawn cannot step to b7, which the black king guards.
    TLongNode back("7Q/k2n4/1P6/8/8/8/8/7K w - - 0 1");
    EXPECT_FALSE(AnalyzeSecondPassNode(back.Root(), TPreselectionFrame{}).bPawnPromotesOrMinorWeak);
}

TEST(SecondPassPredicates, WhiteKingChecker)
{
    TLongNode rook("7k/8/8/4r3/8/8/8/4K3 w - - 0 1");
    uint8_t square = 0;
    EXPECT_EQ(GetWhiteKingChecker(rook.Root(), square), BLACK_ROOK);
    EXPECT_EQ(square, SquareOf("e5"));
    EXPECT_EQ(AnalyzeSecondPassNode(rook.Root(), TPreselectionFrame{}).whiteKingCheckerSquare, SquareOf("e5"));
    // A double check at a node without a parent: the scan finds one checker.
    TLongNode twice("7k/8/8/4r3/8/3n4/8/4K3 w - - 0 1");
    const TPieceCode code = GetWhiteKingChecker(twice.Root(), square);
    EXPECT_TRUE((code == BLACK_ROOK && square == SquareOf("e5")) || (code == BLACK_KNIGHT && square == SquareOf("d3")));
    TLongNode none("7k/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(GetWhiteKingChecker(none.Root(), square), EMPTY);
    EXPECT_EQ(square, 255);
}

// One step always reaches, three never; two reach over a common neighbour
// White does not cover once the king has left its square.
TEST(SecondPassPredicates, TheBlackKingReachesASquareInOneOrTwoSafeSteps)
{
    const struct {
        const char* fen;
        const char* square;
        bool bReaches;
    } cases[] = {
        {"8/8/8/8/4k3/8/8/7K b - - 0 1", "f5", true},
        {"8/8/8/8/4k3/8/8/7K b - - 0 1", "g6", true},
        {"8/8/8/8/4k3/8/8/7K b - - 0 1", "h4", false},
        // f5, the one square between, is the bishop's once the king steps off e4.
        {"8/8/8/8/4k3/8/2B5/7K b - - 0 1", "g6", false},
        {"8/8/8/8/4k3/8/2B5/7K b - - 0 1", "d5", true},
        // The rook covers d5, e5 and f5; behind the knight on d5 only d5.
        {"8/8/8/R7/4k3/8/8/7K b - - 0 1", "e6", false},
        {"8/8/8/R2n4/4k3/8/8/7K b - - 0 1", "e6", true},
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        const TChessboard before = n.Root();
        EXPECT_EQ(IsSquareInBlackKingReach(n.Root(), SquareOf(c.square)), c.bReaches) << c.fen << " " << c.square;
        EXPECT_EQ(std::memcmp(&before, &n.Root(), sizeof before), 0) << c.fen;
    }
}

TEST(SecondPassPredicates, BlackKingStepsAndListedSquares)
{
    const struct {
        const char* fen;
        bool bSteps;
    } steps[] = {
        {"8/8/8/8/8/8/8/k6K b - - 0 1", true},    // b2 is off the edge
        {"1R6/8/8/8/8/8/8/k6K b - - 0 1", false}, // only a2 is free, on the edge
        {"8/8/8/8/8/8/1Q6/k6K b - - 0 1", true},  // the loose queen is a step
        {"8/8/8/8/8/2K5/1Q6/k7 b - - 0 1", false},
        {"8/8/8/8/8/8/1k6/7K b - - 0 1", true},   // c3 is farther in than b2
        {"8/8/8/8/8/3R4/1k6/7K b - - 0 1", false},
    };
    for (const auto& c : steps) {
        TLongNode n(c.fen);
        EXPECT_EQ(CanBlackKingStepAwayFromEdge(n.Root()), c.bSteps) << c.fen;
    }
    const auto listOf = [](std::initializer_list<const char*> squares) {
        TSquareList list;
        for (const char* q : squares)
            list.m_squares[list.m_nCount++] = static_cast<uint8_t>(SquareOf(q));
        return list;
    };
    TLongNode n("4k3/8/7p/p7/2p5/8/8/R1R1K3 w - - 0 1");
    EXPECT_EQ(RateListedSquaresNearWhiteKing(n.Root(), listOf({"c4"})), 1);
    EXPECT_EQ(RateListedSquaresNearWhiteKing(n.Root(), listOf({"c4", "a5"})), 2); // an edge square after an inner one
    EXPECT_EQ(RateListedSquaresNearWhiteKing(n.Root(), listOf({"h6"})), 0);
    EXPECT_EQ(RateListedSquaresNearWhiteKing(n.Root(), listOf({})), 0);
}

TEST(SecondPassPredicates, PawnCaptureSafeFromPromotion)
{
    const struct {
        const char* fen;
        bool bSafe;
    } cases[] = {
        {"2k5/8/8/8/8/R7/p6p/4K3 w - - 0 1", false}, // Rxa2 lets h2 queen
        {"2k5/8/8/8/8/R7/p6p/6K1 w - - 0 1", true},  // the king holds h1
        {"k7/8/8/8/8/R7/p6p/4K3 w - - 0 1", true},   // Rxa2 gives check
        {"2k5/8/8/8/8/R7/p7/4K3 w - - 0 1", true},   // no other pawn
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        const TChessboard before = n.Root();
        EXPECT_EQ(IsPawnCaptureSafeFromPromotion(n.Root(), SquareOf("a3"), SquareOf("a2")), c.bSafe) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &n.Root(), sizeof before), 0) << c.fen;
    }
}

TEST(SecondPassPredicates, BlackPawnWeakness)
{
    TBlackPawnWeakness w;
    TLongNode none("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(AnalyseBlackPawnWeakness(none.Root(), w, nullptr), 0);
    EXPECT_EQ(w.nearestLoose, 8);
    EXPECT_EQ(w.nearestUnprotected, 8);

    // The rook wins a2.  (Whether a black man can still help it rests on the
    // key-line test, not built yet: its stand-in lets every man help.)
    TLongNode loose("4k3/8/8/8/8/8/p7/R3K3 w - - 0 1");
    const TChessboard before = loose.Root();
    EXPECT_EQ(AnalyseBlackPawnWeakness(loose.Root(), w, nullptr), 1);
    EXPECT_EQ(std::memcmp(&before, &loose.Root(), sizeof before), 0);
    EXPECT_EQ(w.attacked, 1);
    EXPECT_EQ(w.attackedLow, 1);
    EXPECT_EQ(w.winnable, 1);
    EXPECT_EQ(w.winnableLow, 1);
    EXPECT_EQ(w.nearestLoose, 4);
    EXPECT_EQ(w.nearestUnprotected, 4);

    // Guarded by b3: attacked, not winnable, not loose.
    TLongNode guarded("4k3/8/8/8/8/1p6/p7/R3K3 w - - 0 1");
    TSquareList list;
    list.m_squares[list.m_nCount++] = static_cast<uint8_t>(SquareOf("a2"));
    list.m_squares[list.m_nCount++] = static_cast<uint8_t>(SquareOf("c5")); // no pawn there: dropped
    EXPECT_EQ(AnalyseBlackPawnWeakness(guarded.Root(), w, &list), 1);
    EXPECT_EQ(w.attacked, 1);
    EXPECT_EQ(w.winnable, 0);
    EXPECT_EQ(w.nearestLoose, 8);
    EXPECT_EQ(w.nearestUnprotected, 8);
    // A single attacker next to the black king does not win the pawn.
    TLongNode near("8/8/8/8/8/8/pk6/R3K3 w - - 0 1");
    AnalyseBlackPawnWeakness(near.Root(), w, nullptr);
    EXPECT_EQ(w.attacked, 1);
    EXPECT_EQ(w.winnable, 0);
    EXPECT_EQ(w.nearestLoose, 8);
    EXPECT_EQ(w.nearestUnprotected, 4);
}

TEST(SecondPassPredicates, OfficerEnPrisePinsAndTheFileBelow)
{
    const struct {
        const char* fen;
        bool bEnPrise;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
        {"4k3/3R4/8/8/8/8/8/4K3 w - - 0 1", true},      // beside the king, loose
        {"4k3/3R4/2K5/8/8/8/8/8 w - - 0 1", false},     // ... guarded
        {"4k3/8/8/8/8/1n6/8/R3K3 w - - 0 1", true},     // the knight takes a1
        {"4k3/8/8/8/4R3/1n6/8/R3K3 b - - 0 1", false},  // in check only the checker counts
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        EXPECT_EQ(IsWhiteOfficerEnPrise(n.Root()), c.bEnPrise) << c.fen;
    }
    const struct {
        const char* fen;
        const char* from;
        bool bPins;
    } pins[] = {
        {"4k3/4n3/8/8/4Q3/8/8/4K3 w - - 0 1", "e4", true},   // the knight on the file
        {"4k3/4r3/8/8/4Q3/8/8/4K3 w - - 0 1", "e4", false},  // a rook moves along it
        {"4k3/4b3/8/8/4R3/8/8/4K3 w - - 0 1", "e4", true},   // a bishop does not
        {"4k3/3r4/8/8/Q7/8/8/4K3 w - - 0 1", "a4", true},    // a rook on the diagonal
        {"4k3/3b4/8/8/Q7/8/8/4K3 w - - 0 1", "a4", false},
        {"4k3/4p3/8/8/4Q3/8/8/4K3 w - - 0 1", "e4", false},  // a pawn
        {"4k3/8/8/8/4Q3/8/8/4K3 w - - 0 1", "e4", false},    // nothing between
        {"4k3/4n3/8/8/4B3/8/8/4K3 w - - 0 1", "e4", false},  // a bishop on a file
    };
    for (const auto& c : pins) {
        TLongNode n(c.fen);
        EXPECT_EQ(PinsBlackPieceToKing(n.Root(), SquareOf(c.from)), c.bPins) << c.fen;
    }
    TLongNode covered("4k3/8/8/4p3/8/8/8/4R1K1 w - - 0 1");
    EXPECT_TRUE(IsFileBelowCoveredByWhite(covered.Root(), SquareOf("e5")));
    TLongNode open("7k/8/8/4p3/8/8/8/6K1 w - - 0 1");
    EXPECT_FALSE(IsFileBelowCoveredByWhite(open.Root(), SquareOf("e5")));
}

TEST(SecondPassPredicates, BlackKingChecker)
{
    const struct {
        const char* fen;
        const char* checker; // nullptr: none
    } cases[] = {
        {"4k3/8/8/8/8/8/8/K3R3 b - - 0 1", "e1"},
        {"8/8/8/4k3/3P4/8/8/K7 b - - 0 1", "d4"},   // a pawn below it
        {"8/8/3P4/4k3/8/8/8/K7 b - - 0 1", nullptr}, // above it a pawn gives no check
        {"8/8/8/4k3/8/5N2/8/K7 b - - 0 1", "f3"},
        {"8/8/8/4k3/8/8/4R3/K3Q3 b - - 0 1", "e2"},  // the first man on the file only
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        EXPECT_EQ(FindCheckingPiece(n.Root()), c.checker ? SquareOf(c.checker) : 255) << c.fen;
    }
    // The node's own checker byte; in a double check at the root, the scan.
    TLongNode single("4k3/8/8/8/8/8/8/K3R3 b - - 0 1");
    EXPECT_EQ(GetCheckingPieceSquare(single.Root()), SquareOf("e1"));
    TLongNode none("4k3/8/8/8/8/8/8/K6R b - - 0 1");
    EXPECT_EQ(GetCheckingPieceSquare(none.Root()), -1);
    TLongNode twice("4k3/8/3N4/8/8/8/8/K3R3 b - - 0 1");
    ASSERT_EQ(twice.Root().m_blackKingChecker, DOUBLE_CHECK);
    const int square = GetCheckingPieceSquare(twice.Root());
    EXPECT_TRUE(square == SquareOf("e1") || square == SquareOf("d6")) << square;
}

TEST(SecondPass, KingInAPawnEnding)
{
    // Towards the loose d5 pawn and the own loose a2 pawn: one king step in
    // the distance code's high part, two lines nearer, and nearer a2.
    TLongNode n("7k/8/8/3p4/8/8/P7/4K3 w - - 0 1");
    const TSecondPassMove towards = Scored(n.Root(), "e1d2");
    EXPECT_EQ(towards.bonusCount, -1);
    EXPECT_EQ(towards.baseScore, -3);
    const TSecondPassMove away = Scored(n.Root(), "e1f1");
    EXPECT_EQ(away.bonusCount, 0);
    EXPECT_EQ(away.baseScore, 2);

    TSquareList list;
    list.m_squares[0] = static_cast<uint8_t>(SquareOf("c2"));
    list.m_nCount = 1;
    EXPECT_EQ(MinDistanceCodeToSquares(SquareOf("a1"), list), 35);
    list.m_nCount = 0;
    EXPECT_EQ(MinDistanceCodeToSquares(SquareOf("a1"), list), 127);
    EXPECT_EQ(MaxDistanceCodeToSquares(SquareOf("a1"), list), -1);
}

TEST(SecondPass, KingCheckedByALoneRook)
{
    // Beside the rook both squares it would check from are the king's;
    // further off one stays open.
    TLongNode n("7k/8/8/8/r1K5/8/8/8 w - - 0 1");
    EXPECT_EQ(Scored(n.Root(), "c4b5").baseScore, -3);
    EXPECT_EQ(Scored(n.Root(), "c4d5").baseScore, 0);
    TLongNode take("7k/8/8/8/2rK4/8/P7/8 w - - 0 1");
    // Taking it: -1, and -2 for Black's last officer.
    EXPECT_EQ(Scored(take.Root(), "d4c4").baseScore, -1 - 2);
}

TEST(SecondPass, KingBetweenTheRooksPawnFiles)
{
    // A lone rook against pawns on the b- and f-files: the white king goes
    // for them and stays between the two files, near the black king's.
    TLongNode n("8/8/8/4k3/8/1p4K1/1p3p2/7R w - - 0 1");
    const TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
    ASSERT_TRUE(v.bRookVsPawns);
    EXPECT_EQ(Scored(n.Root(), "g3f3").bonusCount, -2 - 2 - 2); // and it wins the f2 pawn
    EXPECT_EQ(Scored(n.Root(), "g3h4").bonusCount, 3);
    // Taking on a pattern file: 4 more, besides what the capture itself weighs.
    EXPECT_LE(Scored(n.Root(), "g3f2").bonusCount, -2 - 2 - 4);
}

TEST(SecondPassPredicates, HelplessAfterCapture)
{
    // A king that can still walk is not helpless; mate is, stalemate is not.
    TLongNode walk("6k1/5ppp/8/8/8/8/7K/r3R3 w - - 0 1");
    TChessboard* child = PlayMove(walk.Root(), "e1a1");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(IsBlackHelplessAfterCapture(*child));
    TLongNode mate("6k1/5ppp/8/8/8/8/7K/r3R3 w - - 0 1");
    TChessboard* mated = PlayMove(mate.Root(), "e1e8");
    ASSERT_NE(mated, nullptr);
    EXPECT_TRUE(IsBlackHelplessAfterCapture(*mated));
    TLongNode stale("7k/5K1p/7P/8/8/8/8/nR6 w - - 0 1");
    TChessboard* stalemated = PlayMove(stale.Root(), "b1a1");
    ASSERT_NE(stalemated, nullptr);
    EXPECT_FALSE(IsBlackHelplessAfterCapture(*stalemated));
}

TEST(SecondPassPredicates, HelplessAfterFarPawnCapture)
{
    // Rxa6 took a pawn far from the black king, whose only move ...d6 blocks
    // the d5 pawn: Rxd6 takes the blocker and the pawn runs, so Black is
    // helpless.  The same capture of a knight, or a rook with no way to d6,
    // leaves the blocked pawn as it is.  With a white knight on f6 the rook
    // still takes on d6 and frees the pawn; after the capture of a knight the
    // blocked pawn does not count.
    struct TCase {
        const char* fen;
        bool bHelpless;
    };
    const TCase cases[] = {
        {"7k/3p1K2/p5P1/3P4/8/8/8/R7 w - - 0 1", true},
        {"7k/3p1K2/n5P1/3P4/8/8/8/R7 w - - 0 1", false},
        {"7k/3p1K2/pN4P1/3P4/8/8/8/R7 w - - 0 1", false},
        {"7k/3p1K2/p4N2/3P4/8/8/8/R7 w - - 0 1", true},
        {"7k/3p1K2/n4N2/3P4/8/8/8/R7 w - - 0 1", false},
    };
    for (const TCase& c : cases) {
        TLongNode n(c.fen);
        TChessboard* child = PlayMove(n.Root(), "a1a6");
        ASSERT_NE(child, nullptr) << c.fen;
        EXPECT_EQ(IsBlackHelplessAfterCapture(*child), c.bHelpless) << c.fen;
    }
}

TEST(SecondPassPredicates, CaptureFreesWhitePawn)
{
    // The knight on d6 alone guarded e8, the e-pawn's promotion square.
    TLongNode n("7k/8/3n4/4P3/8/8/8/3RK3 w - - 0 1");
    TChessboard* freed = PlayMove(n.Root(), "d1d6");
    ASSERT_NE(freed, nullptr);
    EXPECT_TRUE(DoesCaptureFreeWhitePawn(*freed));
    // A black bishop guards e8 as well.
    TLongNode m("7k/8/3n4/1b2P3/8/8/8/3RK3 w - - 0 1");
    TChessboard* guarded = PlayMove(m.Root(), "d1d6");
    ASSERT_NE(guarded, nullptr);
    EXPECT_FALSE(DoesCaptureFreeWhitePawn(*guarded));
    // The knight on e6 blocked the e5 pawn; the f6 pawn beside it still
    // stops the pawn once the knight is gone.
    TLongNode beside("7k/8/4np2/4P3/2B5/8/8/K7 w - - 0 1");
    TChessboard* stopped = PlayMove(beside.Root(), "c4e6");
    ASSERT_NE(stopped, nullptr);
    EXPECT_FALSE(DoesCaptureFreeWhitePawn(*stopped));
    TLongNode alone("7k/8/4n3/4P3/2B5/8/8/K7 w - - 0 1");
    TChessboard* free = PlayMove(alone.Root(), "c4e6");
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(DoesCaptureFreeWhitePawn(*free));
}

TEST(SecondPass, StalemateTrapRestartsThePassOnce)
{
    // After Kf8 the rook's capture of a pawn pushed to b1 leaves the boxed
    // black king no move: the pass starts again, and in the second run the
    // check g7+ weighs three bonus points (twelve) more.
    const char* fen = "7k/5K2/6P1/8/8/8/1p6/R7 w - - 0 1";
    TLongNode a(fen);
    std::vector<TMove> alone = Moves({"g6g7"});
    ASSERT_EQ(RunPass(a.Root(), alone), 1);
    TLongNode b(fen);
    std::vector<TMove> both = Moves({"f7f8", "g6g7"});
    ASSERT_EQ(RunPass(b.Root(), both), 2);
    const TMove& check = both[0] == MoveOf("g6g7") ? both[0] : both[1];
    EXPECT_EQ(SecondPassScoreOf(check), SecondPassScoreOf(alone[0]) - 12);

    TSecondPassNode v = AnalyzeSecondPassNode(b.Root(), TPreselectionFrame{});
    EXPECT_EQ(v.advancedBlackPawnSquare, SquareOf("b2"));
    TSecondPassMove m;
    m.move = MoveOf("f7f8");
    TChessboard* child = PlayMove(b.Root(), "f7f8");
    ASSERT_NE(child, nullptr);
    ScoreAdvancedBlackPawn(b.Root(), *child, v, m);
    EXPECT_TRUE(m.bStalemateTrap);
}

// White's hold on the push square of a pawn one step from promotion: a move
// that gives it up is put back, on the base score too with two officers. A
// move that takes the pawn is judged the same way, with White's taker lifted
// from the pawn's square for the count: here no other man holds b1.
TEST(SecondPass, HoldOnTheAdvancedPawnsPushSquare)
{
    const struct {
        const char* move;
        int bonus, base;
    } cases[] = {{"b5c5", 1, 6}, {"b5b2", 1, 6}, {"b5b6", 0, 0}};
    for (const auto& c : cases) {
        TLongNode n("k7/8/8/1R6/8/8/1p6/4K2N w - - 0 1");
        TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
        ASSERT_EQ(v.advancedBlackPawnSquare, SquareOf("b2"));
        ASSERT_TRUE(v.bBlackPawnHeld);
        TSecondPassMove m;
        m.move = MoveOf(c.move);
        TChessboard* child = PlayMove(n.Root(), c.move);
        ASSERT_NE(child, nullptr) << c.move;
        ScoreAdvancedBlackPawn(n.Root(), *child, v, m);
        EXPECT_EQ(m.bonusCount, c.bonus) << c.move;
        EXPECT_EQ(m.baseScore, c.base) << c.move;
    }
    // The white king taking the pawn is lifted and put back whole.
    TLongNode k("k7/8/8/8/8/8/1pK5/7R w - - 0 1");
    TSecondPassNode v;
    v.advancedBlackPawnSquare = static_cast<uint8_t>(SquareOf("b2"));
    TChessboard* child = PlayMove(k.Root(), "c2b2");
    ASSERT_NE(child, nullptr);
    const TChessboard after = *child;
    TSecondPassMove m;
    m.move = MoveOf("c2b2");
    ScoreAdvancedBlackPawn(k.Root(), *child, v, m);
    EXPECT_EQ(std::memcmp(child->m_squares, after.m_squares, sizeof after.m_squares), 0);
    EXPECT_EQ(child->WhiteKingSquare(), SquareOf("b2"));
}

// The advanced pawn's ways forward after a quiet White move: a capture down
// to the left onto an unguarded path counts 4 from the second rank (and 2 on
// the base score), 3 a rank higher; a guarded target closes the way, and the
// push then counts 3 onto a square White does not hold.
TEST(SecondPass, TheAdvancedPawnsWaysForwardPutTheMoveBack)
{
    const struct {
        const char* fen;
        const char* pawn;
        int bonus, base;
    } cases[] = {
        {"7k/8/8/8/6K1/8/2p5/1N6 w - - 0 1", "c2", 4, 2},
        {"7k/8/8/8/6K1/2p5/1N6/8 w - - 0 1", "c3", 3, 0},
        {"7k/8/8/8/6K1/8/2p5/RN6 w - - 0 1", "c2", 3, 2}, // the rook guards b1, c1 is free
        {"7k/8/8/8/6K1/8/2p5/RNn5 w - - 0 1", "c2", 0, 0}, // ... and a man on c1 stops the push
        {"7k/8/8/8/6K1/B7/2p5/RN6 w - - 0 1", "c2", 0, 0}, // ... or White's bishop holds c1
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        TSecondPassNode v;
        v.advancedBlackPawnSquare = static_cast<uint8_t>(SquareOf(c.pawn));
        TSecondPassMove m;
        m.move = MoveOf("g4g5");
        TChessboard* child = PlayMove(n.Root(), "g4g5");
        ASSERT_NE(child, nullptr);
        ScoreBlackPawnWays(n.Root(), *child, v, m);
        EXPECT_EQ(m.bonusCount, c.bonus) << c.fen;
        EXPECT_EQ(m.baseScore, c.base) << c.fen;
    }
    // A check leaves the pawn's ways to the race tests.
    TLongNode checks("7k/8/8/8/6K1/8/2p5/1N4R1 w - - 0 1");
    TSecondPassNode v;
    v.advancedBlackPawnSquare = static_cast<uint8_t>(SquareOf("c2"));
    TSecondPassMove m;
    m.move = MoveOf("g1h1");
    TChessboard* child = PlayMove(checks.Root(), "g1h1");
    ASSERT_NE(child, nullptr);
    ScoreBlackPawnWays(checks.Root(), *child, v, m);
    EXPECT_EQ(m.bonusCount, 0);
}

// A quiet move after which the black king is no longer far from its pawn
// (the race lost for White) while the white king is no nearer to it: the
// move goes back by eight bonus points.
TEST(SecondPass, ALostRaceWithTheWhiteKingNoNearerPutsTheMoveBack)
{
    TLongNode n("8/8/8/8/2k5/8/1p6/7K w - - 0 1");
    TSecondPassNode v;
    v.watchedPawnsA.m_squares[0] = static_cast<uint8_t>(SquareOf("b2"));
    v.watchedPawnsA.m_nCount = 1;
    v.watchedPawns = v.watchedPawnsA;
    TChessboard* child = PlayMove(n.Root(), "h1g1");
    ASSERT_NE(child, nullptr);
    for (const bool bFar : {true, false}) {
        v.bBlackKingFarFromPawns = bFar;
        TSecondPassMove m;
        m.move = MoveOf("h1g1");
        m.movedPiece = WHITE_KING;
        ScoreBlackPawnRace(n.Root(), *child, v, m);
        EXPECT_EQ(m.bonusCount, bFar ? 8 : 0);
        EXPECT_EQ(m.baseScore, 0);
    }
}

// In a locked position a king capture outside the guarded chains goes well
// forward (-6), inside one with two pawns to go for only -1; a king step
// next to a black officer costs one more.
TEST(SecondPass, LockedPositionKingCaptures)
{
    TLongNode n("7k/8/8/8/3n4/3p4/3K4/8 w - - 0 1");
    TChessboard* child = PlayMove(n.Root(), "d2d3");
    ASSERT_NE(child, nullptr);
    TSecondPassNode v;
    v.bLockedPosition = true;
    std::fill(std::begin(v.routeStep), std::end(v.routeStep), uint8_t{255});
    std::fill(std::begin(v.detourStep), std::end(v.detourStep), uint8_t{255});
    const auto score = [&](const TSecondPassNode& values) {
        TSecondPassMove m;
        m.move = MoveOf("d2d3");
        m.movedPiece = WHITE_KING;
        m.capturedPiece = BLACK_PAWN;
        ScoreLockedKingMove(n.Root(), *child, values, m);
        return m.bonusCount;
    };
    EXPECT_EQ(score(v), -7); // -6, and the knight d4 beside d3 (not beside d2)
    v.defendedChains.m_squares[v.defendedChains.m_nCount++] = static_cast<uint8_t>(SquareOf("d3"));
    v.listP.m_squares[v.listP.m_nCount++] = static_cast<uint8_t>(SquareOf("d3"));
    v.listQ.m_squares[v.listQ.m_nCount++] = static_cast<uint8_t>(SquareOf("h7"));
    EXPECT_EQ(score(v), -2);
    v.bLockedPosition = false;
    EXPECT_EQ(score(v), 0);
}

namespace {

// A corpus position as a 13-ply node without heuristics, with its legal
// White moves in generation order.
std::vector<TMove> LegalMovesAtLongNode(TChessboard& root)
{
    root.m_specialHeuristics = 0;
    root.m_heurParams = ComputeHeurParams(root);
    TMove generated[MOVE_LIST_SIZE];
    int count = 0;
    if (root.m_whiteKingChecker != NO_CHECK)
        count = root.GenerateWhiteMovesOutOfCheck(generated);
    else
        for (int s = 0; s < 64; ++s)
            if (IsWhitePiece(root.m_squares[s]))
                count += root.GenerateWhiteMovesFromSquare(s, generated + count);
    std::vector<TMove> legal;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(root);
        TMove m = generated[i];
        if (child.MakeWhiteMove(m))
            legal.push_back(generated[i]);
    }
    return legal;
}

} // namespace

// Over the whole corpus: the pass keeps exactly the legal moves, in some
// order, and leaves the node as it was.
TEST(SecondPass, KeepsTheLegalMovesOfTheCorpus)
{
    for (const test_support::TCorpusEntry& entry : test_support::LoadCorpus()) {
        TLongNode n((entry.m_fen + " 0 1").c_str(), 13);
        TChessboard& root = n.Root();
        const std::vector<TMove> legal = LegalMovesAtLongNode(root);
        std::vector<TMove> moves(legal);
        const TChessboard before = root;
        const uint8_t kept = RunPass(root, moves);
        EXPECT_EQ(std::memcmp(&root, &before, sizeof root), 0) << entry.m_fen;
        ASSERT_EQ(kept, legal.size()) << entry.m_fen;
        for (const TMove& m : legal)
            EXPECT_NE(std::find(moves.begin(), moves.end(), m), moves.end()) << entry.m_fen;
    }
}

// The whole of preselection, whichever pass each node takes, keeps them too.
TEST(SecondPassLong, PreselectionKeepsTheLegalMovesOfTheCorpus)
{
    for (const test_support::TCorpusEntry& entry : test_support::LoadCorpus()) {
        TLongNode n((entry.m_fen + " 0 1").c_str(), 13);
        TChessboard& root = n.Root();
        const std::vector<TMove> legal = LegalMovesAtLongNode(root);
        std::vector<TMove> moves(legal);
        uint8_t nMate = 0, nMarked = 0;
        const uint8_t nSearched =
            PreselectWhiteMoves(root, static_cast<uint8_t>(moves.size()), moves.data(), &nMate, &nMarked, 0, nullptr);
        EXPECT_EQ(nMate, 0) << entry.m_fen;
        ASSERT_EQ(nSearched, legal.size()) << entry.m_fen;
        for (const TMove& m : legal)
            EXPECT_NE(std::find(moves.begin(), moves.end(), m), moves.end()) << entry.m_fen;
    }
}

// A capture that costs White officers passing the neighbourhood test: -3
// on the bonus when the capturer is a pawn or the king, or stays (after a
// discovered check even when Black can retake), nothing when it is lost again.
TEST(SecondPass, CaptureThatCostsOfficerMobility)
{
    const struct {
        const char* fen;
        const char* move;
        uint8_t nodeCount;
        int bonus;
    } cases[] = {
        {"4k3/8/8/8/8/3p4/4P3/K7 w - - 0 1", "e2d3", 9, -3},         // a pawn takes
        {"4k3/3p4/8/8/8/8/8/K2R4 w - - 0 1", "d1d7", 9, 0},          // lost at the king
        {"4k3/3p4/8/1B6/8/8/8/K2R4 w - - 0 1", "d1d7", 9, -3},       // defended at the king: it stays
        {"4k3/8/1p6/2p5/8/8/8/K1R5 w - - 0 1", "c1c5", 9, 0},        // retaken
        {"4k3/8/8/2p5/8/8/8/K1R5 w - - 0 1", "c1c5", 9, -3},         // stays
        {"4k3/8/1p6/2p5/4N3/8/8/K3R3 w - - 0 1", "e4c5", 9, -3},     // discovered check
        {"4k3/8/1p6/2p5/4N3/8/8/K7 w - - 0 1", "e4c5", 9, 0},        // the same without it
        {"4k3/8/8/2p5/8/8/8/K1R5 w - - 0 1", "c1c5", 0, 0},          // nothing to lose
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        TChessboard* child = PlayMove(n.Root(), c.move);
        ASSERT_NE(child, nullptr) << c.fen;
        TSecondPassNode v;
        v.pieceCountValue = c.nodeCount;
        TSecondPassMove m;
        m.move = MoveOf(c.move);
        ScoreOfficerMobilityLost(*child, v, m);
        EXPECT_EQ(m.bonusCount, c.bonus) << c.fen << " " << c.move;
    }
}

// White wins back what every reply takes, and two more: mated counts as won,
// stalemated as lost; a single interposition that White takes with mate wins.
TEST(SecondPassPredicates, WhiteRegainsAfterEveryReply)
{
    const struct {
        const char* fen;
        bool bRegains;
    } cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", true},          // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false},         // stalemated
        {"R6k/8/6K1/8/8/8/8/4r3 b - - 0 1", true},         // Re8 Rxe8 mate
        {"R6k/8/5nK1/8/8/8/8/4r3 b - - 0 1", false},       // the interposer is guarded
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen, 12);
        TChessboard& board = n.Root();
        const TChessboard before = board;
        EXPECT_EQ(DoesWhiteRegainAfterEveryReply(board, 1, -1), c.bRegains) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &board, sizeof before), 0) << c.fen;
    }
    // Winning back means taking more than a pawn at some move: the rook
    // collecting the two loose b-pawns one by one, two pawns' worth, does
    // not count.
    TLongNode pawns("7k/1p6/8/1p6/8/8/8/1R4K1 b - - 0 1", 12);
    EXPECT_FALSE(DoesWhiteRegainAfterEveryReply(pawns.Root(), 3, -1));
}

// SH_CAPTUREKNIGHT: rooks and queens on the knight's line, or taking it,
// come first, and so does the rook's square two lines beyond it; bishops
// go for the squares three lines from it while the black king is off the
// edge.
TEST(SecondPass, KnightHunt)
{
    const struct {
        const char* fen;
        const char* move;
        int base, bonus; // with the hunt; base only where the hunt replaces the other tests
        bool bBase;
    } cases[] = {
        {"7k/8/8/3n4/8/8/8/R3K3 w - - 0 1", "a1d1", 0, -1, false},  // on its file
        {"7k/8/8/3n4/8/8/8/R3K3 w - - 0 1", "a1b1", 0, -1, false},  // the rook's square
        {"7k/8/8/3n4/8/8/8/R3K3 w - - 0 1", "a1a2", 0, 0, false},
        {"7k/8/8/R2n4/8/8/8/4K3 w - - 0 1", "a5d5", 0, -3, true},   // taken, no approach
        {"7k/8/4p3/3n4/8/8/8/R3K3 w - - 0 1", "a1d1", 0, 0, false}, // protected
        {"8/8/8/2n5/4k3/8/8/1B2K3 w - - 0 1", "b1c2", -1, -2, true}, // three lines below it, checking
        {"8/B6p/8/2n5/4k3/8/8/4K3 w - - 0 1", "a7c5", 0, -2, true},
        {"8/7p/8/2n2B2/4k3/8/8/4K3 w - - 0 1", "f5g6", 3, 0, true}, // leaving such a square
        // Bd3-e4 uncovers the rook on the king: the f5 pawn, pinned on no
        // line, counts as taking on e4 though the check forbids it now.
        {"8/4n3/3k4/5p2/8/3B4/8/K2R4 w - - 0 1", "d3e4", 0, 0, false},
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        TChessboard& node = n.Root();
        node.m_specialHeuristics = SH_CAPTUREKNIGHT;
        TChessboard* child = PlayMove(node, c.move);
        ASSERT_NE(child, nullptr) << c.fen;
        TSecondPassNode v = AnalyzeSecondPassNode(node, TPreselectionFrame{});
        ASSERT_LT(v.knightSquare, 64) << c.fen;
        TSecondPassMove m;
        m.move = MoveOf(c.move);
        m.movedPiece = node.m_squares[m.move.m_from];
        m.checkClass = ClassifyCheckingPiece(*child);
        ScoreByMovedPiece(node, *child, v, m);
        EXPECT_EQ(m.bonusCount, c.bonus) << c.fen << " " << c.move;
        if (c.bBase) {
            EXPECT_EQ(m.baseScore, c.base) << c.fen << " " << c.move;
        }
    }
    TLongNode n("7k/8/8/3n4/8/8/8/R3K3 w - - 0 1");
    n.Root().m_specialHeuristics = SH_CAPTUREKNIGHT;
    TSecondPassNode v;
    AnalyzeKnightHunt(n.Root(), v);
    EXPECT_EQ(v.rookTargetSquare, SquareOf("b1"));
    n.Root().m_specialHeuristics = 0;
    TSecondPassNode off;
    AnalyzeKnightHunt(n.Root(), off);
    EXPECT_EQ(off.knightSquare, 255);
}

TEST(SecondPassPredicates, CheckForcesTheKingToTheEdge)
{
    const struct {
        const char* fen;
        bool bForced;
    } cases[] = {
        {"8/1k6/2Q5/3K4/8/8/8/8 b - - 0 1", true},    // only a7 and b8 are left
        {"7k/8/8/8/8/8/8/K5Q1 b - - 0 1", false},     // no check
        {"8/1k6/2Q5/8/8/8/8/7K b - - 0 1", false},    // the king takes the queen
        {"2r5/1k6/2Q5/3K4/8/8/8/8 b - - 0 1", false}, // the rook takes it
        {"8/1k2n3/8/8/4Q3/8/8/7K b - - 0 1", false},  // the knight interposes
        {"8/2k5/8/4Q3/8/8/8/7K b - - 0 1", false},    // Kb6 keeps the edge distance, unmated
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen, 20);
        EXPECT_EQ(DoesCheckForceKingToEdge(n.Root()), c.bForced) << c.fen;
    }
}

TEST(SecondPassPredicates, BlackForcesAManOntoASquare)
{
    const struct {
        const char* fen;
        const char* square;
        int plies;
        bool bReaches;
    } cases[] = {
        {"8/8/8/4k3/8/8/3P4/4K3 b - - 0 1", "e4", 1, true},   // the king steps there
        {"8/8/8/4k3/8/5P2/8/4K3 b - - 0 1", "e4", 1, false},  // White covers it
        {"8/8/8/8/4k3/8/8/1K6 b - - 0 1", "e2", 3, true},     // in two steps
        {"8/8/8/8/4k3/8/8/1K6 b - - 0 1", "e2", 1, false},
        {"8/8/8/8/4k3/8/8/3QK3 b - - 0 1", "e2", 3, false},   // held throughout
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen, 12);
        const TChessboard before = n.Root();
        EXPECT_EQ(CanBlackForceReachSquare(n.Root(), SquareOf(c.square), c.plies), c.bReaches) << c.fen << " " << c.square;
        EXPECT_EQ(std::memcmp(&before, &n.Root(), sizeof before), 0) << c.fen;
    }
    TSearchRoot mobile("4k3/8/8/8/8/8/P6P/4K3 w - - 0 1", 9);
    EXPECT_TRUE(HasOtherMobileWhitePawn(mobile.Root(), SquareOf("a2")));
    TSearchRoot blocked("4k3/8/8/8/8/7p/P6P/4K3 w - - 0 1", 9);
    EXPECT_FALSE(HasOtherMobileWhitePawn(blocked.Root(), SquareOf("a2"))); // the a-pawn itself does not count
    TSearchRoot takes("4k3/8/8/8/8/6pp/P6P/4K3 w - - 0 1", 9);
    EXPECT_TRUE(HasOtherMobileWhitePawn(takes.Root(), SquareOf("a2"))); // hxg3
    TSearchRoot guarded("4k3/8/8/8/5p2/6pp/P6P/4K3 w - - 0 1", 9);
    EXPECT_FALSE(HasOtherMobileWhitePawn(guarded.Root(), SquareOf("a2"))); // f4 guards g3
}

TEST(SecondPassPredicates, WhitePawnPromotionUnstoppable)
{
    const struct {
        const char* fen;
        bool bUnstoppable;
    } cases[] = {
        {"8/4P3/8/8/k7/8/8/4K3 w - - 0 1", true},     // the king far from e8
        {"8/2k1P3/8/8/8/8/8/4K3 w - - 0 1", true},    // two squares away, not beside the pawn
        {"8/4P3/3k4/8/8/8/8/4K3 w - - 0 1", false},   // two away but next to the loose pawn
        {"8/4P3/3k1P2/8/8/8/8/4K3 w - - 0 1", true},  // ... which f6 guards
        {"8/3kP3/5P2/8/8/8/8/4K3 w - - 0 1", false},  // next to e8: the new queen falls
        {"7R/3kP3/5P2/8/8/8/8/4K3 w - - 0 1", false}, // one loose guard of e8
        {"7R/3kP1K1/5P2/8/8/8/8/8 w - - 0 1", true},  // ... guarded itself
        {"4n3/4P3/8/k7/8/8/8/4K3 w - - 0 1", false},  // the pawn cannot advance
        {"8/8/4P3/k7/8/8/8/4K3 w - - 0 1", false},    // only the seventh rank counts
    };
    for (const auto& c : cases) {
        TSearchRoot n(c.fen, 9);
        EXPECT_EQ(IsWhitePawnPromotionUnstoppable(n.Root()), c.bUnstoppable) << c.fen;
    }
}

// The chosen pawn's guard square: with the node's flag on, a move after
// which Black forces its king onto the pawn comes later, by two when White
// has no other pawn to play.
TEST(SecondPass, GuardSquareOfTheChosenPawn)
{
    const struct {
        const char* fen;
        const char* move;
        int delta;
    } cases[] = {
        {"8/8/8/8/4k3/8/4P3/1K6 w - - 0 1", "b1a1", 2},
        {"8/8/8/8/6k1/P3P3/8/1K6 w - - 0 1", "b1a1", 1},  // the a-pawn still free
        {"8/8/8/8/4k3/8/4P3/3K4 w - - 0 1", "d1e1", 0},   // the king holds it
    };
    for (const auto& c : cases) {
        int bonus[2] = {};
        for (const bool bFlag : {false, true}) {
            TLongNode n(c.fen);
            TChessboard& node = n.Root();
            if (bFlag)
                node.m_nodeFlags |= NF_BLACK_KING_NOT_HEMMED;
            TSecondPassNode v = AnalyzeSecondPassNode(node, TPreselectionFrame{});
            TChessboard* child = PlayMove(node, c.move);
            ASSERT_NE(child, nullptr) << c.fen;
            TSecondPassMove m;
            m.move = MoveOf(c.move);
            m.movedPiece = node.m_squares[m.move.m_from];
            ScoreByMovedPiece(node, *child, v, m);
            bonus[bFlag] = m.bonusCount;
        }
        EXPECT_EQ(bonus[1] - bonus[0], c.delta) << c.fen;
    }
}

TEST(SecondPass, BreakthroughAfterCapture)
{
    const struct {
        const char* fen;
        const char* move;
        int bonus;
    } cases[] = {
        {"7k/P7/8/8/3n4/8/8/1K1R4 w - - 0 1", "d1d4", -6},    // Black keeps king alone
        {"7k/P7/8/8/3n4/8/7b/1K1R4 w - - 0 1", "d1d4", 0},    // a bishop is left
        {"7k/P7/8/8/3p4/8/8/1K1R4 w - - 0 1", "d1d4", 0},     // a pawn taken high up
        {"7k/P4K2/6P1/8/3n4/8/8/3R4 w - - 0 1", "d1d4", 0},   // stalemate after it
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
        ASSERT_TRUE(v.bNodePawnBreakthrough) << c.fen;
        TSecondPassMove m;
        m.move = MoveOf(c.move);
        m.capturedPiece = n.Root().m_squares[m.move.m_to];
        TChessboard* child = PlayMove(n.Root(), c.move);
        ASSERT_NE(child, nullptr) << c.fen;
        ScoreBreakthroughAfterCapture(n.Root(), *child, v, m);
        EXPECT_EQ(m.bonusCount, c.bonus) << c.fen;
        EXPECT_EQ(m.baseScore, 0) << c.fen;
    }
    // Without the breakthrough, a lone queen's capture that leaves Black
    // helpless counts once a long search is left.
    for (const int plies : {17, 13}) {
        TLongNode n("6k1/5ppp/8/8/8/8/7K/r3R3 w - - 0 1", plies);
        TSecondPassNode v;
        v.nLoneQueenClass = 1;
        TSecondPassMove m;
        m.move = MoveOf("e1e8");
        TChessboard* mated = PlayMove(n.Root(), "e1e8");
        ASSERT_NE(mated, nullptr);
        ScoreBreakthroughAfterCapture(n.Root(), *mated, v, m);
        EXPECT_EQ(m.baseScore, plies >= 17 ? -6 : 0) << plies;
        EXPECT_EQ(m.bonusCount, 0);
    }
}

// Black's minor piece taken where the lone queen hunts it: the queen's own
// safety counts whether or not the board tracks its square.
TEST(SecondPass, MinorPieceTakenBesideASafeQueen)
{
    TLongNode n("k7/8/8/7b/8/8/8/K2Q3R w - - 0 1");
    TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
    v.nLoneQueenClass = 1;
    auto baseScore = [&](uint8_t minor, bool bTracked) {
        v.blackMinorSquare = minor;
        TSecondPassMove m;
        m.move = MoveOf("h1h5");
        TChessboard* child = PlayMove(n.Root(), "h1h5");
        EXPECT_NE(child, nullptr);
        child->m_bWhitePieceSquaresValid = bTracked ? 1 : 0;
        ScoreSecondPassMove(n.Root(), *child, v, m);
        return m.baseScore;
    };
    const uint8_t h5 = static_cast<uint8_t>(SquareOf("h5"));
    const int elsewhere = baseScore(NO_SQUARE, true);
    EXPECT_EQ(baseScore(h5, true), elsewhere - 2);
    EXPECT_EQ(baseScore(h5, false), elsewhere - 2);
}

// A low pawn taken by a queen while a white pawn promotes counts its check
// term in the base.
TEST(SecondPass, PawnCaptureFlag)
{
    const struct {
        const char* fen;
        const char* move;
        bool bFlag;
    } cases[] = {
        {"7k/P7/8/8/8/3p4/8/K2Q4 w - - 0 1", "d1d3", true},
        {"7k/8/8/8/8/3p4/8/K2Q4 w - - 0 1", "d1d3", false}, // no pawn promotes
        {"7k/P7/3p4/8/8/8/8/K2Q4 w - - 0 1", "d1d6", false}, // taken high up
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        EXPECT_EQ(Scored(n.Root(), c.move).bPawnCapture, c.bFlag) << c.fen;
    }
}

// A pawn on d5 taken by a piece while Black's lone knight can be won: the
// lone-officer search plays White's captures of the knight in the slot that
// holds the move's child. The move's later tests read that child, so the
// scoring leaves it as the move made it.
TEST(SecondPass, PawnCaptureScoringKeepsTheChild)
{
    TLongNode n("7k/8/n7/3p4/8/8/4B3/R2Q2K1 w - - 0 1");
    TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
    TChessboard* child = PlayMove(n.Root(), "d1d5");
    ASSERT_NE(child, nullptr);
    const TChessboard after = *child;
    TSecondPassMove m;
    m.move = MoveOf("d1d5");
    ScoreSecondPassMove(n.Root(), *child, v, m);
    EXPECT_EQ(std::memcmp(child->m_squares, after.m_squares, sizeof after.m_squares), 0);
    EXPECT_EQ(child->m_nBlackKnights, 1);
    EXPECT_EQ(child->m_nWhiteQueens, 1);
    EXPECT_EQ(child->m_lastMove, after.m_lastMove);
}

// The corpus again as nodes of 17 plies, where the node's own searches (the
// promotion lines, the material wins, the bishop race) all run: every legal
// move is kept, the node is left as it was, and the searches list only
// legal first moves.
TEST(SecondPassLong, NodeSearchesKeepTheCorpusMovesAt17Plies)
{
    for (const test_support::TCorpusEntry& entry : test_support::LoadCorpus()) {
        TLongNode n((entry.m_fen + " 0 1").c_str(), 17);
        TChessboard& root = n.Root();
        const std::vector<TMove> legal = LegalMovesAtLongNode(root);
        const TChessboard before = root;
        const TSecondPassNode v = AnalyzeSecondPassNode(root, TPreselectionFrame{});
        for (const auto& [list, count] : {std::pair{v.promotionLineMoves, v.nPromotionLines},
                                          std::pair{v.materialWinMovesA, v.nMaterialWinsA},
                                          std::pair{v.materialWinMovesB, v.nMaterialWinsB}})
            for (int i = 0; i < count; ++i)
                EXPECT_NE(std::find(legal.begin(), legal.end(), list[i]), legal.end()) << entry.m_fen;
        std::vector<TMove> moves(legal);
        ASSERT_EQ(RunPass(root, moves), legal.size()) << entry.m_fen;
        EXPECT_EQ(std::memcmp(&root, &before, sizeof root), 0) << entry.m_fen;
    }
}

namespace {

// The pawn-ending tests alone on a move, the node taken as a pawn race.
TSecondPassMove ScoredAsPawnEnding(TChessboard& node, const char* text)
{
    TPreselectionFrame frame;
    frame.nPawnRaceClass = 1;
    const TSecondPassNode v = AnalyzeSecondPassNode(node, frame);
    TSecondPassMove m;
    m.move = MoveOf(text);
    m.movedPiece = node.m_squares[m.move.m_from];
    m.capturedPiece = node.m_squares[m.move.m_to];
    TChessboard* child = PlayMove(node, text);
    if (!child) {
        ADD_FAILURE() << text;
        return m;
    }
    m.checkClass = ClassifyCheckingPiece(*child);
    ScorePawnEnding(node, *child, v, m);
    return m;
}

} // namespace

// Taking Black's last pawn: -4 and nothing else.  A rook left next to the
// black king undefended: +5 against the same rook's move elsewhere.
TEST(SecondPass, PawnEndingTerms)
{
    TLongNode last("8/8/8/4k3/8/3p4/3K3P/8 w - - 0 1");
    const TSecondPassMove taken = ScoredAsPawnEnding(last.Root(), "d2d3");
    EXPECT_EQ(taken.bonusCount, -4);
    EXPECT_EQ(taken.baseScore, 0);

    TLongNode rook("8/6p1/8/8/3k4/8/8/3RK3 w - - 0 1");
    const TSecondPassMove enPrise = ScoredAsPawnEnding(rook.Root(), "d1d3");
    const TSecondPassMove safe = ScoredAsPawnEnding(rook.Root(), "d1d2");
    EXPECT_EQ(enPrise.bonusCount - safe.bonusCount, 5);
    EXPECT_EQ(enPrise.baseScore, safe.baseScore);
}

// A lone rook on h1 against the b- and f-pawns (its first-rank square on the
// d-file): the white king stepping onto that file on the third rank, the
// black king beside it two ranks up, is put back hard (-12, -2 for the rook
// off its square), one rank further up less (-5); the king stepping down to
// the second rank before a black king on the fifth comes first (+5).  The
// base weighs the file distance of the kings.
TEST(SecondPass, LoneRookAgainstPawns)
{
    const struct {
        const char* fen;
        const char* move;
        int bonus;
        int base;
    } cases[] = {
        {"8/8/8/2k5/8/4K3/1p3p2/7R w - - 0 1", "e3d3", -12 - 2, 4},
        {"8/8/2k5/8/8/4K3/1p3p2/7R w - - 0 1", "e3d3", -5, 4},
        {"8/8/8/2k5/8/4K3/1p3p2/7R w - - 0 1", "e3e2", 5, 8},
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        TChessboard& node = n.Root();
        TPreselectionFrame frame;
        frame.nPawnRaceClass = 1;
        const TSecondPassNode v = AnalyzeSecondPassNode(node, frame);
        ASSERT_EQ(v.rookStopFile, 3) << c.fen;
        TSecondPassMove m;
        m.move = MoveOf(c.move);
        m.movedPiece = node.m_squares[m.move.m_from];
        TChessboard* child = PlayMove(node, c.move);
        ASSERT_NE(child, nullptr) << c.fen;
        ScoreLoneRookAgainstPawns(node, *child, v, m);
        EXPECT_EQ(m.bonusCount, c.bonus) << c.fen << " " << c.move;
        EXPECT_EQ(m.baseScore, c.base) << c.fen << " " << c.move;
    }
}

// The knight's approach to the black king: seven times the king steps it
// gains, eight beside a white heavy piece; against a black rook or queen
// only its sign.
TEST(SecondPass, KnightApproach)
{
    const struct {
        const char* fen;
        int base;
    } cases[] = {
        {"7k/8/8/8/8/8/8/N3K3 w - - 0 1", -7},
        {"7k/8/8/8/8/8/8/N3K2R w - - 0 1", -8},
        {"7k/r7/8/8/8/8/8/N3K3 w - - 0 1", -1},
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        TChessboard& node = n.Root();
        TSecondPassNode v = AnalyzeSecondPassNode(node, TPreselectionFrame{});
        TChessboard* child = PlayMove(node, "a1b3");
        ASSERT_NE(child, nullptr) << c.fen;
        TSecondPassMove m;
        m.move = MoveOf("a1b3");
        m.movedPiece = node.m_squares[m.move.m_from];
        ScoreByMovedPiece(node, *child, v, m);
        EXPECT_EQ(m.baseScore, c.base) << c.fen;
    }
}

// At the root of a pawnless defence against one white officer the shortcut's
// iterative proof search names a key: the oracle must confirm it as a mate
// within the root's plies, and the second pass puts it first by seven bonus
// steps.  The searches run to half the root's plies, so the root gets
// twice the mate's length.
TEST(SecondPass, RootShortcutKeyIsAnOracleMate)
{
    const struct {
        const char* fen;
        int moves;
    } cases[] = {
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 2},       {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 2},
        {"k7/2K5/8/8/8/8/8/1n5R w - - 0 1", 2},     {"2k5/2N5/1PKP4/2P5/8/8/8/8 w - - 0 1", 3},
        {"8/8/8/8/k7/8/2K5/7Q w - - 0 1", 3},       {"8/8/8/8/8/k7/2K5/7R w - - 0 1", 3},
        {"8/8/8/8/k7/8/8/2K4Q w - - 0 1", 4},       {"8/8/8/k7/8/8/2K5/7Q w - - 0 1", 4},
    };
    int found = 0;
    for (const auto& c : cases) {
        TLongNode n(c.fen, 4 * c.moves - 1);
        TChessboard& root = n.Root();
        TSecondPassNode v;
        RunRootMateShortcut(root, v);
        EXPECT_EQ(SolveStateOf(root).m_bRootSearchFlag, 0) << c.fen;
        if (!v.bRootMateFound)
            continue;
        ++found;
        const std::string key = MoveToCoordinates(v.rootMateMove);
        int bonus[2] = {};
        for (int withKey = 0; withKey < 2; ++withKey) {
            TSecondPassNode w = v;
            w.bRootMateFound = withKey == 1;
            TSecondPassMove m;
            m.move = v.rootMateMove;
            TChessboard* child = PlayMove(root, key);
            ASSERT_NE(child, nullptr) << c.fen << " " << key;
            ScoreSecondPassMove(root, *child, w, m);
            bonus[withKey] = m.bonusCount;
        }
        EXPECT_EQ(bonus[1], bonus[0] - 7) << c.fen;
        // The register's mates hold within their nodes' plies, so the key
        // may mate later than the depth that found it, within the root's
        // plies (2 x moves): the oracle is asked from the shortest length up.
        TChessboard* child = PlayMove(root, key);
        ASSERT_NE(child, nullptr);
        bool bMates = false;
        for (int k = c.moves; k <= 2 * c.moves && !bMates; ++k)
            bMates = test_support::OracleAllRepliesMated(*child, k);
        EXPECT_TRUE(bMates) << c.fen << " " << key;
    }
    EXPECT_GE(found, 6);
}

// The root's proof search runs after the node's first values: the pattern
// flag its nested preselection of this root leaves stays set.
TEST(SecondPass, RootShortcutRunsAfterTheFirstValues)
{
    TLongNode n("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 7);
    TChessboard& root = n.Root();
    TSolveState& st = SolveStateOf(root);
    st.m_bPreselectionPatternFound = 0;
    TPreselectionFrame frame;
    const TSecondPassNode v = AnalyzeSecondPassNode(root, frame);
    ASSERT_TRUE(v.bRootMateFound);
    EXPECT_EQ(st.m_bPreselectionPatternFound, 1);
}

// No mate within half the root's plies: nothing is found, and the no-mates
// that the failed searches stored under the node's heuristics are gone; a
// stopped search finds and stores nothing; away from the root, or with a
// black pawn, the shortcut does not run.
TEST(SecondPass, RootShortcutLeavesNothingAfterAFailedSearch)
{
    TLongNode n("8/8/8/8/1k6/8/8/2K4R w - - 0 1", 11);
    TChessboard& root = n.Root();
    root.m_specialHeuristics = SH_CAPTUREKNIGHT;
    root.m_heurParams = ComputeHeurParams(root);
    TSecondPassNode v;
    RunRootMateShortcut(root, v);
    EXPECT_FALSE(v.bRootMateFound);
    EXPECT_EQ(n.problem.m_TempRegister->GetSecondaryCount(), 0u);
    EXPECT_EQ(SolveStateOf(root).m_bRootSearchFlag, 0);

    // A stopped search proves nothing and leaves nothing.
    TLongNode stopped("k7/8/2K5/8/8/8/8/7R w - - 0 1", 11);
    stopped.problem.m_nCommand.store(CMD_STOP);
    TSecondPassNode s;
    RunRootMateShortcut(stopped.Root(), s);
    EXPECT_FALSE(s.bRootMateFound);
    EXPECT_EQ(stopped.problem.m_TempRegister->GetElementsCount(), 0u);
    EXPECT_EQ(stopped.problem.m_TempRegister->GetSecondaryCount(), 0u);

    TLongNode deeper("k7/8/2K5/8/8/8/8/7R w - - 0 1", 7);
    deeper.Root().m_shPliesAtRoot = 9;
    TSecondPassNode d;
    RunRootMateShortcut(deeper.Root(), d);
    EXPECT_FALSE(d.bRootMateFound);
    TLongNode pawn("k7/8/2K5/8/8/8/7p/7R w - - 0 1", 7);
    TSecondPassNode p;
    RunRootMateShortcut(pawn.Root(), p);
    EXPECT_FALSE(p.bRootMateFound);
}

namespace {

struct TRouteCase {
    const char* fen;
    uint32_t mask;
    int passBits;
    const char* firstStep; // nullptr: no walk
    int steps;
};

} // namespace

// The white king's walk to the black king: the black king's own reach does
// not close a square, Black's men's does; one-colour play keeps the king on
// the pass colour (and shuts it out when the black king stands on the other).
TEST(SecondPassPredicates, WhiteKingRouteToBlackKing)
{
    constexpr uint32_t kOneColour = SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE;
    const TRouteCase cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - -", 0, 0, "b2", 7},
        {"4k3/8/4K3/8/8/8/8/8 w - -", 0, 0, "f7", 2},
        // A black rook holds the second rank: the king's way up is to take
        // it, shut once a pawn protects it.
        {"k7/8/8/8/8/8/7r/K7 w - -", 0, 0, "b1", 14},
        {"k7/8/8/8/8/6p1/7r/K7 w - -", 0, 0, nullptr, 0},
        {"k7/8/8/8/8/1P6/K7/8 w - -", 0, 0, "a3", 6},
        {"k7/8/8/8/8/1P6/K7/8 w - -", kOneColour, 0, "a3", 6},
        {"k7/8/8/8/8/1P6/K7/8 w - -", kOneColour, 1, "b1", 8},
        {"k7/8/8/8/8/1P6/K7/8 w - -", kOneColour, 2, nullptr, 0},
        // Pass bits without the one-colour switch change nothing.
        {"k7/8/8/8/8/1P6/K7/8 w - -", SH_AREKINGSNEAR, 1, "a3", 6},
        // Only the king holds b1 against the pawn on b2: every square away
        // from b1 lets the pawn run, so there is no walk; with a rook on the
        // first rank holding b1 the king may go.
        {"7k/8/8/8/8/8/1pK5/8 w - -", 0, 0, nullptr, 0},
        {"7k/8/8/8/8/8/1pK5/7R w - -", 0, 0, "d3", 6},
    };
    for (const TRouteCase& c : cases) {
        TLongNode n(c.fen, 41);
        TChessboard& b = n.Root();
        b.m_specialHeuristics = c.mask;
        b.m_moveFlags = static_cast<uint8_t>((b.m_moveFlags & ~MF_ONE_COLOR_MASK) | c.passBits);
        const TChessboard before = b;
        uint8_t route[2];
        FindWhiteKingRouteToBlackKing(b, route);
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << c.fen;
        const std::string label = std::string(c.fen) + " mask " + std::to_string(c.mask) + " pass " + std::to_string(c.passBits);
        if (!c.firstStep) {
            EXPECT_EQ(route[0], 0xFF) << label;
            EXPECT_EQ(route[1], 0xFF) << label;
            EXPECT_EQ(GetWhiteKingRouteLength(b), 255) << label;
        } else {
            EXPECT_EQ(route[0], SquareOf(c.firstStep)) << label;
            EXPECT_EQ(route[1], c.steps) << label;
            EXPECT_EQ(GetWhiteKingRouteLength(b), c.steps) << label;
        }
    }
    // The black pawns counted round a square: a 3 x 3 box in the corner.
    TSearchRoot pawns("7K/8/8/4k3/8/ppp5/ppp3p1/8 w - -", 13);
    EXPECT_EQ(CountBlackPawnsNearSquare(pawns.Root(), SquareOf("a1")), 6);
    EXPECT_EQ(CountBlackPawnsNearSquare(pawns.Root(), SquareOf("e1")), 3);
}

// Where the kings are to come near in one-colour play, a move is weighed by
// the change of the white king's walk to the black king (8 a step); deep in
// the search, a king step into a crowd of black pawns that the walk has to
// go round gets nothing for its approach.
TEST(SecondPass, WhiteKingRouteTerms)
{
    // Black's pawns c4-e4 shut the third rank but for a3 and g3: from c1
    // the walk takes 5 steps, from b2 4, from d2 6, from c2 5.
    const char* fen = "8/8/3k4/8/2ppp3/8/8/2K4N w - -";
    TLongNode n(fen, 23);
    TChessboard& node = n.Root();
    const std::pair<const char*, int> routeCases[] = {{"c1b2", -8}, {"c1d2", 8}, {"c1c2", 0}, {"h1g3", 0}};
    for (const auto& [text, change] : routeCases) {
        node.m_specialHeuristics = 0;
        const int plain = Scored(node, text).baseScore;
        node.m_specialHeuristics = SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE;
        EXPECT_EQ(Scored(node, text).baseScore - plain, change) << text;
        node.m_specialHeuristics = SH_AREKINGSNEAR;
        EXPECT_EQ(Scored(node, text).baseScore, plain) << text;
    }
    // d2 has the three pawns within two squares and a walk of 6 for a
    // distance of 4: from 23 plies on its approach term is dropped; c2's
    // walk (5) is one more than its distance, which keeps the term.  A
    // white rook beside the knight keeps the approach weighed tightly (a
    // lone knight against watched pawns would weigh it loosely, too little
    // to drop).
    const char* withRook = "7R/8/3k4/8/2ppp3/8/8/2K4N w - -";
    TLongNode deepNode(withRook, 23), shallower(withRook, 21);
    for (const auto& [text, bDropped] : {std::pair{"c1d2", true}, std::pair{"c1c2", false}}) {
        const TSecondPassMove deep = Scored(deepNode.Root(), text), shallow = Scored(shallower.Root(), text);
        EXPECT_EQ(deep.bonusCount != shallow.bonusCount, bDropped) << text;
        EXPECT_EQ(deep.baseScore, shallow.baseScore) << text;
    }
}

// With the route terms on, the pass and the whole search still prove every
// mate the exhaustive search finds: pawn endings (and two rooks against a
// pawn wall) where the terms change the order.
TEST(SecondPass, WhiteKingRouteTermsLoseNoMate)
{
    const std::pair<const char*, int> mates[] = {{"k7/p1K5/1P6/8/8/8/8/8 w - -", 1},
                                                 {"k7/2K5/1P6/p7/8/8/8/8 w - -", 3},
                                                 {"k7/8/1PK5/8/1ppp4/8/8/8 w - -", 4},
                                                 {"3k4/6R1/8/8/2ppp3/8/8/2K3R1 w - -", 2}};
    constexpr uint32_t kMask = SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE | SH_SKIPWORSTWHITEMOVES;
    for (const auto& [fen, moves] : mates) {
        TSearchRoot exact(fen, 2 * moves - 1);
        ASSERT_TRUE(test_support::OracleMatesWithin(exact.Root(), moves)) << fen;
        TLongNode n(fen, 23);
        TChessboard& node = n.Root();
        node.m_specialHeuristics = kMask;
        node.m_heurParams = ComputeHeurParams(node);
        std::vector<TMove> list = LegalMovesAtLongNode(node);
        node.m_specialHeuristics = kMask;
        node.m_heurParams = ComputeHeurParams(node);
        const uint8_t kept = RunPass(node, list);
        for (const TMove& key : test_support::OracleMatingKeys(node, moves))
            EXPECT_NE(std::find(list.begin(), list.begin() + kept, key), list.begin() + kept) << fen;
        // The search under the mask, with the route terms and without them
        // (the kings-near switch off): never "no mate", and a mate proved
        // without the terms is proved with them.
        const auto search = [fen = fen](uint32_t mask) {
            TLongNode searched(fen, 23);
            searched.Root().m_specialHeuristics = mask;
            searched.Root().m_heurParams = ComputeHeurParams(searched.Root());
            searched.Root().m_passState = PASS_HEURISTICS;
            return FindMate(searched.Root(), 1);
        };
        const int8_t with = search(kMask), without = search(kMask & ~SH_AREKINGSNEAR);
        EXPECT_NE(with, SR_NO_MATE) << fen;
        if (without == SR_MATE) {
            EXPECT_EQ(with, SR_MATE) << fen;
        }
    }
}

// In a lone-queen ending, a white pawn that only Black's knight keeps from
// promoting makes a low pawn capture by the queen weigh as if it promoted.
TEST(SecondPass, PawnPromotesWithoutBlackMinor)
{
    const struct {
        const char* fen;
        bool bWeak;
    } cases[] = {
        {"8/8/8/P3k3/8/3p4/4n3/3QK3 w - -", true},
        // The pawn cannot run anyway: its way is blocked.
        {"8/p7/8/P3k3/8/3p4/4n3/3QK3 w - -", false},
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen, 13);
        TChessboard& node = n.Root();
        const TChessboard before = node;
        EXPECT_FALSE(CanWhitePawnPromoteInTime(node)) << c.fen;
        EXPECT_EQ(CanWhitePawnPromoteInTimeWithout(node, SquareOf("e2")), c.bWeak) << c.fen;
        EXPECT_FALSE(CanWhitePawnPromoteInTimeWithout(node, SquareOf("h8"))) << c.fen;
        EXPECT_EQ(std::memcmp(&node, &before, sizeof node), 0) << c.fen;
        const TSecondPassNode v = AnalyzeSecondPassNode(node, TPreselectionFrame{});
        EXPECT_FALSE(v.bPawnPromotes) << c.fen;
        EXPECT_EQ(v.bPawnPromotesOrMinorWeak, c.bWeak) << c.fen;
        EXPECT_EQ(Scored(node, "d1d3").bPawnCapture, c.bWeak) << c.fen;
    }
}

// The black pawns that matter are collected whatever White's officers:
// with three of them as with two.
TEST(SecondPass, WatchedBlackPawnsAgainstManyOfficers)
{
    for (const char* fen : {"4k2K/8/8/8/8/7R/p6B/8 w - -", "4k2K/8/8/8/8/7R/p6B/7N w - -"}) {
        TLongNode n(fen, 13);
        const TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
        ASSERT_EQ(v.watchedPawnsA.m_nCount, 1) << fen;
        EXPECT_EQ(v.watchedPawnsA.m_squares[0], SquareOf("a2")) << fen;
    }
}
// In a locked position the white king's first step towards each black pawn
// is recorded, and where that step takes a black man, the step of the way
// round it.
TEST(SecondPass, LockedPositionRoutesToBlackPawns)
{
    const struct {
        const char* fen;
        const char* pawn;
        const char* step;
        const char* detour; // nullptr: none
    } cases[] = {
        {"k2b4/pppPp3/8/4p3/4P3/8/8/4K3 w - -", "e5", "e2", nullptr},
        {"k2b4/pppPp3/8/4p3/4P3/8/4p3/4K3 w - -", "e5", "e2", "d2"},
        {"k2b4/pppPp3/8/4p3/4P3/8/4p3/4K3 w - -", "e2", "e2", nullptr},
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen, 23);
        const TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
        ASSERT_TRUE(v.bLockedPosition) << c.fen;
        const int pawn = SquareOf(c.pawn);
        EXPECT_EQ(v.routeStep[pawn], SquareOf(c.step)) << c.fen << " " << c.pawn;
        EXPECT_EQ(v.detourStep[pawn], c.detour ? SquareOf(c.detour) : 255) << c.fen << " " << c.pawn;
    }
}
// A piece won with check counts as one point, unless a white pawn breaks
// through (then it counts two more), or Black is left a bare king that a
// white pawn can queen against (then more than the check).
TEST(SecondPass, CaptureWithCheckAgainstPawnsThatQueen)
{
    const std::pair<const char*, int> cases[] = {
        {"4k3/8/8/8/4n3/8/8/4Q2K w - -", 3},
        {"4k3/8/P7/8/4n3/8/8/4Q2K w - -", -1},
        {"4k3/P7/8/7p/4n3/8/8/4Q2K w - -", -1},
    };
    for (const auto& [fen, checkMinusCapture] : cases) {
        TLongNode n(fen, 13);
        EXPECT_EQ(Scored(n.Root(), "e1e4").checkMinusCapture, checkMinusCapture) << fen;
    }
}

// In the queen endings the white king's approach counts in both parts,
// but in a pawn race against two blockaded black pawns a step elsewhere
// keeps only the base part.
TEST(SecondPass, QueenEndingKingApproachInAPawnRace)
{
    TLongNode n("8/8/8/1k6/8/8/8/4K2Q w - - 0 1");
    TChessboard* child = PlayMove(n.Root(), "e1e2");
    ASSERT_NE(child, nullptr);
    const auto score = [&](bool bRace, const char* listed) {
        TSecondPassNode v;
        std::fill(std::begin(v.mobilityCache), std::end(v.mobilityCache), uint8_t{255});
        v.bQueenEndgameMode = true;
        v.whiteKingApproachNode = 5;
        if (bRace) {
            v.nPawnRaceClass = 1;
            v.advancedBlackPawnSquare = static_cast<uint8_t>(SquareOf("a3"));
            v.watchedPawnsB.m_squares[v.watchedPawnsB.m_nCount++] = static_cast<uint8_t>(SquareOf(listed));
            v.watchedPawnsB.m_squares[v.watchedPawnsB.m_nCount++] = static_cast<uint8_t>(SquareOf("b2"));
        }
        TSecondPassMove m;
        m.move = MoveOf("e1e2");
        m.movedPiece = WHITE_KING;
        m.whiteKingApproach = 3;
        ScoreByMovedPiece(n.Root(), *child, v, m);
        return std::pair{m.bonusCount, m.baseScore};
    };
    EXPECT_EQ(score(false, nullptr), std::pair(-2, -4));
    EXPECT_EQ(score(true, "a2"), std::pair(0, -4));
    EXPECT_EQ(score(true, "e2"), std::pair(-2, -4));
}

// The king's approach away from the queen endings: which formula weighs it,
// and when a king's capture counts as a step towards the black king.
TEST(SecondPass, KingApproachFormulaChoice)
{
    const auto score = [](const char* fen, const char* move, int kingsDistance, int kingsManhattan,
                          const auto& adjust) {
        TLongNode n(fen);
        TChessboard* child = PlayMove(n.Root(), move);
        EXPECT_NE(child, nullptr) << fen;
        TSecondPassNode v;
        std::fill(std::begin(v.mobilityCache), std::end(v.mobilityCache), uint8_t{255});
        v.kingsDistance = static_cast<uint8_t>(kingsDistance);
        v.kingsManhattan = static_cast<uint8_t>(kingsManhattan);
        adjust(v);
        TSecondPassMove m;
        m.move = MoveOf(move);
        m.movedPiece = WHITE_KING;
        m.capturedPiece = n.Root().m_squares[m.move.m_to];
        m.capturedValue = m.capturedPiece == BLACK_PAWN ? 1 : 0;
        ScoreByMovedPiece(n.Root(), *child, v, m);
        return std::pair{m.bonusCount, m.baseScore};
    };
    const auto watch = [](TSquareList& list, const char* square) {
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(SquareOf(square));
    };
    // e1-e2 against the king on e8: the default formula gives base -1, the
    // tight one bonus -3.
    const char* lone = "4k3/8/8/p7/8/8/8/4K2R w - - 0 1";
    const char* twoRooks = "4k3/8/8/p7/8/8/8/R3K2R w - - 0 1";
    const auto none = [](TSecondPassNode&) {};
    const auto watched = [&](TSecondPassNode& v) { watch(v.watchedPawnsA, "a5"); };
    EXPECT_EQ(score(lone, "e1e2", 7, 7, none), std::pair(-3, 0)); // nothing watched
    // A watched pawn against White's lone officer: the king may keep back.
    EXPECT_EQ(score(lone, "e1e2", 7, 7, watched), std::pair(0, -1));
    // Not where White's officer stops the running pawn, nor with two rooks
    // against a bare pawn.
    EXPECT_EQ(score(lone, "e1e2", 7, 7,
                    [&](TSecondPassNode& v) {
                        watched(v);
                        v.advancedBlackPawnSquare = static_cast<uint8_t>(SquareOf("a5"));
                        v.pawnStopTable[SquareOf("a5")] = 1;
                    }),
              std::pair(-3, 0));
    EXPECT_EQ(score(twoRooks, "e1e2", 7, 7, watched), std::pair(-3, 0));

    // The king takes a pawn on e4 that no other white man can take: a step
    // towards the black king (bonus -4), but not while a watched black pawn
    // stands lower down (bonus -3).
    EXPECT_EQ(score("4k3/8/8/p7/4p3/4K3/8/R1R5 w - - 0 1", "e3e4", 5, 5,
                    [&](TSecondPassNode& v) { watch(v.watchedPawns, "a5"); })
                  .first,
              -4);
    EXPECT_EQ(score("4k3/8/8/8/4p3/p3K3/8/R1R5 w - - 0 1", "e3e4", 5, 5,
                    [&](TSecondPassNode& v) { watch(v.watchedPawns, "a3"); })
                  .first,
              -3);
}

// The lone queen's squeeze of the black king's region counts only far from
// the end (17 plies or more), with or without a black minor piece.
TEST(SecondPass, BlackKingRegionOnlyFarFromTheEnd)
{
    for (const char* fen : {"7k/8/8/8/8/8/Q7/K7 w - - 0 1", "7k/8/8/8/8/8/Q7/K5n1 w - - 0 1"}) {
        for (const int plies : {13, 17}) {
            TLongNode n(fen, plies);
            TChessboard* child = PlayMove(n.Root(), "a2g2");
            ASSERT_NE(child, nullptr);
            TSecondPassNode v;
            v.nLoneQueenClass = 1;
            v.whiteKingApproachNode = 6;
            v.kingRegionWidth = static_cast<uint8_t>(GetBlackKingRegionWidth(*child) + 2);
            v.bishopRaceNode = 3; // a race near its end: no reason to skip the region
            v.blackMinorSquare = static_cast<uint8_t>(n.Root().m_nBlackKnights ? SquareOf("g1") : 255);
            TSecondPassMove m;
            m.move = MoveOf("a2g2");
            m.movedPiece = WHITE_QUEEN;
            ScoreSecondPassPatterns(n.Root(), *child, v, m);
            EXPECT_EQ(m.bonusCount, plies >= 17 ? -2 : 0) << fen << " at " << plies;
        }
    }
}

// A rook takes the lone black rook that checks the white king from beside
// the black king: the capture square is the one asked about (White attacks
// it), so only the edge distances count on the base score (1 here) and the
// piece value is not charged.
TEST(SecondPass, CaptureOfTheCheckerBesideTheBlackKing)
{
    TLongNode n("5R2/5r2/4k3/8/8/8/8/5K2 w - - 0 1");
    TChessboard* child = PlayMove(n.Root(), "f8f7");
    ASSERT_NE(child, nullptr);
    const auto score = [&](bool bChecker) {
        TSecondPassNode v;
        std::fill(std::begin(v.mobilityCache), std::end(v.mobilityCache), uint8_t{255});
        v.blackKingEdgeDistance = 2;
        if (bChecker) {
            v.whiteKingCheckerSquare = static_cast<uint8_t>(SquareOf("f7"));
            v.whiteKingCheckerCode = BLACK_ROOK;
        }
        TSecondPassMove m;
        m.move = MoveOf("f8f7");
        m.movedPiece = WHITE_ROOK;
        m.capturedPiece = BLACK_ROOK;
        ScoreByMovedPiece(n.Root(), *child, v, m);
        return std::pair{m.bonusCount, m.baseScore};
    };
    const auto plain = score(false), checker = score(true);
    EXPECT_EQ(checker.first, plain.first);
    EXPECT_EQ(checker.second, plain.second - 1);
}

// Without rooks and queens a knight is rated against Black's pawns: the
// knight's stop value on its from-square counts three times on the base
// score (its new square, which the e5 pawn attacks, rates 0); racing a
// winning pawn, a knight four or more squares away is scored by how much
// nearer it comes (h3-f4 against c3: 3 - 5).
TEST(SecondPass, KnightAgainstTheBlackPawns)
{
    const auto score = [](const char* fen, int stop, bool bRace) {
        TLongNode n(fen);
        TChessboard* child = PlayMove(n.Root(), "h3f4");
        EXPECT_NE(child, nullptr) << fen;
        TSecondPassNode v;
        std::fill(std::begin(v.mobilityCache), std::end(v.mobilityCache), uint8_t{255});
        v.advancedBlackPawnSquare = static_cast<uint8_t>(SquareOf("c3"));
        v.knightStop[SquareOf("h3")] = static_cast<uint8_t>(stop);
        v.bBlackPawnWinsRace = bRace;
        TSecondPassMove m;
        m.move = MoveOf("h3f4");
        m.movedPiece = WHITE_KNIGHT;
        ScoreByMovedPiece(n.Root(), *child, v, m);
        return std::pair{m.bonusCount, m.baseScore};
    };
    const char* knight = "k7/8/8/4p3/8/2p4N/8/7K w - - 0 1";
    const auto plain = score(knight, 0, false);
    EXPECT_EQ(score(knight, 2, false), std::pair(plain.first, plain.second + 6));
    EXPECT_EQ(score(knight, 0, true), std::pair(plain.first - 2, plain.second));
    // With a rook beside it the knight is not rated so.
    const char* rook = "k7/8/8/4p3/8/2p4N/8/R6K w - - 0 1";
    EXPECT_EQ(score(rook, 2, true), score(rook, 0, false));
}

namespace {

// The black pawn's ways after the move (the tests against the advanced
// pawn) with the unstoppable pawn on c2: bonus and base.
std::pair<int, int> ScoredWaysOfC2Pawn(const char* fen, const char* move, int checkClass, bool bUnstoppable)
{
    TLongNode n(fen);
    TChessboard* child = PlayMove(n.Root(), move);
    EXPECT_NE(child, nullptr) << fen;
    if (!child)
        return {};
    TSecondPassNode v;
    v.advancedBlackPawnSquare = static_cast<uint8_t>(SquareOf("c2"));
    v.bBlackPawnUnstoppable = bUnstoppable;
    TSecondPassMove m;
    m.move = MoveOf(move);
    m.movedPiece = n.Root().m_squares[m.move.m_from];
    m.checkClass = static_cast<uint8_t>(checkClass);
    ScoreBlackPawnWays(n.Root(), *child, v, m);
    return {m.bonusCount, m.baseScore};
}

} // namespace

// The white king beside the push square of a black pawn no officer stops
// (the pawn c2, the king to d2): -3, unless a white man stands on one of
// the pawn's capture squares.
TEST(SecondPass, KingBesideThePushSquareOfAnUnstoppablePawn)
{
    const auto bonus = [](const char* fen, bool bUnstoppable) {
        return ScoredWaysOfC2Pawn(fen, "e3d2", 0, bUnstoppable).first;
    };
    EXPECT_EQ(bonus("k7/8/8/8/8/4K3/2p5/8 w - - 0 1", true), bonus("k7/8/8/8/8/4K3/2p5/8 w - - 0 1", false) - 3);
    EXPECT_EQ(bonus("k7/8/8/8/8/4K3/2p5/3B4 w - - 0 1", true), bonus("k7/8/8/8/8/4K3/2p5/3B4 w - - 0 1", false));
}

// The king's approach is not scored while a black pawn runs that no white
// officer stops, unless the pawn analysis marks it as stopped.
TEST(SecondPass, NoKingApproachAgainstAnUnstoppablePawn)
{
    TLongNode n("4k3/8/8/8/8/p7/8/4K2R w - - 0 1");
    TChessboard* child = PlayMove(n.Root(), "e1e2");
    ASSERT_NE(child, nullptr);
    const auto score = [&](bool bUnstoppable, bool bMarked) {
        TSecondPassNode v;
        std::fill(std::begin(v.mobilityCache), std::end(v.mobilityCache), uint8_t{255});
        v.kingsDistance = 7;
        v.kingsManhattan = 7;
        v.advancedBlackPawnSquare = static_cast<uint8_t>(SquareOf("a3"));
        v.bBlackPawnUnstoppable = bUnstoppable;
        v.pawnStopTable[SquareOf("a3")] = bMarked ? 1 : 0;
        TSecondPassMove m;
        m.move = MoveOf("e1e2");
        m.movedPiece = WHITE_KING;
        ScoreByMovedPiece(n.Root(), *child, v, m);
        return std::pair{m.bonusCount, m.baseScore};
    };
    EXPECT_EQ(score(false, false), std::pair(-3, 0));
    EXPECT_EQ(score(true, false), std::pair(0, 0));
    EXPECT_EQ(score(true, true), std::pair(-3, 0));
}

// A rook check on the first rank against the king on h1 that also watches
// c1, the promotion square of the unstoppable c2 pawn: -1 on the base
// score, -4 on the bonus with no black officer left; nothing when a black
// knight takes the rook.
TEST(SecondPass, CheckWatchingThePromotionSquare)
{
    const auto score = [](const char* fen, bool bUnstoppable) {
        return ScoredWaysOfC2Pawn(fen, "e8e1", 3, bUnstoppable);
    };
    const char* free = "K3R3/8/8/8/8/8/2p5/7k w - - 0 1";
    EXPECT_EQ(score(free, true), std::pair(score(free, false).first - 4, score(free, false).second - 1));
    const char* taken = "K3R3/8/8/8/8/8/2p3n1/7k w - - 0 1";
    EXPECT_EQ(score(taken, true), score(taken, false));
}

// The node's capture targets: a rook that bears on the key guard d7 and on
// the target b4 at once gets -7 on the base score; in a far queen ending a
// target White's king takes on the edge (a2, the king to b2) gets -2 and -2.
TEST(SecondPass, CaptureTargetsOfTheNode)
{
    const auto score = [](const char* fen, const char* move, const auto& adjust) {
        TLongNode n(fen);
        TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
        adjust(v);
        TChessboard* child = PlayMove(n.Root(), move);
        EXPECT_NE(child, nullptr) << fen;
        TSecondPassMove m;
        m.move = MoveOf(move);
        ScoreSecondPassMove(n.Root(), *child, v, m);
        return std::pair{m.bonusCount, m.baseScore};
    };
    const auto target = [](TSecondPassNode& v, const char* square) {
        v.targetSquares.m_squares[v.targetSquares.m_nCount++] = static_cast<uint8_t>(SquareOf(square));
    };
    const char* rook = "7k/8/8/8/7R/8/8/K7 w - - 0 1";
    const auto none = [](TSecondPassNode&) {};
    const auto plain = score(rook, "h4d4", none);
    EXPECT_EQ(score(rook, "h4d4",
                    [&](TSecondPassNode& v) {
                        v.blackPieceTargetSquare = static_cast<uint8_t>(SquareOf("d7"));
                        target(v, "b4");
                    }),
              std::pair(plain.first, plain.second - 7));
    // The rook on d4 bears on d7 but on no other target.
    EXPECT_EQ(score(rook, "h4d4",
                    [&](TSecondPassNode& v) {
                        v.blackPieceTargetSquare = static_cast<uint8_t>(SquareOf("d7"));
                        target(v, "c5");
                    }),
              plain);

    const char* queen = "7k/8/8/8/8/8/p7/2K4Q w - - 0 1";
    const auto far = [&](bool bFar) {
        return [&, bFar](TSecondPassNode& v) {
            v.bQueenEndgameFar = bFar;
            v.bSquaresReachable = false;
            target(v, "a2");
        };
    };
    const auto near = score(queen, "c1b2", far(false));
    EXPECT_EQ(score(queen, "c1b2", far(true)), std::pair(near.first - 2, near.second - 2));
}

TEST(SecondPass, WatchedPawnStops)
{
    // Free black pawns against White's officers: whether the king and a lone
    // officer stop two of them (asked only in a pawn race), and per pawn
    // whether a lone officer stops it (nothing is marked with two officers).
    const struct {
        const char* fen;
        int nPawnRaceClass;
        bool bStopsTwo;
        std::vector<const char*> stopped;
    } cases[] = {
        {"k7/8/8/8/1p6/8/6p1/R5K1 w - - 0 1", 1, true, {"b4", "g2"}},
        {"k7/8/8/8/1p6/8/6p1/R5K1 w - - 0 1", 0, false, {"b4", "g2"}},
        {"k7/8/8/8/1p6/8/6p1/5BK1 w - - 0 1", 1, false, {"g2"}}, // b4, the advanced pawn, is out of the bishop's way
        {"k7/8/8/8/1p6/8/6p1/R4NK1 w - - 0 1", 1, false, {}},
        {"k7/8/8/8/8/8/1p4p1/7K w - - 0 1", 1, false, {}},
    };
    for (const auto& c : cases) {
        TLongNode n(c.fen);
        TPreselectionFrame frame{};
        frame.nPawnRaceClass = c.nPawnRaceClass;
        const TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), frame);
        EXPECT_EQ(v.blackPawnsToStop.m_nCount, 2) << c.fen;
        EXPECT_EQ(v.bStopsTwoPawns, c.bStopsTwo) << c.fen << " race " << c.nPawnRaceClass;
        for (int s = 0; s < 64; ++s) {
            const bool bStopped = std::any_of(c.stopped.begin(), c.stopped.end(),
                                              [&](const char* name) { return SquareOf(name) == s; });
            EXPECT_EQ(v.pawnStopTable[s], bStopped ? 1 : 0) << c.fen << " square " << s;
        }
    }
}

TEST(SecondPass, WatchedPawnsJoinBothLists)
{
    // g2 runs (first list), b6 only counts as a watched pawn (second list),
    // e4 is in neither: the joined list holds both watched pawns once.
    TLongNode n("7k/8/1p6/8/4p3/8/6p1/R3K3 w - - 0 1");
    const TSecondPassNode v = AnalyzeSecondPassNode(n.Root(), TPreselectionFrame{});
    ASSERT_EQ(v.watchedPawnsA.m_nCount, 1);
    ASSERT_EQ(v.watchedPawnsB.m_nCount, 1);
    EXPECT_EQ(v.watchedPawns.m_nCount, 2);
    EXPECT_TRUE(v.watchedPawns.Holds(SquareOf("g2")));
    EXPECT_TRUE(v.watchedPawns.Holds(SquareOf("b6")));
    EXPECT_FALSE(v.watchedPawns.Holds(SquareOf("e4")));
}
