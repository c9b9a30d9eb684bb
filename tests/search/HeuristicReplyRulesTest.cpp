// The heuristic ordering's scoring rules: hand-computed terms for one
// fixture per rule group, and the score bytes they give through the member
// of the main search.

#include <gtest/gtest.h>

#include "board/SpecialHeuristics.h"
#include "search/heuristics/HeuristicReplyRules.h"
#include "search/heuristics/ReplyOrdering.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"
#include "support/TestMoves.h"

using namespace test_support;
using reply_ordering::TReplyScore;

namespace {

struct TFixture {
    const char* what;
    const char* fen;
    int plies;
    uint16_t nodeFlags;
    uint32_t mask;
    uint8_t pass;
    const char* reply;
    int anchor; // the watched man's square, 255 none
    int major, minor;
};

TReplyScore Score(const TFixture& f)
{
    TSearchRoot position(f.fen, f.plies);
    TChessboard& node = position.Root();
    node.m_nodeFlags = f.nodeFlags;
    node.m_specialHeuristics = f.mask;
    node.m_passState = f.pass;
    heuristic_rules::TNodeTerms terms;
    heuristic_rules::SetUpNodeTerms(node, terms);
    heuristic_rules::StartPass(node, terms);
    terms.sqDiagonalAnchor = f.anchor;
    TChessboard& child = CopyToChildSlot(node);
    TMove reply = MoveOf(f.reply);
    EXPECT_EQ(child.MakeBlackMove(reply, false), 1);
    TReplyScore s;
    heuristic_rules::ScoreReply(node, child, MoveOf(f.reply), 0, terms, s);
    return s;
}

const TFixture kFixtures[] = {
    // Queen promotion under SAVEQUEEN/ROOK and DONTLETPROMOTEDQUEENMOVE,
    // node flag 0x2, 20 plies, two white officers, a1 not attacked:
    // score -4 -2 -1 -2 -7, bonus -2 -2.
    {"queen promotion", "7N/7N/2k5/8/8/7K/p7/8 b - - 0 1", 20, NF_PRESELECTED,
     SH_SAVEQUEENROOK | SH_DONTLETPROMOTEDQUEENMOVE, PASS_FINAL, "a2a1q", 255, -16, -4},
    // The knight on the anchor c3 (a diagonal of its king on a1) takes the
    // queen on d5, off the king's diagonals: -4 -20, then -4 for the capture.
    {"capture from the anchor", "7K/8/8/3Q4/8/2n5/7R/k7 b - - 0 1", 8, 0, 0, PASS_FINAL, "c3d5", 18, -28, 0},
    // The same knight anywhere else pays only for the capture.
    {"capture off the anchor", "7K/8/8/3Q4/8/2n5/7R/k7 b - - 0 1", 8, 0, 0, PASS_FINAL, "c3d5", 255, -4, 0},
    // A double step in the passes with heuristics: +2 on top of the path
    // rules, which the child's few plies leave out.
    {"double step", "k7/4p3/8/8/8/8/8/7K b - - 0 1", 6, 0, 0, PASS_QUICK, "e7e5", 255, 0, 2},
    {"double step, exact pass", "k7/4p3/8/8/8/8/8/7K b - - 0 1", 6, 0, 0, PASS_FINAL, "e7e5", 255, 0, 0},
    // Edge classes under node flag 0x2: from distance 1 to 2 the change of
    // -1 divided by 4 truncates to 0, so no 8 is added; from the edge (12) to
    // distance 1 (0) the change -12 gains -8.
    {"king one step in", "8/1k6/8/8/8/8/8/6RK b - - 0 1", 6, NF_PRESELECTED, 0, PASS_QUICK, "b7c6", 255, 0, -1},
    {"king leaves the edge", "3k4/8/8/8/8/8/8/6RK b - - 0 1", 6, NF_PRESELECTED, 0, PASS_QUICK, "d8d7", 255, 0, -20},
    // Keep-on-edge: leaving the edge from e8 costs 4 + 0 + 3; the class falls from 4 to 0.
    {"keep on the edge", "4k3/8/8/8/8/8/8/R1K5 b - - 0 1", 6, 0, SH_KEEPKINGONTHEEDGE, PASS_QUICK, "e8e7", 255, 0, -11},
    // A checking knight near the leaves: -6 for the check; a check keeps it
    // out of the centre rule.
    {"knight check", "k7/8/8/8/3n4/8/8/6K1 b - - 0 1", 6, 0, 0, PASS_QUICK, "d4f3", 255, 0, -6},
    // A quiet knight from the corner region: centre distance 3 -> 2 on its worse axis.
    {"knight to the centre", "k7/8/8/8/8/8/8/n5K1 b - - 0 1", 6, 0, 0, PASS_QUICK, "a1b3", 255, 0, -1},
    // A queen step onto a square a white knight takes: +5, her mobility not counted.
    {"queen en prise", "k7/8/8/8/8/1N6/8/q5K1 b - - 0 1", 10, 0, 0, PASS_QUICK, "a1a5", 255, 5, 0},
};

} // namespace

