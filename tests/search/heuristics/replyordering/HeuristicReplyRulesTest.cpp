// The heuristic ordering's scoring rules: hand-computed terms for one
// fixture per rule group, and the score bytes they give through the member
// of the main search.

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include "board/movegen/BoardScratch.h"
#include "board/node/MoveListUtilities.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "search/heuristics/replyordering/HeuristicReplyRules.h"
#include "search/heuristics/replyordering/HeuristicRuleTerms.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/heuristics/replyordering/ReplyScoring.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"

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

// The reply's terms on the node, the king's flights counted as the
// ordering counts them (the king lifted).
TReplyScore ScoreOn(TChessboard& node, const char* reply, int anchor = 255)
{
    heuristic_rules::TNodeTerms terms;
    heuristic_rules::SetUpNodeTerms(node, terms);
    heuristic_rules::StartPass(node, terms);
    terms.sqDiagonalAnchor = anchor;
    TChessboard& child = CopyToChildSlot(node);
    child.m_pParent = &node;
    TMove made = MoveOf(reply);
    EXPECT_EQ(child.MakeBlackMove(made, false), 1);
    int flights = 0;
    if (!terms.bShallow7) {
        board_scratch::TLiftedMan lifted(child, child.BlackKingSquare());
        flights = CountBlackKingFlightSquares(child);
    }
    TReplyScore s;
    heuristic_rules::ScoreReply(node, child, MoveOf(reply), flights, terms, s);
    return s;
}

// The reply's terms twice on one node: with three flights for the black
// king and the node's terms as set up, then with `flightsAfter` flights
// after `drop` changed the terms.  The set-up terms are kept for the test.
struct TTwoScores {
    TReplyScore with, without;
    heuristic_rules::TNodeTerms terms;
};
template <class TDrop>
TTwoScores ScoreTwice(const char* fen, int plies, const char* reply, int flightsAfter, TDrop drop)
{
    TSearchRoot position(fen, plies);
    TChessboard& node = position.Root();
    node.m_passState = PASS_FINAL;
    TTwoScores r;
    heuristic_rules::SetUpNodeTerms(node, r.terms);
    heuristic_rules::StartPass(node, r.terms);
    TChessboard& child = CopyToChildSlot(node);
    TMove made = MoveOf(reply);
    EXPECT_EQ(child.MakeBlackMove(made, false), 1);
    heuristic_rules::TNodeTerms terms = r.terms;
    heuristic_rules::ScoreReply(node, child, MoveOf(reply), 3, terms, r.with);
    drop(terms);
    heuristic_rules::ScoreReply(node, child, MoveOf(reply), flightsAfter, terms, r.without);
    return r;
}
TTwoScores ScoreWithAndWithoutFlights(const char* fen, int plies, const char* reply)
{
    return ScoreTwice(fen, plies, reply, 0, [](heuristic_rules::TNodeTerms&) {});
}

TReplyScore Score(const TFixture& f)
{
    TSearchRoot position(f.fen, f.plies);
    TChessboard& node = position.Root();
    node.m_nodeFlags = f.nodeFlags;
    node.m_specialHeuristics = f.mask;
    node.m_passState = f.pass;
    return ScoreOn(node, f.reply, f.anchor);
}