TEST(HeuristicReplyRules, HandComputedTerms)
{
    for (const TFixture& f : kFixtures) {
        SCOPED_TRACE(f.what);
        const TReplyScore s = Score(f);
        EXPECT_EQ(s.major, f.major);
        EXPECT_EQ(s.minor, f.minor);
    }
}

TEST(HeuristicReplyRules, TheMainSearchesMemberComposesTheBytes)
{
    // The same fixtures through the ordering: 4 x score + bonus, clamped.
    for (const TFixture& f : kFixtures) {
        if (f.anchor != 255)
            continue; // the anchor is the solving state's, not the fixture's
        SCOPED_TRACE(f.what);
        TSearchRoot position(f.fen, f.plies);
        TChessboard& node = position.Root();
        node.m_nodeFlags = f.nodeFlags;
        node.m_specialHeuristics = f.mask;
        node.m_passState = PASS_FINAL; // no position test
        // All of Black's replies: the king's among them keep the list to one pass.
        TMove moves[MOVE_LIST_SIZE];
        const int n = GenerateBlackMovesBySquare(node, moves);
        const int kept = OrderMovesByHeuristics(node, static_cast<uint8_t>(n), moves);
        TFixture exact = f;
        exact.pass = PASS_FINAL;
        const TReplyScore s = Score(exact);
        int found = 0;
        for (int i = 0; i < kept; ++i)
            if (moves[i] == MoveOf(f.reply)) {
                EXPECT_EQ(static_cast<int8_t>(moves[i].m_score), reply_ordering::ComposeScore(s.major, s.minor));
                ++found;
            }
        EXPECT_EQ(found, 1);
    }
}

TEST(HeuristicReplyRules, RanksCountMinorPiecesAsRooksWithoutHeavyPieces)
{
    TSearchRoot heavy("k7/8/8/8/8/8/8/R5NK b - - 0 1", 6);
    TSearchRoot light("k7/8/8/8/8/8/8/B5NK b - - 0 1", 6);
    EXPECT_EQ(heuristic_rules::AdjustedRank(KIND_KNIGHT, heavy.Root(), false), 2);
    EXPECT_EQ(heuristic_rules::AdjustedRank(KIND_KNIGHT, light.Root(), false), 3);
    // A black pawn that promotes at once keeps the minor pieces at 2.
    EXPECT_EQ(heuristic_rules::AdjustedRank(KIND_BISHOP, light.Root(), true), 2);
    EXPECT_EQ(heuristic_rules::AdjustedRank(KIND_QUEEN, light.Root(), false), 4);
    EXPECT_EQ(heuristic_rules::AdjustedRank(KIND_PAWN, light.Root(), false), 1);
}

TEST(HeuristicReplyRules, AChecksDangerCountsTheSkeweredPieceAndTheKingsWayOut)
{
    // Rh8-h1+ against Kd1: with the queen on b1 behind the king the check
    // wins her and cannot be blocked (score -2 with one white officer); with
    // her on b3 nothing is skewered.  Far from the leaves a king that can
    // step out of the check makes it less dangerous (+2).
    const TFixture skewer{"skewer", "k6r/8/8/8/8/8/8/1Q1K4 b - - 0 1", 10, 0, 0, PASS_FINAL, "h8h1", 255, 0, 0};
    TFixture free = skewer;
    free.fen = "k6r/8/8/8/8/1Q6/8/3K4 b - - 0 1";
    EXPECT_EQ(Score(skewer).major - Score(free).major, -2);
    EXPECT_EQ(Score(skewer).minor, Score(free).minor);
    TFixture deep = skewer;
    deep.plies = 16;
    EXPECT_EQ(Score(deep).major - Score(skewer).major, 2);
    // Near the leaves neither counts.
    TFixture shallow = skewer;
    shallow.plies = 6;
    TFixture shallowFree = free;
    shallowFree.plies = 6;
    EXPECT_EQ(Score(shallow).major, Score(shallowFree).major);
}

TEST(HeuristicReplyRules, AnOfficerThatEscapesAnAttackIsSearchedFirst)
{
    // White's queen attacks the rook on h8: Rh8-h5 to a square she does not
    // reach gains the rook's rank (3) on the bonus; the same move with the
    // rook not attacked gains nothing.  Near the leaves the rule is off.
    const TFixture attacked{"attacked", "k6r/8/8/8/8/8/1Q6/3K4 b - - 0 1", 10, 0, 0, PASS_FINAL, "h8h5", 255, 0, 0};
    TFixture quiet = attacked;
    quiet.fen = "k6r/8/8/8/8/1Q6/8/3K4 b - - 0 1";
    EXPECT_EQ(Score(attacked).minor - Score(quiet).minor, -3);
    TFixture shallow = attacked, shallowQuiet = quiet;
    shallow.plies = shallowQuiet.plies = 6;
    EXPECT_EQ(Score(shallow).minor, Score(shallowQuiet).minor);
}

TEST(HeuristicReplyRules, LineSquaresNearAKing)
{
    const struct {
        const char* fen;
        const char* piece;
        int count;
    } cases[] = {
        {"7k/8/8/8/8/2K5/8/1R6 w - - 0 1", "b1", 3}, // up the b-file: b2, b3, b4
        {"7k/8/8/8/8/2K5/8/R7 w - - 0 1", "a1", 0},  // two files away: no walk
        {"7k/8/8/8/8/2K5/8/B7 w - - 0 1", "a1", 2},  // b2, and the king's own square
        {"7k/8/8/8/8/2K5/1p6/B7 w - - 0 1", "a1", 1}, // stopped at b2, which counts
        {"7k/8/8/8/8/2K5/8/Q7 w - - 0 1", "a1", 2},  // the queen walks as the bishop here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot position(c.fen, 7);
        const TChessboard& b = position.Root();
        EXPECT_EQ(heuristic_rules::CountLineSquaresNearSquare(b, b.WhiteKingSquare(), MoveOf(std::string(c.piece) + "a8").m_from),
                  c.count);
    }
}

TEST(HeuristicReplyRules, AReplyThatOpensTheKingsWayToTheCentre)
{
    // Nb2-d1 frees b2: the black king on a1, walled in before (6, the cap),
    // reaches c3 in two steps.  Under SH_KEEPKINGWITHINEXTEDGE with node flag
    // 0x2 the gain of 4 steps weighs twice on the score; near the leaves the
    // rule is off.
    const TFixture plain{"no switch", "7K/8/8/8/8/8/pn6/kb6 b - - 0 1", 16, NF_PRESELECTED, 0, PASS_FINAL, "b2d1", 255, 0, 0};
    TFixture edge = plain;
    edge.mask = SH_KEEPKINGWITHINEXTEDGE;
    EXPECT_EQ(Score(edge).major - Score(plain).major, -8);
    TFixture shallow = edge, shallowPlain = plain;
    shallow.plies = shallowPlain.plies = 12;
    EXPECT_EQ(Score(shallow).major, Score(shallowPlain).major);
}

TEST(HeuristicReplyRules, AReplyThatStopsWhitesPromotingPawnComesFirst)
{
    // The pawn on b7 promotes unless Black stops it.  Rc8-b8 stops it: with
    // SAVEQUEEN/ROOK, node flag 0x2 and a white queen on the board the score
    // falls by 4 + 2 + 7 + 1, the bonus by 2 at 20 plies.  Rc8-c2 lets it
    // promote: nothing from this rule.
    const TFixture stop{"stop", "2r4k/1P6/8/8/8/8/Q7/7K b - - 0 1", 20, NF_PRESELECTED, SH_SAVEQUEENROOK, PASS_FINAL,
                        "c8b8", 255, 0, 0};
    TFixture plainStop = stop;
    plainStop.mask = 0;
    plainStop.nodeFlags = 0;
    TFixture pass = stop;
    pass.reply = "c8c2";
    TFixture plainPass = pass;
    plainPass.mask = 0;
    plainPass.nodeFlags = 0;
    const TReplyScore a = Score(stop), b = Score(pass);
    EXPECT_LE(a.major, -14);
    EXPECT_LT(a.major, b.major);
    // Without the switches and the flag: 4 + 1 (the queen is on the board).
    EXPECT_LE(Score(plainStop).major - Score(plainPass).major, -5);
}