const TFixture kFixtures[] = {
    // Queen promotion under SAVEQUEEN/ROOK and DONTLETPROMOTEDQUEENMOVE,
    // node flag 0x2, 20 plies, two white officers, a1 not attacked:
    // score -4 -2 -1 -2 -7, bonus -2 -2, and -1 more for the new queen's
    // checks that no knight can take, with more material than White's.
    {"queen promotion", "7N/7N/2k5/8/8/7K/p7/8 b - - 0 1", 20, NF_PRESELECTED,
     SH_SAVEQUEENROOK | SH_DONTLETPROMOTEDQUEENMOVE, PASS_FINAL, "a2a1q", 255, -16, -5},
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
    // Against bare pawns, a pawn taken on the rank of White's leading pawn:
    // -1 for the capture and -1 for that rank; +3 off the seventh rank, -2
    // away from the centre.
    {"pawn on the leading pawn's rank", "k7/3n4/8/4P3/2P5/8/8/7K b - - 0 1", 6, 0, 0, PASS_QUICK, "d7e5", 255, -2, 1},
    // A checking knight near the leaves: -6 for the check; a check keeps it
    // out of the centre rule.
    {"knight check", "k7/8/8/8/3n4/8/8/6K1 b - - 0 1", 6, 0, 0, PASS_QUICK, "d4f3", 255, 0, -6},
    // A quiet knight from the corner region: centre distance 3 -> 2 on its worse axis.
    {"knight to the centre", "k7/8/8/8/8/8/8/n5K1 b - - 0 1", 6, 0, 0, PASS_QUICK, "a1b3", 255, 0, -1},
    // The same knight fleeing the bishop far from the leaves: -3 for the
    // escape to a safe square (a minor piece counts 3 without heavy
    // pieces), and no centre term.
    {"knight flees", "k7/8/8/8/8/2B5/8/n5K1 b - - 0 1", 9, 0, 0, PASS_FINAL, "a1b3", 255, 0, -3},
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

TEST(HeuristicReplyRules, ThePassFindsTheDiagonalAnchorInTheSolvingState)
{
    // The knight on c3 stands on a diagonal of its king on a1; the rook on
    // h2 does not.
    struct TCase {
        uint32_t mask;
        uint8_t watched;
        int anchor;
    } cases[] = {{SH_DONTLEAVEMAINDIAGONAL, 18, 18}, {0, 18, 255}, {SH_DONTLEAVEMAINDIAGONAL, 15, 255},
                 {SH_DONTLEAVEMAINDIAGONAL, NO_SQUARE, 255}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.watched);
        TSearchRoot position("7K/8/8/3Q4/8/2n5/7r/k7 b - - 0 1", 8);
        TChessboard& node = position.Root();
        node.m_specialHeuristics = c.mask;
        SolveStateOf(node).m_sqMainDiagonal = c.watched;
        heuristic_rules::TNodeTerms terms;
        heuristic_rules::SetUpNodeTerms(node, terms);
        heuristic_rules::StartPass(node, terms);
        EXPECT_EQ(terms.sqDiagonalAnchor, c.anchor);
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

TEST(HeuristicReplyRules, AChecksDangerCountsTheSkeweredPieceAndTheKingsFork)
{
    // Rh8-h1+ against Kd1: with the queen on b1 behind the king the check
    // wins her and cannot be blocked (score -2 with one white officer); with
    // her on b3 nothing is skewered.
    const TFixture skewer{"skewer", "k6r/8/8/8/8/8/8/1Q1K4 b - - 0 1", 10, 0, 0, PASS_FINAL, "h8h1", 255, 0, 0};
    TFixture free = skewer;
    free.fen = "k6r/8/8/8/8/1Q6/8/3K4 b - - 0 1";
    EXPECT_EQ(Score(skewer).major - Score(free).major, -2);
    EXPECT_EQ(Score(skewer).minor, Score(free).minor);
    // Far from the leaves a check the king answers by Ke2, forking three
    // loose black men, is searched later (+2); a king that merely steps out
    // of the check changes nothing but for the queen, White's only officer,
    // won within three plies (-5 far from the leaves).
    TFixture deep = skewer;
    deep.plies = 16;
    EXPECT_EQ(Score(deep).major, Score(skewer).major - 5);
    TFixture fork = skewer;
    fork.fen = "k6r/8/8/8/8/3nbn2/8/3K4 b - - 0 1";
    TFixture deepFork = fork;
    deepFork.plies = 16;
    EXPECT_EQ(Score(deepFork).major - Score(fork).major, 2);
    // Near the leaves neither counts.
    TFixture shallow = skewer;
    shallow.plies = 6;
    TFixture shallowFree = free;
    shallowFree.plies = 6;
    EXPECT_EQ(Score(shallow).major, Score(shallowFree).major);
}

TEST(HeuristicReplyRules, AQueenCheckOnlyTheWhiteKingCouldTakeIsNoLoss)
{
    // Qh3-g2+ next to White's king, covered by Black's: the king cannot
    // take her, so the reply keeps its place; with a white knight on e3 that
    // takes her it waits (+5).
    const TFixture covered{"covered", "8/8/8/8/8/7q/7k/5K2 b - - 0 1", 10, 0, 0, PASS_FINAL, "h3g2", 255, 0, 0};
    TFixture knight = covered;
    knight.fen = "8/8/8/8/8/4N2q/7k/5K2 b - - 0 1";
    EXPECT_EQ(Score(covered).major, 0);
    EXPECT_EQ(Score(knight).major, 5);
}

TEST(HeuristicReplyRules, AQueenFarAheadTakingWhatALoneTakerCannotKeepIsNoLoss)
{
    // Black far ahead, Qa4xd4 of a knight that only the rook on d2 can take
    // back: the rook on d1 behind it retakes, so the capture is no loss.
    // With a black pawn on e5 to retake, or without the rook behind, the
    // material test decides, and it fails with two white officers (+5).
    const char* fens[] = {
        "q6k/8/8/8/q2N4/7K/3R4/3r4 b - - 0 1", // rook behind the taker
        "q6k/8/8/4p3/q2N4/7K/3R4/3r4 b - - 0 1", // a pawn to retake as well
        "q6k/8/8/8/q2N4/7K/3R4/2r5 b - - 0 1", // no rook behind
    };
    int major[3];
    for (int i = 0; i < 3; ++i) {
        const TFixture f{"far ahead", fens[i], 10, 0, 0, PASS_FINAL, "a4d4", 255, 0, 0};
        major[i] = Score(f).major;
    }
    EXPECT_EQ(major[1] - major[0], 5);
    EXPECT_EQ(major[2] - major[0], 5);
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

namespace {

// The count walked square by square along the man's lines towards a.
int WalkedLineSquaresNear(const TChessboard& b, int a, int p)
{
    auto sign = [](int x) { return (x > 0) - (x < 0); };
    const TPieceCode piece = b.m_squares[p];
    uint64_t seen = 0;
    auto walk = [&](int sf, int sr) {
        for (int f = (p & 7) + sf, r = (p >> 3) + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
            const int x = f + 8 * r;
            if (std::abs((x & 7) - (a & 7)) <= 1 && std::abs((x >> 3) - (a >> 3)) <= 1)
                seen |= uint64_t{1} << x;
            if (b.m_squares[x] != EMPTY)
                break;
        }
    };
    const int df = (a & 7) - (p & 7), dr = (a >> 3) - (p >> 3);
    if (piece & KIND_ROOK) {
        if (std::abs(df) <= 1 && dr != 0)
            walk(0, sign(dr));
        if (std::abs(dr) <= 1 && df != 0)
            walk(sign(df), 0);
    }
    if (piece & KIND_BISHOP) {
        if (std::abs(df - dr) <= 2 && (df || dr))
            walk(df ? sign(df) : sign(dr), dr ? sign(dr) : sign(df));
        if (std::abs(df + dr) <= 2 && (df || dr))
            walk(df ? sign(df) : -sign(dr), dr ? sign(dr) : -sign(df));
    }
    return __builtin_popcountll(seen);
}

} // namespace

TEST(HeuristicReplyRules, LineSquaresNearAKingMatchASquareWalkInRandomPlay)
{
    uint32_t seed = 70;
    int nodes = 0;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 6, 60, seed++, [&](TChessboard& node) {
            ++nodes;
            for (int p = 0; p < 64; ++p)
                for (int a : {node.WhiteKingSquare(), node.BlackKingSquare(), (p * 7 + 3) & 63})
                    ASSERT_EQ(heuristic_rules::CountLineSquaresNearSquare(node, a, p), WalkedLineSquaresNear(node, a, p)) << p << " " << a;
        });
    EXPECT_GT(nodes, 1000);
}

// White's lone queen by the tracked square where that is trusted: the square
// a scan of the board finds, in random play with queens taken and promoted.
TEST(HeuristicReplyRules, LoneQueenSquareMatchesAScanInRandomPlay)
{
    std::vector<std::string> starts = RandomPlayStartPositions();
    starts.insert(starts.end(), {"4k3/1P6/8/8/8/8/1q6/4K2Q w - - 0 1", "r3k3/8/8/3Q4/8/8/5p2/4K3 b - - 0 1"});
    uint32_t seed = 91;
    int lone = 0, tracked = 0;
    for (const std::string& fen : starts)
        PlayRandomGames(fen, 6, 60, seed++, [&](TChessboard& node) {
            int expected = -1;
            if (node.m_nWhiteQueens == 1)
                for (int q = 63; q >= 0; --q)
                    if (node.m_squares[q] == WHITE_QUEEN)
                        expected = q;
            ASSERT_EQ(reply_ordering::FindLoneWhiteQueen(node), expected) << fen;
            lone += expected >= 0;
            tracked += expected >= 0 && node.m_bWhitePieceSquaresValid;
        });
    EXPECT_GT(lone, 500);
    EXPECT_GT(tracked, 100);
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

TEST(HeuristicReplyRules, APromotingPawnWhiteStillHoldsIsNotStopped)
{
    // The pawn on b7 promotes unless Black stops it; SAVEQUEEN/ROOK weighs
    // a stop by 7 and touches nothing else here.  White still holds the
    // pawn when it takes the rook, its single guard of b8, with check, or
    // answers the rook's check with a knight's check.
    struct TCase {
        const char* what;
        const char* fen;
        const char* reply;
        int term;
    };
    const TCase cases[] = {
        {"Rb6 guards b8", "7k/1P6/3r4/8/8/8/8/K7 b - - 0 1", "d6b6", -7},
        {"Rb6 taken with check", "8/1P6/R2r3k/8/8/8/8/K7 b - - 0 1", "d6b6", 0},
        {"Rd1+ met by Nxd1+", "8/1P6/3r4/8/8/2N1k3/8/7K b - - 0 1", "d6d1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TFixture f{c.what, c.fen, 10, 0, SH_SAVEQUEENROOK, PASS_FINAL, c.reply, 255, 0, 0};
        const int with = Score(f).major;
        f.mask = 0;
        EXPECT_EQ(with - Score(f).major, c.term);
    }
}

TEST(HeuristicReplyRules, AQuietReplyThatOpensACounterCheckForRichBlack)
{
    // Black's rooks stand behind their own men: no check in the node.
    // Be7-f6 opens the e-file for Re1+, which nothing of White's can take;
    // d7-d6 opens nothing.  The term needs flights for the black king, so
    // the same reply without them is the baseline.
    struct TCase {
        const char* fen;
        const char* reply;
        int delta;
    } const cases[] = {
        {"1k1rr3/3pb3/8/8/8/8/6PP/7K b - - 0 1", "e7f6", -1},
        {"1k1rr3/3pb3/8/8/8/8/6PP/7K b - - 0 1", "d7d6", 0},
        // Rich White: the term waits.
        {"1k1rr3/3pb3/8/8/8/8/6PP/Q1Q4K b - - 0 1", "e7f6", 0},
        // Black already has a check in the node (the d-file is open).
        {"1k1rr3/4b3/8/8/8/8/6PP/7K b - - 0 1", "e7f6", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.reply);
        const auto [with, without, terms] = ScoreWithAndWithoutFlights(c.fen, 9, c.reply);
        EXPECT_EQ(with.major, without.major);
        EXPECT_EQ(with.minor - without.minor, c.delta);
    }
}

namespace {

// The reply's terms on a node reached by White's move lastMove.
TReplyScore ScoreAfter(const char* fen, int plies, const char* lastMove, const char* reply, uint16_t nodeFlags = 0)
{
    TSearchRoot position(fen, plies);
    TChessboard& node = position.Root();
    node.m_nodeFlags = nodeFlags;
    node.m_passState = PASS_FINAL;
    node.m_lastMove = MoveOf(lastMove);
    return ScoreOn(node, reply);
}

} // namespace

TEST(HeuristicReplyRules, TakingThePieceThatHadAnOfficerEnPrise)
{
    // Bc3 (just come from e1) attacks the rook on a5; Nxc3 takes it and the
    // rook stands safe.  The same capture with the rook on a6, out of the
    // bishop's reach, is the baseline.  The rook could not have taken the
    // bishop itself, so the capture gains the rook's rank in score, as it does
    // when a pawn covers the bishop.  A queen on a5 could have taken the
    // undefended bishop: only a bonus point.
    struct TCase {
        const char* attacked;
        const char* safe;
        int major, minor;
    } const cases[] = {
        {"6k1/8/8/r7/4n3/2B5/8/3R3K b - - 0 1", "6k1/8/r7/8/4n3/2B5/8/3R3K b - - 0 1", -3, 0},
        {"6k1/8/8/r7/4n3/2B5/1P6/3R3K b - - 0 1", "6k1/8/r7/8/4n3/2B5/1P6/3R3K b - - 0 1", -3, 0},
        {"6k1/8/8/q7/4n3/2B5/8/3R3K b - - 0 1", "6k1/8/q7/8/4n3/2B5/8/3R3K b - - 0 1", 0, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.attacked);
        const TReplyScore a = ScoreAfter(c.attacked, 9, "e1c3", "e4c3");
        const TReplyScore b = ScoreAfter(c.safe, 9, "e1c3", "e4c3");
        EXPECT_EQ(a.major - b.major, c.major);
        EXPECT_EQ(a.minor - b.minor, c.minor);
    }
    // Near the leaves the rule waits.
    const TReplyScore a = ScoreAfter("6k1/8/8/r7/4n3/2B5/8/3R3K b - - 0 1", 6, "e1c3", "e4c3");
    const TReplyScore b = ScoreAfter("6k1/8/r7/8/4n3/2B5/8/3R3K b - - 0 1", 6, "e1c3", "e4c3");
    EXPECT_EQ(a.minor, b.minor);
    EXPECT_EQ(a.major, b.major);
}

TEST(HeuristicReplyRules, InTheForcedMateSearchTheRescueWaitsForThePlainSelection)
{
    // The covered bishop's capture saves the rook (-3 of the score against
    // the baseline) in a forced-mate search of kind 5, but not while the
    // selection runs its initial pass with edge heuristics or cycles twice.
    auto difference = [](uint8_t initialEdgePass, uint8_t cycleTwice) {
        auto score = [&](const char* fen) {
            TSearchRoot position(fen, 9);
            TChessboard& node = position.Root();
            node.m_nodeFlags = 0;
            node.m_passState = PASS_FINAL;
            node.m_lastMove = MoveOf("e1c3");
            node.m_specialHeuristics = SH_FINDFORCEDMATE;
            TBoardSolveFields& fields = node.m_pContext->Fields();
            fields.m_nFFMKind = 5;
            fields.m_bFFMInitialEdgePass = initialEdgePass;
            fields.m_bFFMCycleTwice = cycleTwice;
            return ScoreOn(node, "e4c3").major;
        };
        return score("6k1/8/8/r7/4n3/2B5/1P6/3R3K b - - 0 1") - score("6k1/8/r7/8/4n3/2B5/1P6/3R3K b - - 0 1");
    };
    EXPECT_EQ(difference(0, 0), -3);
    EXPECT_EQ(difference(1, 0), 0);
    EXPECT_EQ(difference(0, 1), 0);
}

TEST(HeuristicReplyRules, AnEdgeKingsCaptureTheWhiteKingDoesNotAnswer)
{
    // Node flag 0x2, 15 plies: Kh8xh7 stays on the edge with flights to
    // spare; the pawn on h7 is one White's king can no longer take back.
    // Without the flag, or near the leaves, the term is absent.
    const char* fen = "7k/7P/8/8/8/8/8/KNB5 b - - 0 1";
    const TReplyScore flagged = ScoreAfter(fen, 15, "h6h7", "h8h7", NF_PRESELECTED);
    const TReplyScore plain = ScoreAfter(fen, 15, "h6h7", "h8h7");
    const TReplyScore shallow = ScoreAfter(fen, 13, "h6h7", "h8h7", NF_PRESELECTED);
    const TReplyScore shallowPlain = ScoreAfter(fen, 13, "h6h7", "h8h7");
    EXPECT_EQ(flagged.major - plain.major - (shallow.major - shallowPlain.major), -3);
}

TEST(HeuristicReplyRules, ARookThatPinsAWhiteBishopToItsKing)
{
    // Rh6-e6 pins the bishop on e4, which nothing holds (grade 2 in both
    // gradings): the a2 pawn keeps the rook from Ra4.  Rich in material
    // (node flag 0x100) Black gains 5 in score; otherwise the grade in
    // bonus, as White cannot take on e6.  Near the leaves only the rich form
    // is scored.
    const char* fen = "1k6/8/7r/8/4B3/8/P7/R3K3 b - - 0 1";
    const TReplyScore rich = ScoreAfter(fen, 9, "e2e1", "h6e6", NF_WHITE_MATERIAL_TESTED);
    const TReplyScore plain = ScoreAfter(fen, 9, "e2e1", "h6e6");
    EXPECT_EQ(rich.major - plain.major, -5);
    EXPECT_EQ(rich.minor - plain.minor, 2);
    const TReplyScore richShallow = ScoreAfter(fen, 6, "e2e1", "h6e6", NF_WHITE_MATERIAL_TESTED);
    const TReplyScore plainShallow = ScoreAfter(fen, 6, "e2e1", "h6e6");
    EXPECT_EQ(richShallow.major - plainShallow.major, -5);
    EXPECT_EQ(richShallow.minor, plainShallow.minor);
    // With the a-file open Ra4 would cover the bishop: the pin is held
    // (grade 1), and the reply gains less.
    const char* held = "1k6/8/7r/8/4B3/8/8/R3K3 b - - 0 1";
    const TReplyScore heldRich = ScoreAfter(held, 9, "e2e1", "h6e6", NF_WHITE_MATERIAL_TESTED);
    const TReplyScore heldPlain = ScoreAfter(held, 9, "e2e1", "h6e6");
    EXPECT_EQ(heldRich.major - heldPlain.major, -2);
    EXPECT_EQ(heldRich.minor - heldPlain.minor, 1);
}

TEST(HeuristicReplyRules, TheSeaSnakesShuttleAndTheWayInForWhitesKing)
{
    // The bishop shuttles between d4 and f6; White's king walks to e5.
    TSeaSnakeRecord snake;
    snake.m_sqKeyFigure = static_cast<uint8_t>(SquareOf("d4"));
    snake.m_sqKeyFigureTarget = static_cast<uint8_t>(SquareOf("f6"));
    snake.m_sqSeaSnakeFrom = static_cast<uint8_t>(SquareOf("e5"));
    snake.m_pcKeyFigure = BLACK_BISHOP;
    // g2InMap: what the stored king map holds on g2 (-1: nothing stored).
    auto score = [&](const char* fen, const char* reply, bool bRecord, int g2InMap = -1) {
        TSearchProblem problem;
        TSearchRoot position(fen, 19);
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        node.m_specialHeuristics = SH_SEASNAKE;
        node.m_passState = PASS_FINAL;
        if (bRecord)
            node.m_pContext->Fields().m_SeaSnake = snake;
        if (g2InMap >= 0) {
            // Only g3 open to the king, and g2 as given (no triangle).
            uint8_t map[64];
            std::memset(map, 0, sizeof map);
            map[SquareOf("g3")] = 1;
            map[SquareOf("g2")] = static_cast<uint8_t>(g2InMap);
            AddReducedPosition(node, snake, map, snake.m_sqKeyFigure, snake.m_sqKeyFigureTarget, snake.m_sqSeaSnakeFrom, {});
        }
        return ScoreOn(node, reply).major;
    };
    // The shuttle itself: -10, unless White's king stands on e5 already.
    const char* far = "7k/6pp/8/8/3b4/8/8/K7 b - - 0 1";
    EXPECT_EQ(score(far, "d4f6", true) - score(far, "d4f6", false), -10);
    const char* arrived = "7k/6pp/8/4K3/3b4/8/8/8 b - - 0 1";
    EXPECT_EQ(score(arrived, "d4f6", true) - score(arrived, "d4f6", false), 0);
    // g3-g2 beside White's king on h2 opens g3, which the king map admits,
    // and closes g2 to it: -20 with the reduced position stored.  A square
    // the map admits only after the pawns are taken is closed as well; one
    // it admits is not.
    const char* pawn = "7k/6pp/8/8/3b4/6p1/7K/8 b - - 0 1";
    EXPECT_EQ(score(pawn, "g3g2", true, 0) - score(pawn, "g3g2", true), -20);
    EXPECT_EQ(score(pawn, "g3g2", true, ADMIT_AFTER_PAWNS) - score(pawn, "g3g2", true), -20);
    EXPECT_EQ(score(pawn, "g3g2", true, 1) - score(pawn, "g3g2", true), 0);
}

TEST(HeuristicReplyRules, AQuietReplyThatLeavesTheQueenToAForkingCheck)
{
    // Nb5-c7+ forks the king on e8 and Black's only queen on a8: a quiet
    // reply such as h7-h6 leaves the queen to it and waits a bonus point.
    // The term needs three flights for the black king: the same reply
    // without them is the baseline.  A knight on a3 has no fork.
    struct TCase {
        const char* fen;
        int delta;
    } const cases[] = {
        {"q3k3/7p/8/1N6/8/8/8/7K b - - 0 1", 1},
        {"q3k3/7p/8/8/8/N7/8/7K b - - 0 1", 0},
        // Qxd8+, covered by the rook behind: the king cannot take back.
        {"3qk3/7p/8/8/8/8/3Q4/3R3K b - - 0 1", 1},
        // Without the rook the king takes back: no win.
        {"3qk3/7p/8/8/8/8/3Q4/7K b - - 0 1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        const auto [with, without, terms] = ScoreWithAndWithoutFlights(c.fen, 15, "h7h6");
        EXPECT_EQ(with.major, without.major);
        EXPECT_EQ(with.minor - without.minor, c.delta);
    }
}

TEST(HeuristicReplyRules, TheBlackPawnTable)
{
    // The pawn on d4 is in the table (White's knight is far).  A knight
    // reply onto d3 blocks the square in front of it (+2); one to a2 leaves
    // it as it was.  Near the leaves no table is collected.
    const char* fen = "4k3/8/8/8/1n1p4/8/8/6NK b - - 0 1";
    struct TCase {
        const char* reply;
        int plies;
        int delta;
    } const cases[] = {{"b4d3", 15, 2}, {"b4a2", 15, 0}, {"b4d3", 13, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + " " + std::to_string(c.plies));
        const TTwoScores r =
            ScoreTwice(fen, c.plies, c.reply, 3, [](heuristic_rules::TNodeTerms& t) { t.bPawnDataEx = false; });
        EXPECT_EQ(r.terms.bPawnDataEx, c.plies > 13);
        EXPECT_EQ(r.with.major, r.without.major);
        EXPECT_EQ(r.with.minor - r.without.minor, c.delta);
    }
}

TEST(HeuristicReplyRules, BlacksLoneOfficerHangs)
{
    // The rook on a5, Black's only officer, hangs to the bishop: a reply
    // that leaves it so gains its rank (3) in score; Ra5-a4, where the pawn
    // on b3 covers it, does not.
    const char* fen = "4k3/7p/8/r7/8/1PB5/8/7K b - - 0 1";
    struct TCase {
        const char* reply;
        int delta;
    } const cases[] = {{"h7h6", -3}, {"a5a4", 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.reply);
        const TTwoScores r =
            ScoreTwice(fen, 15, c.reply, 3, [](heuristic_rules::TNodeTerms& t) { t.nLoneOfficerCapture = 0; });
        EXPECT_EQ(r.terms.sqLoneBlackOfficer, SquareOf("a5"));
        EXPECT_EQ(r.terms.nLoneOfficerCapture, 2);
        EXPECT_EQ(r.with.major - r.without.major, c.delta);
        EXPECT_EQ(r.with.minor, r.without.minor);
    }
    // Capture classes: defended by a black man 1; only by the king against
    // one attacker 1, against two 2; nothing attacks it 0.
    struct TClass {
        const char* fen;
        int capture;
    } const classes[] = {
        {"4k3/7p/1p6/r7/8/1PB5/8/7K b - - 0 1", 1},
        {"8/8/8/rk6/8/1PB5/8/7K b - - 0 1", 1},
        {"8/8/8/rk6/8/1PB5/8/R6K b - - 0 1", 2},
        {"4k3/7p/r7/8/8/1PB5/8/7K b - - 0 1", 0},
    };
    for (const TClass& c : classes) {
        SCOPED_TRACE(c.fen);
        TSearchRoot position(c.fen, 15);
        heuristic_rules::TNodeTerms terms;
        heuristic_rules::SetUpNodeTerms(position.Root(), terms);
        EXPECT_EQ(terms.nLoneOfficerCapture, c.capture);
    }
}

TEST(HeuristicReplyRules, AKingMoveTowardsTheTablesPawns)
{
    // Against one white officer (the material test holds) the king's way to
    // the table's pawns counts.  The running pawn on c2 (weight 8): Kc4-c3
    // comes next to it, -8/8 in bonus.  The pawn on c3 blockaded by the
    // knight on c2 (weight 4): Ke4-d3 comes next to it (-4/2), nearer
    // (-4/4), and next to its square below (-4/2).
    struct TCase {
        const char* fen;
        const char* reply;
        int delta;
    } const cases[] = {
        {"8/8/8/8/2k5/7N/2p5/7K b - - 0 1", "c4c3", -1},
        {"8/8/8/8/2k5/7N/2p5/7K b - - 0 1", "c4d5", 0},
        {"8/8/8/8/4k3/2p5/2N5/7K b - - 0 1", "e4d3", -5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.reply);
        const TTwoScores r =
            ScoreTwice(c.fen, 15, c.reply, 3, [](heuristic_rules::TNodeTerms& t) { t.bBlackMaterialTest = false; });
        ASSERT_TRUE(r.terms.bBlackMaterialTest);
        EXPECT_EQ(r.with.major, r.without.major);
        EXPECT_EQ(r.with.minor - r.without.minor, c.delta);
    }
}

TEST(HeuristicReplyRules, ThePawnListsTakeOverFromThePawnsOwnWay)
{
    // The running pawn on c2 fills the table against one white officer;
    // the score with the lists less the score with them dropped.
    struct TCase {
        const char* what;
        const char* fen;
        uint16_t nodeFlags;
        const char* reply;
        int major, minor;
    } const cases[] = {
        // No double-step bonus.
        {"double step", "8/4p3/8/8/2k5/7N/2p5/7K b - - 0 1", 0, "e7e5", 0, -2},
        // The knight on g3 no longer blocks g5's way down: -1 for the
        // step instead of +4.
        {"blocked way", "8/8/6p1/8/2k5/6N1/2p5/7K b - - 0 1", 0, "g6g5", 0, -5},
        // Under node flag 0x2 a listed pawn lower down: -3 in bonus
        // instead of -1 in score.
        {"a listed pawn below", "8/8/6p1/8/2k5/7N/2p5/7K b - - 0 1", NF_PRESELECTED, "g6g5", 1, -3},
        // The king keeps more flights than its distance from White's king
        // allows: Kc4-d4, one step further from the edge, loses nothing of
        // its class (-1 without the lists).
        {"king keeps its flights", "8/8/8/8/2k5/7N/2p5/7K b - - 0 1", 0, "c4d4", 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 15);
        TChessboard& node = position.Root();
        node.m_nodeFlags = c.nodeFlags;
        node.m_passState = PASS_QUICK;
        heuristic_rules::TNodeTerms terms;
        heuristic_rules::SetUpNodeTerms(node, terms);
        heuristic_rules::StartPass(node, terms);
        ASSERT_TRUE(terms.bBlackPawnData);
        TChessboard& child = CopyToChildSlot(node);
        TMove made = MoveOf(c.reply);
        ASSERT_EQ(child.MakeBlackMove(made, false), 1);
        TReplyScore with, without;
        heuristic_rules::ScoreReply(node, child, MoveOf(c.reply), 3, terms, with);
        terms.bBlackPawnData = false;
        heuristic_rules::ScoreReply(node, child, MoveOf(c.reply), 3, terms, without);
        EXPECT_EQ(with.major - without.major, c.major);
        EXPECT_EQ(with.minor - without.minor, c.minor);
    }
}

TEST(HeuristicReplyRules, AKingStepBesideAnUncoveredPawnWithAManAheadOfIt)
{
    // Kf5-e4 comes next to the d4 pawn, which White does not cover; Black's
    // pawn on c6 stands ahead of it on a file beside it, so while Black has
    // two officers the pawn costs a bonus point, not a score point.  With
    // the officers not counted the pawn costs the score point.
    const TTwoScores r = ScoreTwice("nn6/8/2p5/5k2/3P4/8/8/R6K b - - 0 1", 9, "f5e4", 3,
                                    [](heuristic_rules::TNodeTerms& t) { t.nBlackOfficers = 0; });
    EXPECT_EQ(r.with.major - r.without.major, 1);
    EXPECT_EQ(r.with.minor - r.without.minor, -1);
}

TEST(HeuristicReplyRules, AReplyAfterWhichABlockadedPawnRunsFree)
{
    // The pawn on d4 is taken as one of the table's blockaded pawns: Nc5-b3
    // lets Black contest d2 on its way, which White's king holds, and the
    // reply gains a bonus point; Nc5-a6 changes nothing on its way.
    const char* fen = "4k3/8/8/2n5/3p4/8/8/4K1N1 b - - 0 1";
    struct TCase {
        const char* reply;
        int delta;
    } const cases[] = {{"c5b3", -1}, {"c5a6", 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.reply);
        const TTwoScores r = ScoreTwice(fen, 15, c.reply, 3, [](heuristic_rules::TNodeTerms& t) {
            t.blackPawnsB.m_squares[0] = static_cast<uint8_t>(SquareOf("d4"));
            t.blackPawnsB.m_nCount = 1;
        });
        ASSERT_EQ(r.terms.blackPawnsB.m_nCount, 0);
        EXPECT_EQ(r.with.major, r.without.major);
        EXPECT_EQ(r.without.minor - r.with.minor, c.delta);
    }
}

TEST(HeuristicReplyRules, AKingStepThatBringsAFreeCaptureWithinReach)
{
    // Ke8-d7 stands next to the knight on c6, which White does not cover:
    // a bonus point, unless the king could take such a man in the node
    // already.  Near the leaves the term is absent.
    const char* fen = "4k3/8/2N5/8/8/8/8/7K b - - 0 1";
    struct TCase {
        int plies;
        int delta;
    } const cases[] = {{15, -1}, {13, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.plies);
        const TTwoScores r = ScoreTwice(fen, c.plies, "e8d7", 3,
                                        [](heuristic_rules::TNodeTerms& t) { t.bBlackKingCanCaptureNearWhiteKing = true; });
        EXPECT_FALSE(r.terms.bBlackKingCanCaptureNearWhiteKing);
        EXPECT_EQ(r.with.major, r.without.major);
        EXPECT_EQ(r.with.minor - r.without.minor, c.delta);
    }
}

TEST(HeuristicReplyRules, AnotherOfficerSavesTheThreatenedRook)
{
    // The rook on a5 hangs to the bishop; Nd5-b4 shuts the diagonal and
    // leaves it safe, though not covered: its rank, 3, in bonus, one less
    // when covered.  Nd5-f6 saves nothing.
    const char* fen = "4k3/8/8/r2n4/8/2B5/8/7K b - - 0 1";
    struct TCase {
        const char* reply;
        int delta;
        const char* fen;
    } const cases[] = {{"d5b4", -3, fen},
                       {"d5f6", 0, fen},
                       // The king beside it covers it only where White does
                       // not: against the rook on a1 it is safe but not covered.
                       {"d5b4", -3, "8/8/1k6/r2n4/8/2B5/8/R3K3 b - - 0 1"},
                       {"d5b4", -2, "8/8/1k6/r2n4/8/2B5/8/4K3 b - - 0 1"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.reply);
        SCOPED_TRACE(c.fen);
        const TTwoScores r =
            ScoreTwice(c.fen, 15, c.reply, 3, [](heuristic_rules::TNodeTerms& t) { t.sqThreatenedBlackPiece = 255; });
        EXPECT_EQ(r.terms.sqThreatenedBlackPiece, SquareOf("a5"));
        EXPECT_EQ(r.with.major, r.without.major);
        EXPECT_EQ(r.with.minor - r.without.minor, c.delta);
    }
}

TEST(HeuristicReplyRules, TheThreatenedPieceIsAQueenOrARook)
{
    // The ordering watches the black queen or rook that White wins.  A minor
    // piece that hangs just as much is left to the rules of an attacked
    // officer's escape.
    struct TCase {
        const char* fen;
        const char* threatened;
    } const cases[] = {
        {"4k3/8/8/r2n4/8/8/8/R6K b - - 0 1", "a5"},   // the rook hangs to the a1 rook
        {"4k3/8/8/q2n4/8/8/8/R6K b - - 0 1", "a5"},   // a queen the same
        {"4k3/8/8/b2n4/8/8/8/R6K b - - 0 1", nullptr}, // a bishop is not watched
        {"4k3/8/8/n2b4/8/8/8/R6K b - - 0 1", nullptr}, // nor a knight
        {"4k3/1n6/8/r7/8/8/8/R6K b - - 0 1", nullptr}, // the knight covers the rook
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot position(c.fen, 15);
        heuristic_rules::TNodeTerms terms;
        heuristic_rules::SetUpNodeTerms(position.Root(), terms);
        EXPECT_EQ(terms.sqThreatenedBlackPiece, c.threatened ? SquareOf(c.threatened) : 255);
    }
}

TEST(HeuristicReplyRules, FarFromTheLeavesOfAForcedMateAQuietReplyWithoutADecisiveCheckComesFirst)
{
    // Under the forced-mate switch of the first kinds, 20 plies left: h7-h6
    // far from White's king gains 14 on the bonus unless White then has a
    // check Black cannot take (Rd8 behind the pawns).
    struct TCase {
        const char* what;
        const char* fen;
        int gained;
    };
    const TCase cases[] = {
        {"no check at all", "k7/p2r3p/8/8/8/8/8/2KR4 b - - 0 1", -14},
        {"an uncapturable check", "k7/pp5p/8/8/8/8/8/2KR4 b - - 0 1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TReplyScore byKind[2];
        for (int later = 0; later < 2; ++later) {
            TSearchRoot position(c.fen, 20);
            TChessboard& node = position.Root();
            node.m_nodeFlags = 0;
            node.m_specialHeuristics = SH_FINDFORCEDMATE;
            node.m_passState = PASS_QUICK;
            SolveStateOf(node).m_nFFMKind = later ? 3 : 2;
            byKind[later] = ScoreOn(node, "h7h6");
        }
        // (The major score follows the kind's own generator.)
        EXPECT_EQ(byKind[0].minor - byKind[1].minor, c.gained);
    }
}

TEST(HeuristicReplyRules, DeepInTheTreeAReplyThatLeavesAnOfficerEnPriseComesLater)
{
    // White's rook attacks the loose rook on c4 (Black has a second officer,
    // so no lone-officer rule): with more than 33 plies left a reply that
    // leaves it loose scores its class (3) higher, one that protects it
    // (b7-b5) 3 lower; taken along the file to c8 it stays loose on the
    // line the move opened, and scores 3 higher too.
    struct TCase {
        const char* what;
        const char* reply;
        int added;
    };
    const TCase cases[] = {
        {"the rook stays loose", "h7h6", 3},
        {"the rook is protected", "b7b5", -3},
        {"the rook leaves along the file", "c4c8", 3},
        {"the rook leaves the file", "c4g4", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TReplyScore byDepth[2];
        for (int deep = 0; deep < 2; ++deep) {
            TSearchRoot position("k6n/1p5p/8/8/2r5/8/8/2R1K3 b - - 0 1", deep ? 34 : 32);
            TChessboard& node = position.Root();
            node.m_nodeFlags = 0;
            node.m_specialHeuristics = 0;
            node.m_passState = PASS_QUICK;
            byDepth[deep] = ScoreOn(node, c.reply);
        }
        EXPECT_EQ(byDepth[1].major - byDepth[0].major, c.added);
        EXPECT_EQ(byDepth[1].minor, byDepth[0].minor);
    }
}

TEST(HeuristicReplyRules, WhitesLeadingPawnWithTheBlackKingNotHemmedIn)
{
    // The heuristic ordering takes the leading-pawn rule too: the node flag
    // alone (White keeps an officer) adds the weight of taking the last pawn.
    int major[2];
    for (int withFlag = 0; withFlag < 2; ++withFlag) {
        TSearchRoot position("k2n4/8/4P3/8/8/8/8/N6K b - - 0 1", 6);
        TChessboard& node = position.Root();
        node.m_nodeFlags = withFlag ? NF_BLACK_KING_NOT_HEMMED : 0;
        major[withFlag] = ScoreOn(node, "d8e6").major;
    }
    EXPECT_EQ(major[1] - major[0], -10);

    // The leading-pawn rule's score of one king step from the position, the
    // scanned pawn on e6.
    const auto score = [](const char* fen, const char* move, bool bAsk, bool bOnFrontHolds) {
        TSearchRoot position(fen, 15);
        TChessboard& node = position.Root();
        node.m_nodeFlags = NF_BLACK_KING_NOT_HEMMED;
        const reply_ordering::TScannedPawn pawn = reply_ordering::ScanLeadingWhitePawn(node, 1);
        EXPECT_EQ(pawn.square, 44);
        TChessboard& child = CopyToChildSlot(node);
        TMove made = MoveOf(move);
        EXPECT_EQ(child.MakeBlackMove(made, false), 1);
        TReplyScore s;
        reply_ordering::ScoreScannedWhitePawn(node, child, MoveOf(move), pawn, bAsk, bOnFrontHolds, s);
        return s;
    };

    // Kc8-d8 steps next to e7, in front of the pawn; White's king beside
    // the pawn's path would still see it through, unless Black, asked for
    // a counter-chance, has one: the rook's checks White cannot take.
    struct TCase {
        const char* what;
        const char* fen;
        bool bAsk;
        int minor;
    };
    const TCase cases[] = {
        {"not asked", "2k5/5K2/4P3/8/8/8/r7/7N b - - 0 1", false, -1},
        {"a counter-chance", "2k5/5K2/4P3/8/8/8/r7/7N b - - 0 1", true, -1 - 8},
        {"none", "2k5/5K2/4P3/8/8/8/8/7N b - - 0 1", true, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TReplyScore s = score(c.fen, "c8d8", c.bAsk, true);
        EXPECT_EQ(s.major, 0);
        EXPECT_EQ(s.minor, c.minor);
    }

    // Kd8-e7 onto the square in front of the pawn holds it in the full
    // ordering as a king beside it would; the quick ordering looks only
    // beside the square and takes the step as one that lets the pawn on.
    for (const auto& [bOnFrontHolds, minor] : {std::pair{true, -5}, std::pair{false, 3}}) {
        SCOPED_TRACE(bOnFrontHolds);
        EXPECT_EQ(score("3k4/8/4P3/8/8/8/8/K6N b - - 0 1", "d8e7", false, bOnFrontHolds).minor, minor);
    }
}

TEST(HeuristicReplyRules, AQueenPromotionWhiteTakesWithCheck)
{
    // e1=Q onto a square the rook takes and Black does not hold, far from
    // the leaves: with Black's king on the e-file Rxe1+ leaves nothing to
    // take back, and the promotion's -2 is given back; off the file the
    // capture does not check.
    TSearchRoot onFile("4k3/8/8/8/6K1/8/4p3/R7 b - - 0 1", 15);
    TSearchRoot offFile("3k4/8/8/8/6K1/8/4p3/R7 b - - 0 1", 15);
    const TReplyScore withCheck = ScoreOn(onFile.Root(), "e2e1q");
    const TReplyScore withoutCheck = ScoreOn(offFile.Root(), "e2e1q");
    EXPECT_EQ(withCheck.major, withoutCheck.major);
    EXPECT_EQ(withCheck.minor - withoutCheck.minor, 2);
}

TEST(HeuristicReplyRules, WhitesMateThreatsAndLegalMoves)
{
    struct TCase {
        const char* what;
        const char* fen;
        int plies;
        bool threat;
    };
    const TCase cases[] = {
        {"a quiet rook move keeps Rh8 mate", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 5, true},
        {"a check that mates at once", "k7/8/1K6/8/8/8/8/2R5 w - - 0 1", 5, true},
        {"the king too far", "k7/8/8/8/8/8/8/K6R w - - 0 1", 5, false},
        {"a single ply left", "k7/8/1K6/8/8/8/8/7R w - - 0 1", 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, c.plies);
        EXPECT_EQ(heuristic_rules::HasMateThreatMove(position.Root()), c.threat);
    }
    TSearchRoot stalemated("8/8/8/8/8/1q6/8/K6k w - - 0 1", 5);
    EXPECT_FALSE(HasWhiteLegalMove(stalemated.Root()));
    TSearchRoot free("8/8/8/8/8/2q5/8/K6k w - - 0 1", 5);
    EXPECT_TRUE(HasWhiteLegalMove(free.Root()));
}

TEST(HeuristicReplyRules, UnderTheForcedMateSwitchARepliesMateInOneComesLater)
{
    // 16 plies left: a8-b8 allows Rh8 mate, so under the forced-mate switch
    // it is searched later (+6, and +2 for White's two safe checks Rh8 and
    // Rb1); without the switch nothing is added.
    auto majorOf = [](const char* reply, uint32_t mask) {
        TSearchRoot position("k7/p7/2K5/8/8/8/8/7R b - - 0 1", 16);
        TChessboard& node = position.Root();
        node.m_nodeFlags = 0;
        node.m_specialHeuristics = mask;
        node.m_passState = PASS_QUICK;
        return ScoreOn(node, reply).major;
    };
    EXPECT_EQ(majorOf("a8b8", SH_FINDFORCEDMATE) - majorOf("a8b8", 0), 6 + 2);
}

TEST(HeuristicReplyRules, AManThatStopsInFrontOfATablePawn)
{
    // The knight on d3 blocks the table's d4 pawn: +2 from the table and +1
    // for the block itself, which stays without the table's lists.
    const char* fen = "4k3/8/8/8/1n1p4/8/8/6NK b - - 0 1";
    for (const auto& [reply, delta] : {std::pair{"b4d3", 3}, std::pair{"b4a2", 0}}) {
        SCOPED_TRACE(reply);
        const TTwoScores r = ScoreTwice(fen, 15, reply, 3, [](heuristic_rules::TNodeTerms& t) {
            t.bPawnDataEx = false;
            t.blackPawnsA.m_nCount = 0;
        });
        EXPECT_EQ(r.with.major, r.without.major);
        EXPECT_EQ(r.with.minor - r.without.minor, delta);
    }
}

TEST(HeuristicReplyRules, AKnightWhiteWinsUnlessBlackWinsWhitesStrongestMan)
{
    // Nc4-e3 lands where the d2 pawn takes it: +1, with the king's room
    // (three flights or more) and far from the leaves.  Black, not behind,
    // whose bishop may take White's lone rook shut in on a1, is not held back.
    struct TCase {
        const char* fen;
        int delta;
    } const cases[] = {
        {"4k3/8/8/8/2n5/8/3P4/4K3 b - - 0 1", 1},
        {"4k3/7p/8/4b3/2n5/8/P2P4/RK6 b - - 0 1", 0},
        {"4k3/8/8/8/2n5/8/3P4/R3K3 b - - 0 1", 1}, // nothing of Black takes the rook
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        const TTwoScores r =
            ScoreTwice(c.fen, 15, "c4e3", 3, [](heuristic_rules::TNodeTerms& t) { t.nBlackKingFlights = 2; });
        EXPECT_GE(r.terms.nBlackKingFlights, 3);
        EXPECT_EQ(r.with.major, r.without.major);
        EXPECT_EQ(r.with.minor - r.without.minor, c.delta);
    }
}

TEST(HeuristicReplyRules, APromotionWhiteAnswersByAFork)
{
    // b3-b2 with b1 free: the knight on e4 takes the c3 rook, Black's only
    // rook, for good, so the promotion costs major +2 instead of the
    // usual bonus -6.  With the knight on h5 there is no fork; near the
    // leaves (13 plies) the fork is not asked.
    auto score = [](const char* fen, int plies) {
        TSearchRoot position(fen, plies);
        return ScoreOn(position.Root(), "b3b2");
    };
    const TReplyScore fork = score("1b2k3/8/8/7N/4N3/1pr5/8/7K b - - 0 1", 15);
    const TReplyScore none = score("1b2k3/8/8/7N/7N/1pr5/8/7K b - - 0 1", 15);
    EXPECT_EQ(fork.major - none.major, 2);
    EXPECT_EQ(fork.minor - none.minor, 6);
    const TReplyScore shallowFork = score("1b2k3/8/8/7N/4N3/1pr5/8/7K b - - 0 1", 13);
    const TReplyScore shallowNone = score("1b2k3/8/8/7N/7N/1pr5/8/7K b - - 0 1", 13);
    EXPECT_EQ(shallowFork.major, shallowNone.major);
    EXPECT_EQ(shallowFork.minor, shallowNone.minor);
}

TEST(HeuristicReplyRules, SavingTheQueenAKingMoveWithoutASafeWhiteCheckComesFirst)
{
    // The same king move with and without SH_SAVEQUEEN/ROOK: bonus -3 when
    // White then has no check Black cannot take and Black has no queen,
    // score -2 with a black queen, nothing when the white queen checks
    // safely (Qg7+).
    struct TCase {
        const char* fen;
        const char* reply;
        int major, minor;
    } const cases[] = {
        {"k7/8/8/8/8/8/8/6K1 b - - 0 1", "a8b7", 0, -3},
        {"kq6/8/8/8/8/8/8/6K1 b - - 0 1", "a8a7", -2, 0},
        {"k7/8/8/8/8/8/8/Q5K1 b - - 0 1", "a8b7", 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TReplyScore with, without;
        for (const bool bSave : {true, false}) {
            TSearchRoot position(c.fen, 10);
            position.Root().m_specialHeuristics = bSave ? uint32_t{SH_SAVEQUEENROOK} : 0u;
            (bSave ? with : without) = ScoreOn(position.Root(), c.reply);
        }
        EXPECT_EQ(with.major - without.major, c.major);
        EXPECT_EQ(with.minor - without.minor, c.minor);
    }
}

TEST(HeuristicReplyRules, UnderTheKeySquareSwitchAReplyThatLeavesWhitesKingNoRoute)
{
    // The same reply with the node's key-square flag and without: score -4
    // (byte -16) when White's king has no route towards Black's (walled in
    // by its own men), nothing when it has one.
    struct TCase {
        const char* fen;
        int delta;
    } const cases[] = {
        {"7k/8/8/8/8/8/PP6/KN6 b - - 0 1", -16},
        {"7k/8/8/8/8/8/8/K7 b - - 0 1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        int bytes[2] = {};
        for (const bool bFlag : {true, false}) {
            TSearchRoot position(c.fen, 16);
            TChessboard& node = position.Root();
            node.m_specialHeuristics = SH_DONTLETFIGUREUNBLOCK;
            node.m_passState = PASS_FINAL;
            if (bFlag)
                node.m_kingFlags |= KF_KEY_SQUARE_SWITCH;
            TMove moves[MOVE_LIST_SIZE];
            const int n = GenerateBlackMovesBySquare(node, moves);
            const int kept = OrderMovesByHeuristics(node, static_cast<uint8_t>(n), moves);
            for (int i = 0; i < kept; ++i)
                if (moves[i] == MoveOf("h8g8"))
                    bytes[bFlag ? 0 : 1] = static_cast<int8_t>(moves[i].m_score);
        }
        EXPECT_EQ(bytes[0] - bytes[1], c.delta);
    }
}

TEST(HeuristicReplyRules, WithThePromotionPawnStandingAndNoDecisiveWhiteCheck)
{
    // The a2 pawn promotes and White cannot take it: a knight reply that
    // leaves it, with no White check Black cannot take and two king
    // flights or more, scores one less (the pass turns quiet).
    const TTwoScores r = ScoreTwice("k6n/8/8/8/8/8/p7/7K b - - 0 1", 16, "h8g6", 3,
                                    [](heuristic_rules::TNodeTerms& t) { t.nBlackKingFlights = 1; });
    EXPECT_EQ(r.terms.sqBlackPromoPawn, SquareOf("a2"));
    EXPECT_GE(r.terms.nBlackKingFlights, 2);
    EXPECT_EQ(r.with.major - r.without.major, -1);
    EXPECT_EQ(r.with.minor, r.without.minor);
}

TEST(HeuristicReplyRules, ThePromotionPawnRuleWorksFromTheRepliesStartValue)
{
    // A reply whose position the test rejected starts at -2 in both
    // accumulators; the promotion pawn's rule, which sets the score, keeps
    // that start (the quiet pass's -1 included).
    TSearchRoot position("k6n/8/8/8/8/8/p7/7K b - - 0 1", 16);
    TChessboard& node = position.Root();
    node.m_passState = PASS_FINAL;
    heuristic_rules::TNodeTerms terms;
    heuristic_rules::SetUpNodeTerms(node, terms);
    heuristic_rules::StartPass(node, terms);
    ASSERT_EQ(terms.sqBlackPromoPawn, SquareOf("a2"));
    TChessboard& child = CopyToChildSlot(node);
    TMove made = MoveOf("h8g6");
    ASSERT_EQ(child.MakeBlackMove(made, false), 1);
    TReplyScore plain, rejected;
    rejected.major = rejected.minor = -2;
    heuristic_rules::ScoreReply(node, child, MoveOf("h8g6"), 3, terms, plain);
    heuristic_rules::ScoreReply(node, child, MoveOf("h8g6"), 3, terms, rejected);
    EXPECT_EQ(rejected.major - plain.major, -2);
    EXPECT_EQ(rejected.minor - plain.minor, -2);
}

TEST(HeuristicReplyRules, UnderTheSweepingRookAManStoppingOnTheKingsOpenRankComesLater)
{
    // Under the sweeping-rook switch a man that stops on its king's rank with
    // nothing between scores 3 more, also when it moves away from the king
    // along that rank; not where a man stands between.
    struct TCase {
        const char* fen;
        const char* reply;
        int major;
    } const cases[] = {
        {"kr6/8/8/8/8/8/6R1/7K b - - 0 1", "b8e8", 3},
        {"k7/8/8/8/8/1r6/6R1/7K b - - 0 1", "b3b8", 3},
        {"knr5/8/8/8/8/8/6R1/7K b - - 0 1", "c8e8", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.reply);
        auto major = [&](uint32_t mask) {
            TSearchRoot position(c.fen, 6);
            TChessboard& node = position.Root();
            node.m_passState = PASS_FINAL;
            node.m_specialHeuristics = mask;
            return ScoreOn(node, c.reply).major;
        };
        EXPECT_EQ(major(SH_SWEEPINGWHITEROOK) - major(0), c.major);
    }
}

TEST(HeuristicReplyRules, AKnightCheckWhiteTakesWithCheck)
{
    // Na6-b4+ lets b7 through once White has answered: Rxb4 checks the
    // king on b5, and b8 is free after it (the king is too far to hold it).
    // The reply is searched later for the pawn (score) and for the check
    // White meets with check (bonus); with the rook on h3 White cannot
    // take, which is the baseline.  The pawn on b6 promotes nowhere, and
    // with 13 plies or fewer neither term is asked.
    struct TCase {
        const char* what;
        const char* fen;
        const char* baseline;
        int plies;
        int major, minor;
    } const cases[] = {
        {"pawn on b7", "8/1P6/n7/1k6/7R/8/K7/8 b - - 0 1", "8/1P6/n7/1k6/8/7R/K7/8 b - - 0 1", 15, 1, 1},
        {"pawn on b6", "8/8/nP6/1k6/7R/8/K7/8 b - - 0 1", "8/8/nP6/1k6/8/7R/K7/8 b - - 0 1", 15, 0, 1},
        {"13 plies", "8/1P6/n7/1k6/7R/8/K7/8 b - - 0 1", "8/1P6/n7/1k6/8/7R/K7/8 b - - 0 1", 13, 0, 0},
        // Far from the leaves a check's bonus gains 1 more when White takes
        // the checker with check.
        {"21 plies", "8/1P6/n7/1k6/7R/8/K7/8 b - - 0 1", "8/1P6/n7/1k6/8/7R/K7/8 b - - 0 1", 21, 1, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TReplyScore with = Score({c.what, c.fen, c.plies, 0, 0, PASS_FINAL, "a6b4", 255, 0, 0});
        const TReplyScore without = Score({c.what, c.baseline, c.plies, 0, 0, PASS_FINAL, "a6b4", 255, 0, 0});
        EXPECT_EQ(with.major - without.major, c.major);
        EXPECT_EQ(with.minor - without.minor, c.minor);
    }
}

TEST(HeuristicReplyRules, TheBlackPawnThatPromotesOrRunsThrough)
{
    // A second-rank pawn promotes at once where White cannot take back: the
    // white king beside the square only where Black does not cover it.
    // Without one: in check, the low ranks' unstoppable pawn; out of check,
    // a third-rank pawn beside a white king on the first rank whose two
    // squares ahead Black covers and nothing of White's but the king reaches.
    struct TCase {
        const char* what;
        const char* fen;
        int square;
    } const cases[] = {
        {"d2-d1 beside the king, the rook covers d1", "k7/8/8/8/8/8/3pK3/r7 b - - 0 1", 11},
        {"d2-d1, the king takes back", "k7/8/8/8/8/8/3pK3/8 b - - 0 1", 255},
        {"d2-d1, a white rook takes back", "k7/8/8/8/8/8/3pK3/r6R b - - 0 1", 255},
        {"c3 beside the king, the rook behind it", "2r4k/8/8/8/8/2p5/8/3K4 b - - 0 1", 18},
        {"the king two files off", "2r4k/8/8/8/8/2p5/8/4K3 b - - 0 1", 255},
        {"a white rook reaches c2", "2r4k/8/8/8/8/2p5/7R/3K4 b - - 0 1", 255},
        {"nothing covers c1", "7k/8/8/8/8/2p5/8/3K4 b - - 0 1", 255},
        // A white man on c1 has no move onto its own square, whatever guards it.
        {"a knight on c1 the rook guards", "2r4k/8/8/8/8/2p5/8/R1NK4 b - - 0 1", 18},
        {"in check, c2 unstoppable", "7k/6P1/8/8/8/8/2p5/7K b - - 0 1", 10},
        {"in check, the king near c2", "7k/6P1/8/8/8/8/2p5/K7 b - - 0 1", 255},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 9);
        TChessboard& node = position.Root();
        char before[sizeof(TChessboard)];
        std::memcpy(before, &node, sizeof before);
        heuristic_rules::TNodeTerms terms;
        heuristic_rules::SetUpNodeTerms(node, terms);
        EXPECT_EQ(terms.sqBlackPromoPawn, c.square);
        EXPECT_EQ(std::memcmp(before, &node, sizeof before), 0);
    }
}

TEST(HeuristicReplyRules, AnAttackOnTheLoneQueenFarFromTheLeaves)
{
    // Near the leaves every attack on the lone queen counts (-2 bonus); far
    // from them only one White cannot simply take and whose square Black
    // holds after the queen has taken there.  Which white man wins a rook or
    // bishop attacker is not decided yet, so those attacks wait deep down.
    struct TCase {
        const char* what;
        const char* fen;
        const char* reply;
        int shallow, deep; // bonus near the leaves and far from them
    } const cases[] = {
        {"Nd6 taken by the pawn", "7k/1n6/8/4P3/4Q3/8/8/7K b - - 0 1", "b7d6", -2, 0},
        {"Nd6 nothing takes", "7k/1n6/8/8/4Q3/8/P7/7K b - - 0 1", "b7d6", -2, -2},
        {"d5 the queen takes for free", "7k/3p4/8/8/4Q3/8/P7/7K b - - 0 1", "d7d5", -2, 0},
        {"d5 held by c6", "7k/3p4/2p5/8/4Q3/8/P7/7K b - - 0 1", "d7d5", -2, -2},
        {"Ra4 from off the line", "7k/8/8/8/4Q3/8/P6K/r7 b - - 0 1", "a1a4", -2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int plies : {7, 9}) {
            TSearchRoot position(c.fen, plies);
            TChessboard& node = position.Root();
            node.m_passState = PASS_FINAL;
            heuristic_rules::TNodeTerms terms;
            heuristic_rules::SetUpNodeTerms(node, terms);
            heuristic_rules::StartPass(node, terms);
            TChessboard& child = CopyToChildSlot(node);
            TMove made = MoveOf(c.reply);
            ASSERT_EQ(child.MakeBlackMove(made, false), 1);
            TReplyScore s;
            heuristic_rules::ScoreLoneQueenRules(node, child, MoveOf(c.reply), terms, s);
            EXPECT_EQ(s.major, 0) << plies;
            EXPECT_EQ(s.minor, plies == 7 ? c.shallow : c.deep) << plies;
        }
    }
}

TEST(HeuristicReplyRules, LookingForAForcedMateAKingMoveIsScoredByWhitesSafeChecks)
{
    // The same king move with SH_FINDFORCEDMATE and without: the score
    // gains White's safe checks after it, and the best capture among them;
    // a single check with the king keeping four flights counts as none, and
    // no check at all puts the move three points forward, only one while a
    // white pawn can still check the king.
    struct TCase {
        const char* fen;
        const char* reply;
        int major;
    } const cases[] = {
        {"k7/8/8/8/8/8/8/6K1 b - - 0 1", "a8b7", -3},      // no check
        {"k7/8/8/2P5/8/8/8/6K1 b - - 0 1", "a8b7", -1},    // c5-c6+, which the king takes
        {"k7/8/8/8/8/8/8/2RR2K1 b - - 0 1", "a8b8", 2},    // Rd8+ Rcb1+; Rc8+ the king takes
        {"k7/8/8/8/8/8/8/2RR2K1 b - - 0 1", "a8a7", 3},    // Rca1+ Rc7+ Rd7+
        {"k7/8/8/8/8/8/8/R5K1 b - - 0 1", "a8b8", -3},     // Rb1+ alone, four flights left
        {"k7/8/8/8/8/8/8/1R4K1 b - - 0 1", "a8a7", 1},     // Ra1+ alone, three flights left
        {"k7/7n/8/8/8/8/8/1R4KR b - - 0 1", "a8a7", 2 + 2}, // Rxh7+ takes a knight, Ra1+
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.reply);
        TReplyScore with, without;
        for (const bool bForced : {true, false}) {
            TSearchRoot position(c.fen, 10);
            position.Root().m_specialHeuristics = bForced ? uint32_t{SH_FINDFORCEDMATE} : 0u;
            (bForced ? with : without) = ScoreOn(position.Root(), c.reply);
        }
        EXPECT_EQ(with.major - without.major, c.major);
        EXPECT_EQ(with.minor, without.minor);
    }
}

TEST(HeuristicReplyRules, ARookReplyOntoASquareWhiteContests)
{
    // Far enough from the leaves for the exchange test, under node flag 0x2
    // with both squares far from the black king, so the line rules the
    // exchange replaces add nothing themselves.
    const struct {
        const char* what;
        const char* fen;
        int major, minor;
    } cases[] = {
        {"undefended against a knight", "k2r4/8/8/8/8/8/4N3/7K b - - 0 1", 3, 0},
        {"defended against a knight", "k2r4/8/8/4p3/8/8/4N3/7K b - - 0 1", 0, 2},
        {"defended against a pawn", "k2r4/8/8/4p3/8/2P5/8/7K b - - 0 1", 3, 0},
        {"defended against a queen", "k2r4/8/8/4p3/8/8/8/6QK b - - 0 1", 0, 0},
        {"not reached", "k2r4/8/8/8/8/8/8/7K b - - 0 1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TFixture f{c.what, c.fen, 9, NF_PRESELECTED, 0, PASS_FINAL, "d8d4", 255, 0, 0};
        const TReplyScore s = Score(f);
        EXPECT_EQ(s.major, c.major);
        EXPECT_EQ(s.minor, c.minor);
    }
}

TEST(HeuristicReplyRules, InTheLastPassAQueenForWhitesLastRookGoesBackByBonusOnly)
{
    // Qe1xa1 takes White's last rook where the b3 knight takes the queen.
    // Black keeps a rook and a bishop: in the last pass the reply loses six
    // bonus points instead of five score points (the pass's own rule for a
    // rook taken from a White left without rook and queen adds -2 score).
    // Without the black rook the queen's loss counts in full in both passes.
    struct TCase {
        const char* fen;
        int major, minor;
    } const cases[] = {
        {"k1r5/8/8/8/1b6/1N5K/7P/R3q3 b - - 0 1", -5 - 2, 6},
        {"k7/8/8/8/1b6/1N5K/7P/R3q3 b - - 0 1", -2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TReplyScore last, first;
        for (const uint8_t pass : {PASS_FINAL, PASS_HEURISTICS}) {
            TSearchRoot position(c.fen, 10);
            position.Root().m_passState = pass;
            (pass == PASS_FINAL ? last : first) = ScoreOn(position.Root(), "e1a1");
        }
        EXPECT_EQ(last.major - first.major, c.major);
        EXPECT_EQ(last.minor - first.minor, c.minor);
    }
}

TEST(HeuristicReplyRules, TakingAPawnThatBoreOnTheKingBesideAPromotingPawn)
{
    // Kh7 has no flight; Nd5xf6 takes the pawn that bore on the king's
    // neighbourhood and guarded g7, next to which the g7 pawn stands: the
    // king may now take on g7, and the capture is tried one point earlier.
    // With the g7 pawn on e7 instead nothing stands beside the capture.
    const TReplyScore beside = ScoreAfter("R7/6Pk/5P2/3n2K1/8/8/8/8 b - - 0 1", 12, "a1a8", "d5f6");
    const TReplyScore apart = ScoreAfter("R7/4P2k/5P2/3n2K1/8/8/8/8 b - - 0 1", 12, "a1a8", "d5f6");
    EXPECT_EQ(beside.major - apart.major, -1);
    EXPECT_EQ(beside.minor, apart.minor);
}

TEST(HeuristicReplyRules, DeepInTheTreeAReplyThatUncoversABlackManGoesBack)
{
    // Nd4 moves off the d-file and leaves the d8 rook to the d1 rook: far
    // from the leaves (more than 33 plies) the reply loses the rook's rank,
    // 3.  With the rook defended (by the h8 rook, or by the knight from e6)
    // the exchange wins White nothing, and a bishop on d1 sees nothing
    // through d4.
    struct TCase {
        const char* fen;
        const char* reply;
        int major;
    } const cases[] = {
        {"k2r4/8/8/8/3n4/8/8/3R2K1 b - - 0 1", "d4f5", 3},
        {"k2r3r/8/8/8/3n4/8/8/3R2K1 b - - 0 1", "d4f5", 0},
        {"k2r4/8/8/8/3n4/8/8/3R2K1 b - - 0 1", "d4e6", 0},
        {"k2r4/8/8/8/3n4/8/8/3B2K1 b - - 0 1", "d4f5", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.reply);
        const TReplyScore deep = ScoreAfter(c.fen, 34, "d2d1", c.reply);
        const TReplyScore shallow = ScoreAfter(c.fen, 32, "d2d1", c.reply);
        EXPECT_EQ(deep.major - shallow.major, c.major);
        EXPECT_EQ(deep.minor, shallow.minor);
    }
}

// The same uncovering while the reply checks White: the man counts, at its
// full rank, only beside White's king, which takes it once the checker
// leaves its square.  Rc3-c2+ leaves the e3 rook, its guard gone, to the
// a3 rook and to the king on f2; on g2 the king is too far.
TEST(HeuristicReplyRules, DeepInTheTreeACheckThatUncoversAManBesideWhitesKingGoesBack)
{
    struct TCase {
        const char* fen;
        int major;
    } const cases[] = {
        {"7k/8/8/8/8/R1r1r3/5K2/8 b - - 0 1", 3},
        {"7k/8/8/8/8/R1r1r3/6K1/8 b - - 0 1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        const TReplyScore deep = ScoreAfter(c.fen, 34, "a2a3", "c3c2");
        const TReplyScore shallow = ScoreAfter(c.fen, 32, "a2a3", "c3c2");
        EXPECT_EQ(deep.major - shallow.major, c.major);
        EXPECT_EQ(deep.minor, shallow.minor);
    }
}

TEST(HeuristicReplyRules, SavingTheQueenAPawnOnTheSecondRankWithADefendedNeighbour)
{
    // c3-c2 under SH_SAVEQUEEN/ROOK: White cannot take the pawn on c2, and
    // the d2 pawn beside the promotion square is defended by the king on
    // e3, so the reply is tried far earlier (-7).  With the king on f4 the
    // d2 pawn is undefended; with a white queen that keeps a check in hand
    // the rule stands back.
    struct TCase {
        const char* fen;
        int major;
    } const cases[] = {
        {"8/8/8/8/8/2p1k3/3p4/K6R b - - 0 1", -7},
        {"8/8/8/8/5k2/2p5/3p4/K6R b - - 0 1", 0},
        {"8/8/8/8/Q7/2p1k3/3p4/K7 b - - 0 1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TReplyScore saved, plain;
        for (const bool bSave : {true, false}) {
            TSearchRoot position(c.fen, 16);
            TChessboard& node = position.Root();
            node.m_nodeFlags = 0;
            node.m_passState = PASS_FINAL;
            node.m_specialHeuristics = bSave ? uint32_t{SH_SAVEQUEENROOK} : 0u;
            (bSave ? saved : plain) = ScoreOn(node, "c3c2");
        }
        EXPECT_EQ(saved.major - plain.major, c.major);
        EXPECT_EQ(saved.minor, plain.minor);
    }
}

TEST(HeuristicReplyRules, ACheckingCaptureWhileThePromotionPawnWaits)
{
    // Qd4xg4+ (the g8 rook keeps the queen) with the b2 pawn ready to
    // promote on b1, which nothing of White's reaches or can cover: the
    // capture promotion on c1 lands where the a3 bishop takes back, so the
    // reply is tried one point earlier.  With the bishop on a5 that capture
    // promotion is safe and the rule stays out.
    const TReplyScore taken = ScoreAfter("k5r1/8/8/7K/3q2P1/B7/1p6/2N5 b - - 0 1", 16, "h4h5", "d4g4");
    const TReplyScore safe = ScoreAfter("k5r1/8/B7/7K/3q2P1/8/1p6/2N5 b - - 0 1", 16, "h4h5", "d4g4");
    // (The bishop's place changes only bonus terms besides.)
    EXPECT_EQ(taken.major - safe.major, -1);
}

TEST(HeuristicReplyRules, AReplyThatClosesTheNetRoundAnEdgeKingIsSearchedEarlier)
{
    // Rc8-c1+ against the king on h1 behind its pawns: no free square, no
    // unattacked neighbour, the rook out of White's reach and White without
    // a check of its own.  Far from the leaves the bonus is one lower than
    // near them; with h2 open the net is not closed and nothing changes.
    const auto netBonus = [](const char* fen) {
        TFixture deep{"deep", fen, 15, 0, 0, PASS_FINAL, "c8c1", 255, 0, 0};
        TFixture near = deep;
        near.plies = 13;
        return Score(deep).minor - Score(near).minor;
    };
    EXPECT_EQ(netBonus("k1r5/8/8/8/8/8/6PP/7K b - - 0 1"), -1);
    EXPECT_EQ(netBonus("k1r5/8/8/8/8/7P/6P1/7K b - - 0 1"), 0) << "h2 is free and unattacked";
    EXPECT_EQ(netBonus("k1r5/8/8/8/8/1N6/6PP/7K b - - 0 1"), 0) << "the knight takes on c1";
}

TEST(HeuristicReplyRules, TheBlackPawnsThatMatterAreListedNearTheLeavesAndAgainstManyOfficers)
{
    // The pawn on c3 runs.  Far from the leaves against at most two white
    // officers the tagged lists are taken, near the leaves or against more
    // officers the plain ones; within seven plies of the leaves none.
    struct TCase {
        const char* fen;
        int plies;
        int listed;
        bool bTagged;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/2p5/8/6NK b - - 0 1", 15, 1, true},
        {"7k/8/8/8/8/2p5/8/6NK b - - 0 1", 11, 1, false},
        {"7k/8/8/8/6NN/2p4N/8/7K b - - 0 1", 15, 1, false},
        {"7k/8/8/8/8/2p5/8/6NK b - - 0 1", 7, 0, false},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, c.plies);
        heuristic_rules::TNodeTerms terms;
        heuristic_rules::SetUpNodeTerms(position.Root(), terms);
        EXPECT_EQ(terms.blackPawnsA.m_nCount, c.listed) << c.fen << " " << c.plies;
        EXPECT_EQ(terms.bPawnDataEx, c.bTagged) << c.fen << " " << c.plies;
    }
}

TEST(HeuristicReplyRules, ABishopLeftEnPriseCountsLessWhereItFreesAGuardedFigure)
{
    // Bb7-d5 lands where the rook takes it for nothing: later by two on the
    // score, unless the guarded-figure rules already found the reply
    // dangerous, when it is one later on the bonus instead.
    TSearchRoot position("k7/1b6/8/8/8/8/8/3R3K b - - 0 1", 15);
    TChessboard& node = position.Root();
    node.m_nodeFlags = 0;
    node.m_passState = PASS_FINAL;
    heuristic_rules::TNodeTerms terms;
    heuristic_rules::SetUpNodeTerms(node, terms);
    heuristic_rules::StartPass(node, terms);
    TChessboard& child = CopyToChildSlot(node);
    TMove made = MoveOf("b7d5");
    ASSERT_EQ(child.MakeBlackMove(made, false), 1);
    TReplyScore plain, freeing;
    heuristic_rules::ScoreReply(node, child, MoveOf("b7d5"), 3, terms, plain, 0);
    heuristic_rules::ScoreReply(node, child, MoveOf("b7d5"), 3, terms, freeing, -2);
    EXPECT_EQ(plain.major - freeing.major, 2);
    EXPECT_EQ(freeing.minor - plain.minor, 1);
}

TEST(HeuristicReplyRules, APawnStepWhiteCannotStopOnItsWayDownComesEarlier)
{
    // Far from the leaves, a pawn step off the second rank: the pawn whose
    // way down nothing of White's reaches gets one bonus point more than
    // the same step with White's king beside the way.
    const auto score = [](const char* fen) {
        TSearchRoot position(fen, 16);
        TChessboard& node = position.Root();
        node.m_passState = PASS_FINAL;
        return ScoreOn(node, "c4c3");
    };
    const TReplyScore free = score("k7/8/8/8/2p5/8/8/7K b - - 0 1");
    const TReplyScore stopped = score("k7/8/8/8/2p5/8/8/3K4 b - - 0 1");
    EXPECT_EQ(free.major, stopped.major);
    EXPECT_EQ(free.minor, stopped.minor - 1);
}

TEST(HeuristicReplyRules, AReplyThatWinsWhitesOnlyOfficerComesFirst)
{
    // Ra4+ skewers the king on d4 and wins the bishop on h4 within three
    // plies: far from the leaves it is listed at set-up and gains 5.
    const char* fen = "r6k/8/8/8/3K3B/8/8/8 b - - 0 1";
    const TTwoScores r =
        ScoreTwice(fen, 16, "a8a4", 3, [](heuristic_rules::TNodeTerms& t) { t.nLoneWhiteOfficerGains = 0; });
    const TMove* gains = r.terms.loneWhiteOfficerGains;
    EXPECT_NE(std::find(gains, gains + r.terms.nLoneWhiteOfficerGains, MoveOf("a8a4")),
              gains + r.terms.nLoneWhiteOfficerGains);
    EXPECT_EQ(r.with.major, r.without.major - 5);
    EXPECT_EQ(r.with.minor, r.without.minor);

    // A bishop Black can take at once, near the leaves, or against a pawn
    // the scan finds while Black has no heavy piece: nothing is listed.
    for (const auto& [what, text, plies] : {std::tuple{"taken at once", "r7/8/8/6k1/3K3B/8/8/8 b - - 0 1", 16},
                                            std::tuple{"near the leaves", fen, 12},
                                            std::tuple{"a white pawn and a black knight",
                                                       "n6k/8/8/8/3K3B/8/P7/8 b - - 0 1", 16}}) {
        SCOPED_TRACE(what);
        TSearchRoot position(text, plies);
        heuristic_rules::TNodeTerms terms;
        heuristic_rules::SetUpNodeTerms(position.Root(), terms);
        EXPECT_EQ(terms.nLoneWhiteOfficerGains, 0);
    }
}

TEST(HeuristicReplyRules, TakingAPawnThatWouldHavePromotedSafelyComesEarlier)
{
    // Nb4xc6 far from the leaves: the c6 pawn would have run home safely, so
    // its capture loses the +3 of a pawn taken and gains -2; with a black rook
    // on h7 covering c7 the pawn would not have, and the +3 stays.
    const auto score = [](const char* fen) {
        TSearchRoot position(fen, 16);
        TChessboard& node = position.Root();
        node.m_passState = PASS_FINAL;
        return ScoreOn(node, "b4c6");
    };
    const TReplyScore safe = score("8/8/2P5/8/1n6/R7/8/K6k b - - 0 1");
    const TReplyScore covered = score("8/7r/2P5/8/1n6/R7/8/K6k b - - 0 1");
    EXPECT_EQ(safe.minor - covered.minor, -5);
}

TEST(HeuristicReplyRules, AManThatLeavesTheWayFreeForAPawnWhiteCannotStopComesEarlier)
{
    // The bishop leaves d1 in front of its pawn (-7 of the bonus); far from
    // the leaves one more where White has no sure stop of d2-d1 (its king on
    // a1), none where the king on d3 stops it.
    struct TCase {
        const char* what;
        const char* fen;
        int minor;
    } const cases[] = {
        {"no stop", "7k/8/8/8/8/8/3p4/K2b4 b - - 0 1", -11},
        {"the king stops it", "7k/8/8/8/8/3K4/3p4/3b4 b - - 0 1", -10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 16);
        position.Root().m_passState = PASS_FINAL;
        const TReplyScore s = ScoreOn(position.Root(), "d1h5");
        EXPECT_EQ(s.major, 0);
        EXPECT_EQ(s.minor, c.minor);
    }
}

TEST(HeuristicReplyRules, AgainstALoneWhitePawnOnlyTheWayToItScoresAKingMove)
{
    // Kc3 steps beside the white knight, which no white man covers: one
    // point of the score in general; against a bare black king with White's
    // one pawn on h2 only the way to the pawn counts (10 - 9 of the bonus).
    struct TCase {
        uint16_t nodeFlags;
        int major, minor;
    } const cases[] = {
        {0, -1, 1},
        {NF_BLACK_BARE_KING, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.nodeFlags);
        TSearchRoot position("8/8/8/8/3k4/8/1N5P/6K1 b - - 0 1", 10);
        TChessboard& node = position.Root();
        node.m_nodeFlags = c.nodeFlags;
        node.m_passState = PASS_FINAL;
        const TReplyScore s = ScoreOn(node, "d4c3");
        EXPECT_EQ(s.major, c.major);
        EXPECT_EQ(s.minor, c.minor);
    }
}

TEST(HeuristicReplyRules, AKingStepBesideABlackPawnWeighsWhatThePawnCanDo)
{
    // The same king step scored with the pawn in the table's list and with
    // the list emptied (the pawn support of the lists gives both alike here).
    // d2 in the list, running, White no sure stop of d2-d1: one point of the
    // score; out of the list 4 of the bonus and 2 of the score, one more
    // against White's bare king.  d3 in the list but stopped: 4 of the bonus
    // back; out of it Black's thin material leaves it alone.  A king step
    // away from the pawn changes nothing.
    struct TCase {
        const char* fen;
        const char* reply;
        const char* pawn;
        int major, minor; // listed minus unlisted
    } const cases[] = {
        {"8/8/8/8/8/8/3p4/4k2K b - - 0 1", "e1e2", "d2", 2, 4},
        {"8/8/8/8/8/8/3p4/R3k2K b - - 0 1", "e1e2", "d2", 1, 4},
        {"8/8/8/8/8/3p4/8/2k1K3 b - - 0 1", "c1c2", "d3", 0, 4},
        {"8/8/8/8/8/8/3p4/4k2K b - - 0 1", "e1f2", "d2", 0, 0},
        // The rook pins d2 to the king on f2; Ke1 frees it and guards d1: 4 of
        // the bonus as out of the list, and the list's pawn support gives the
        // king's move 5 more of the bonus with d2 listed.
        {"8/8/8/8/8/8/R2p1k2/7K b - - 0 1", "f2e1", "d2", 1, -5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        SCOPED_TRACE(c.reply);
        TSearchRoot position(c.fen, 16);
        TChessboard& node = position.Root();
        node.m_passState = PASS_FINAL;
        heuristic_rules::TNodeTerms terms;
        heuristic_rules::SetUpNodeTerms(node, terms);
        heuristic_rules::StartPass(node, terms);
        ASSERT_TRUE(terms.blackPawnsA.Holds(static_cast<uint8_t>(SquareOf(c.pawn))));
        heuristic_rules::TNodeTerms unlisted = terms;
        unlisted.blackPawnsA.m_nCount = 0;
        TChessboard& child = CopyToChildSlot(node);
        TMove made = MoveOf(c.reply);
        ASSERT_EQ(child.MakeBlackMove(made, false), 1);
        int flights;
        {
            board_scratch::TLiftedMan lifted(child, child.BlackKingSquare());
            flights = CountBlackKingFlightSquares(child);
        }
        TReplyScore a, b;
        heuristic_rules::ScoreReply(node, child, MoveOf(c.reply), flights, terms, a);
        heuristic_rules::ScoreReply(node, child, MoveOf(c.reply), flights, unlisted, b);
        EXPECT_EQ(a.major - b.major, c.major);
        EXPECT_EQ(a.minor - b.minor, c.minor);
    }
}

// In the exact pass a check White cannot simply answer by a capture is
// searched earlier (-6).  Which captures count is the shared capture test's
// answer: an en-passant capture counts only when it is legal, so not for a
// pawn pinned on its file.  (The passes with heuristics add 2 for a double
// step.)
TEST(HeuristicReplyRules, TheExactPassAsksTheSharedCaptureTestAboutAChecker)
{
    const struct {
        const char* fen;
        const char* reply;
        int exactLessQuick;
    } cases[] = {
        {"4r2k/3p4/2p5/4P3/4K3/8/PPP5/8 b - - 0 1", "d7d5", -8}, // e5 is pinned on its file
        {"7k/3p4/2p5/4P3/4K3/8/PPP5/8 b - - 0 1", "d7d5", -2},   // e5xd6 e.p.
        {"7k/7p/2p5/8/4K3/3q4/PPP5/8 b - - 0 1", "d3d5", -6},    // the king may not take, nothing else reaches
        {"7k/7p/8/8/4K3/3q4/PPP5/3R4 b - - 0 1", "d3d4", 0},     // the king or the rook takes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const TFixture quick{"", c.fen, 10, 0, 0, PASS_QUICK, c.reply, 255, 0, 0};
        TFixture exact = quick;
        exact.pass = PASS_FINAL;
        EXPECT_EQ(Score(exact).minor - Score(quick).minor, c.exactLessQuick);
    }
}

// Near the leaves, inside a depth-range search or inside a preselection's
// sub-search the node's terms are the shallow ones.
TEST(HeuristicReplyRules, ShallowTermsInsideSubSearches)
{
    const struct {
        int plies;
        uint8_t depthRange, preselection;
        bool bShallow7, bShallow13;
    } cases[] = {
        {21, 0, 0, false, false}, {13, 0, 0, false, true}, {7, 0, 0, true, true},
        {21, 1, 0, true, true},   {21, 0, 1, true, true},
    };
    for (const auto& c : cases) {
        TSearchRoot position("7k/8/6K1/8/8/8/8/R7 b - - 0 1", c.plies);
        TChessboard& node = position.Root();
        TSolveState& st = SolveStateOf(node);
        st.m_nDepthRangeNesting = c.depthRange;
        st.m_nPreselectionNesting = c.preselection;
        heuristic_rules::TNodeTerms terms;
        heuristic_rules::SetUpNodeTerms(node, terms);
        EXPECT_EQ(terms.bShallow7, c.bShallow7) << c.plies << " " << int(c.depthRange) << " " << int(c.preselection);
        EXPECT_EQ(terms.bShallow13, c.bShallow13) << c.plies << " " << int(c.depthRange) << " " << int(c.preselection);
        st.m_nDepthRangeNesting = 0;
        st.m_nPreselectionNesting = 0;
    }
}

// The replies are sorted by score; with White's lone knight under
// SH_KEEPKINGONTHEEDGE the C library's sort orders them, equal scores as it
// leaves them.
TEST(HeuristicReplyRules, RepliesOfALoneKnightAreSortedByTheLibrarySort)
{
    TMove moves[40];
    for (int i = 0; i < 40; ++i) {
        moves[i] = PackMove(static_cast<uint8_t>(i), static_cast<uint8_t>(63 - i));
        moves[i].m_score = static_cast<uint8_t>(static_cast<int8_t>(i % 3 == 0 ? -5 : 7));
    }
    TMove library[40], standard[40];
    std::copy(moves, moves + 40, library);
    std::copy(moves, moves + 40, standard);
    std::qsort(library, 40, sizeof(TMove), CompareMovesByScore);
    SortMovesByScore(standard, standard + 40);
    ASSERT_FALSE(std::equal(library, library + 40, standard)) << "the fixture tells the two sorts apart";
    const struct {
        const char* fen;
        uint32_t mask;
        const TMove* expected;
    } cases[] = {
        {"7k/8/6K1/8/8/8/8/N7 b - - 0 1", SH_KEEPKINGONTHEEDGE, library},
        {"7k/8/6K1/8/8/8/8/N7 b - - 0 1", 0, standard},
        {"7k/8/6K1/8/8/8/8/NB6 b - - 0 1", SH_KEEPKINGONTHEEDGE, standard},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        TChessboard& node = position.Root();
        node.m_specialHeuristics = c.mask;
        TMove sorted[40];
        std::copy(moves, moves + 40, sorted);
        SortRepliesByScore(node, sorted, 40);
        EXPECT_TRUE(std::equal(sorted, sorted + 40, c.expected)) << c.fen << " " << c.mask;
    }
}

// The check that wins a black man counts what an en-passant capture takes,
// White's and Black's alike.
TEST(HeuristicCheckRules, AnEnPassantCaptureCountsThePawnItTakes)
{
    const struct {
        const char* fen;
        const char* man;
        bool bWon;
    } cases[] = {
        // exd6+ e.p. wins a pawn, so Kxd6 only takes it back and every answer
        // leaves the knight on h5 to the rook.
        {"8/4k3/8/3pP2n/8/8/7R/K7 w - d6 0 1", "h5", true},
        // g4+ is White's only check and every king move leaves the knight on
        // f1 to the rook, but hxg3 e.p. wins the pawn, half the knight's
        // worth, so the check does not win it.
        {"2K5/8/8/7k/7p/8/6P1/5nR1 w - - 0 1", "f1", false},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 7);
        EXPECT_EQ(heuristic_rules::CanWhiteWinPieceByCheck(root.Root(), SquareOf(c.man)), c.bWon) << c.fen;
    }
}
