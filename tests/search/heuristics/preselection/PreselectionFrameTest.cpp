#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/movegen/SideMoves.h"
#include "board/node/ChessException.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "endgame/OnlineTablebase.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/preselection/PreselectionFrame.h"
#include "search/heuristics/common/KingStepTowardBlackKing.h"
#include "search/heuristics/common/TablebaseMoveMap.h"
#include "search/main/RootPreparation.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

uint8_t Sq(const char* name) { return static_cast<uint8_t>(name[0] - 'a' + 8 * (name[1] - '1')); }

TMove Mv(const char* from, const char* to, uint8_t kind = 0) { return TMove{Sq(from), Sq(to), kind, 0}; }

TTablebaseCacheRecord Record(TMove move, int8_t result, int16_t distance, uint8_t zeroing)
{
    TTablebaseCacheRecord r;
    r.m_move = move;
    r.m_nResult = result;
    r.m_nDistance = distance;
    r.m_nZeroing = zeroing;
    return r;
}

// Makes the move on the node's child slot; the child.
TChessboard& Play(TChessboard& node, TMove move)
{
    TChessboard& child = CopyToChildSlot(node);
    const bool bMade = (node.m_shPliesLeft & 1) ? child.MakeWhiteMove(move) : child.MakeBlackMove(move, false) != 0;
    EXPECT_TRUE(bMade);
    return child;
}

} // namespace

TEST(PreselectionFrame, SkipWorstCapKeepsFourFifthsButNeverBelowTwentyFive)
{
    const struct {
        int in, out;
    } cases[] = {{0, 0}, {24, 24}, {25, 25}, {32, 25}, {33, 26}, {100, 80}, {248, 198}};
    for (const auto& c : cases) {
        EXPECT_EQ(CapSkipWorstWhiteMoves(SH_SKIPWORSTWHITEMOVES, static_cast<uint8_t>(c.in)), c.out) << c.in;
        EXPECT_EQ(CapSkipWorstWhiteMoves(0, static_cast<uint8_t>(c.in)), c.in) << c.in;
    }
}

TEST(PreselectionFrame, RecordKeys)
{
    const struct {
        int8_t w;
        int16_t d;
        int16_t key;
    } cases[] = {
        {-2, -32768, TB_KEY_NOT_GIVEN},
        {0, -32768, TB_KEY_DRAW},
        {0, 0, TB_KEY_DRAW},
        {-1, -32768, TB_KEY_WINS_LENGTH_UNKNOWN},
        {-1, 0, TB_KEY_WINS_LENGTH_UNKNOWN},
        {1, 0, TB_KEY_LOSES},
        {-2, 0, TB_KEY_DRAW},
        {-1, -4, 5}, // an even length after the move: White's move makes it odd
        {-1, -5, 5},
        {1, 6, -6}, // the move loses
    };
    for (const auto& c : cases)
        EXPECT_EQ(TablebaseKeyOf(c.w, c.d), c.key) << int(c.w) << " " << c.d;
}

// The answer orders and never drops: the wins in time first (with their
// zeroing distances), the mates before the wins of unknown length, and the
// draws and the wins too long behind them, still there.
TEST(PreselectionFrame, FilterAndSplitPutTheWinsInTimeFirstAndDropNothing)
{
    TSearchRoot position("4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 7);
    const TChessboard& node = position.Root();
    const TMove e = Mv("a1", "a8"), f = Mv("h1", "h8"), g = Mv("e1", "d2"), h = Mv("e1", "f2");
    TTablebaseMoveMap map = TablebaseEntryToMoveMap(
        {Record(e, -1, -4, 11), Record(f, -1, -8, 12), Record(g, -1, -32768, 13), Record(h, 0, -32768, 14)});
    ASSERT_EQ(map.size(), 4u);
    EXPECT_TRUE(map.HasDecisiveEntry());

    TMove moves[] = {h, g, f, e};
    bool bApplied = false;
    ASSERT_EQ(FilterMovesByTablebaseMap(node, moves, 4, map, bApplied), 2);
    EXPECT_TRUE(bApplied);
    const TMove filtered[] = {g, e, h, f};
    EXPECT_TRUE(std::equal(moves, moves + 4, filtered));
    EXPECT_EQ(moves[0].m_score, 13);
    EXPECT_EQ(moves[1].m_score, 11);
    EXPECT_EQ(moves[2].m_score, 0) << "a move put behind keeps its score";

    EXPECT_EQ(SplitMovesByAnswerCount(node, moves, 4, map), 1);
    const TMove split[] = {e, g, h, f};
    EXPECT_TRUE(std::equal(moves, moves + 4, split));

    // Losses go last, behind the moves the answer does not name.
    const TMove loses = Mv("a1", "a2"), unnamed = Mv("h1", "h2");
    TMove list[] = {loses, unnamed, h};
    EXPECT_EQ(SplitMovesByAnswerCount(node, list, 3, TablebaseEntryToMoveMap({Record(loses, 1, 6, 0), Record(h, 0, 0, 0)})),
              0);
    const TMove ordered[] = {unnamed, h, loses};
    EXPECT_TRUE(std::equal(list, list + 3, ordered));
}

TEST(PreselectionFrame, AnAnswerWithoutWinsLeavesTheListAlone)
{
    TSearchRoot position("4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 7);
    const TMove a = Mv("a1", "a2"), b = Mv("h1", "h2");
    TTablebaseMoveMap map = TablebaseEntryToMoveMap({Record(a, 0, 0, 3), Record(b, 1, 0, 4)});
    EXPECT_FALSE(map.HasDecisiveEntry());
    TMove moves[] = {a, b};
    moves[0].m_score = 40;
    bool bApplied = true;
    EXPECT_EQ(FilterMovesByTablebaseMap(position.Root(), moves, 2, map, bApplied), 0);
    EXPECT_FALSE(bApplied);
    EXPECT_EQ(moves[0], a);
    EXPECT_EQ(moves[0].m_score, 40);
}

// Only moves of the list count: an answer naming other moves, or broken
// squares, leaves the list as it is.
TEST(PreselectionFrame, MatesOutsideTheListProveNothing)
{
    TSearchRoot position("4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 7);
    TChessboard& node = position.Root();
    const TMove listed = Mv("h1", "h2"), foreign = Mv("b1", "b8");
    TTablebaseCacheRecord broken = Record(Mv("a1", "a8"), -1, -2, 0);
    broken.m_move.m_to = 70;
    TMove moves[] = {listed};
    TPreselectionFrame frame;
    frame.moves = moves;
    frame.nMoves = 1;
    const std::vector<TTablebaseCacheRecord> records = {Record(foreign, -1, -2, 1), broken, Record(listed, -1, -32768, 9)};
    EXPECT_FALSE(ApplyTablebaseAnswer(node, frame, records));
    EXPECT_EQ(frame.nMoves, 1);
    EXPECT_EQ(moves[0], listed);
}

// The saved bytes follow their moves through the split's reordering, and a
// filter that did nothing saves nothing.
TEST(PreselectionFrame, TablebaseScoresFollowTheirMoves)
{
    TSearchRoot position("4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 7);
    TChessboard& node = position.Root();
    const TMove slow = Mv("e1", "d2"), mate = Mv("a1", "a8"), other = Mv("h1", "h5");
    TMove moves[] = {slow, other, mate};
    TPreselectionFrame frame;
    frame.moves = moves;
    frame.nMoves = 3;
    const std::vector<TTablebaseCacheRecord> records = {Record(slow, -1, -32768, 7), Record(mate, -1, -4, 2)};
    ASSERT_TRUE(ApplyTablebaseAnswer(node, frame, records));
    EXPECT_EQ(frame.nMoves, 3);
    const TMove ordered[] = {mate, slow, other};
    EXPECT_TRUE(std::equal(moves, moves + 3, ordered));
    EXPECT_EQ(TablebaseScoreOf(frame, mate), 2);
    EXPECT_EQ(TablebaseScoreOf(frame, slow), 7);
    EXPECT_EQ(TablebaseScoreOf(frame, other), 255);

    TMove drawn[] = {slow};
    TPreselectionFrame none;
    none.moves = drawn;
    none.nMoves = 1;
    EXPECT_FALSE(ApplyTablebaseAnswer(node, none, {Record(slow, 0, 0, 1)}));
    EXPECT_FALSE(none.bTablebaseScoresSaved);
    EXPECT_EQ(TablebaseScoreOf(none, slow), 255);
}

// A cached answer that claims a mate the position does not have (the only
// key is Kd4-d3) proves nothing at the root: the preselection claims no mate
// and keeps every first move for the search to try.  Nor does an answer that
// the key draws or wins too late take it away.
TEST(PreselectionFrame, ATablebaseAnswerOrdersTheRootMovesAndProvesNothing)
{
    const std::string key = "8/7B/8/8/3K4/2R5/pk1P4/b7_w_-_-_0_64";
    const TMove claimed = Mv("c3", "a3"), realKey = Mv("d4", "d3");
    struct TCase {
        const char* name;
        TTablebaseAnswer answer;
    } cases[] = {
        {"a wrong key", {1, 3, 1, {{claimed.m_from, claimed.m_to, 0, -1, -2, 1}, {realKey.m_from, realKey.m_to, 0, 0, -32768, 0}}}},
        {"a win too late", {1, 121, 1, {{claimed.m_from, claimed.m_to, 0, -1, -120, 1}, {realKey.m_from, realKey.m_to, 0, -1, -120, 1}}}},
        {"a draw", {1, -32768, 1, {{claimed.m_from, claimed.m_to, 0, -1, -32768, 1}, {realKey.m_from, realKey.m_to, 0, 0, -32768, 0}}}},
    };
    // Both ways the answer reaches the root's list: the preselection, and
    // the root preparation that runs before the passes.
    for (const bool bRootPreparation : {false, true}) {
        for (TCase& c : cases) {
            ClearTablebaseCache();
            MergeTablebaseAnswer(key, c.answer);
            TSearchRoot position("8/7B/8/8/3K4/2R5/pk1P4/b7 w - - 0 1", 15);
            TChessboard& root = position.Root();
            TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
            const uint8_t count = GenerateWhiteMovesBySquare(root, moves);
            uint8_t mate = 9, marked = 0;
            const uint8_t kept = bRootPreparation ? PrepareRootMoves(root, count, moves, proved, mate)
                                                  : PreselectWhiteMoves(root, count, moves, &mate, &marked, 0, nullptr);
            EXPECT_EQ(mate, 0) << c.name << " root preparation " << bRootPreparation;
            EXPECT_EQ(kept, count) << c.name << " root preparation " << bRootPreparation;
            EXPECT_NE(std::find(moves, moves + kept, realKey), moves + kept) << c.name;
        }
    }
    ClearTablebaseCache();
}

TEST(PreselectionFrame, AnswerCountLookUp)
{
    const TMove m = Mv("e2", "e4"), q = Mv("b7", "b8", 12), r = Mv("b7", "b8", 8);
    const TAnswerCountMap map = {{2, {q, m}}, {3, {m}}};
    EXPECT_EQ(GetAnswerCountFromMap(m, map), 2);
    EXPECT_EQ(GetAnswerCountFromMap(q, map), 2);
    try {
        GetAnswerCountFromMap(r, map);
        ADD_FAILURE() << "a missing move must throw";
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Error in GetAnswerCountFromMap!");
    }
}

TEST(PreselectionFrame, EntryResetsOutputsAndRestoresTheNesting)
{
    TSearchRoot position("4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 13);
    TChessboard& node = position.Root();
    TSolveState& st = SolveStateOf(node);
    st.m_nPreselectionNesting = 2;
    TMove moves[3] = {Mv("a1", "a2"), Mv("h1", "h2"), Mv("e1", "d2")};
    uint8_t mate = 9, marked = 9;
    bool bKeySquares = true;
    EXPECT_EQ(PreselectWhiteMoves(node, 3, moves, &mate, &marked, 0, &bKeySquares), 3);
    EXPECT_EQ(mate, 0);
    EXPECT_EQ(marked, 0);
    EXPECT_TRUE(bKeySquares);
    EXPECT_EQ(st.m_nPreselectionNesting, 2);
    EXPECT_EQ(PreselectWhiteMoves(node, 0, moves, &mate, &marked, 0, nullptr), 0);
    EXPECT_EQ(st.m_nPreselectionNesting, 2);
}

// A root prepared only to read its heuristics decides the tables as any
// root does (no men besides the kings: no tables).
TEST(PreselectionFrame, APreparationRootDecidesTheTablesAsAnyRoot)
{
    for (const bool bPreparation : {false, true}) {
        TSearchRoot position("7k/8/5K2/8/8/8/8/8 w - - 0 1", 13);
        TChessboard& node = position.Root();
        node.m_nodeFlags |= NF_PRECALCULATED;
        SolveStateOf(node).m_bProblemSearchPreparation = bPreparation ? 1 : 0;
        TMove moves[3] = {Mv("f6", "e6"), Mv("f6", "e7"), Mv("f6", "g6")};
        uint8_t mate = 0, marked = 0;
        PreselectWhiteMoves(node, 3, moves, &mate, &marked, 0, nullptr);
        EXPECT_EQ(node.m_nodeFlags & NF_PRECALCULATED, 0u) << "preparation " << bPreparation;
    }
}

// The guard protects a queen just promoted as White's only officer while the
// black king has room; not in the last pass, not for another promotion.
TEST(PreselectionFrame, PromotedQueenGuard)
{
    const struct {
        const char* fen;
        uint8_t kind;
        uint8_t pass;
        bool bGuard;
    } cases[] = {
        {"8/1P6/8/4k3/8/8/8/7K w - - 0 1", 12, 1, true},
        {"8/1P6/8/4k3/8/8/8/7K w - - 0 1", 12, 2, false},
        {"8/1P6/8/4k3/8/8/8/7K w - - 0 1", 8, 1, false},
        {"8/1P6/8/4k3/8/8/8/R6K w - - 0 1", 12, 1, false}, // a second officer
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TChessboard& root = position.Root();
        root.m_passState = c.pass;
        root.m_specialHeuristics = 0;
        TChessboard& promoted = Play(root, Mv("b7", "b8", c.kind));
        TChessboard& node = Play(promoted, Mv("e5", "e4"));
        GuardPromotedQueen(node);
        EXPECT_EQ((node.m_specialHeuristics & SH_SAVEQUEENROOK) != 0, c.bGuard) << c.fen << " " << int(c.kind);
    }
}

// The white king's route is asked for only at a king-route node, at the
// root or under SH_DONTLETFIGUREUNBLOCK, and not while a key square other
// than the black king's is set.
TEST(PreselectionFrame, WhiteKingRouteAtKingRouteNodes)
{
    TSearchRoot position("8/1P5k/n7/8/8/8/2K5/8 w - - 0 1", 15);
    TChessboard& root = position.Root();
    root.m_specialHeuristics = 0;
    TPreselectionFrame frame;
    AnalyzeWhiteKingRoute(root, frame);
    EXPECT_FALSE(frame.bKingRouteNode);
    EXPECT_EQ(frame.whiteKingRouteSquare, -1);

    root.m_kingFlags |= KF_KEY_SQUARE_SWITCH;
    const int step = TestBlackPiecesMobility(root);
    ASSERT_LT(step, 64);
    AnalyzeWhiteKingRoute(root, frame);
    EXPECT_TRUE(frame.bKingRouteNode);
    EXPECT_EQ(frame.whiteKingRouteSquare, step);

    root.m_specialHeuristics = SH_KEYSQUARE;
    root.m_pContext->Fields().m_keySquare = Sq("g6");
    AnalyzeWhiteKingRoute(root, frame);
    EXPECT_EQ(frame.whiteKingRouteSquare, -1);
    root.m_pContext->Fields().m_keySquare = Sq("h7"); // the black king's own
    AnalyzeWhiteKingRoute(root, frame);
    EXPECT_EQ(frame.whiteKingRouteSquare, step);

    // Two plies down: only under SH_DONTLETFIGUREUNBLOCK.
    root.m_specialHeuristics = 0;
    TChessboard& node = Play(Play(root, Mv("c2", "c1")), Mv("h7", "h8"));
    ASSERT_TRUE(node.m_kingFlags & KF_KEY_SQUARE_SWITCH);
    AnalyzeWhiteKingRoute(node, frame);
    EXPECT_TRUE(frame.bKingRouteNode);
    EXPECT_EQ(frame.whiteKingRouteSquare, -1);
}

TEST(PreselectionFrame, AQueenLostInCheckIsNotCounted)
{
    // The knight on d3 checks and attacks the queen on b4, off any line with
    // it: the queen counts only while the promotion analysis is not both
    // settled and open, or when it stands out of the knight's reach.
    const struct {
        const char* fen;
        uint16_t flags;
        uint8_t queens;
    } cases[] = {
        {"7k/8/8/8/1Q6/3n4/8/4K3 w - - 0 1", 0x0006, 0},
        {"7k/8/8/8/1Q6/3n4/8/4K3 w - - 0 1", 0x0002, 1},
        {"7k/8/8/Q7/8/3n4/8/4K3 w - - 0 1", 0x0006, 1},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        TChessboard& root = position.Root();
        ASSERT_NE(root.m_whiteKingChecker, NO_CHECK);
        root.m_nodeFlags = c.flags;
        TPreselectionFrame frame;
        AnalyzePreselectionNode(root, frame);
        EXPECT_EQ(frame.nWhiteQueens, c.queens) << c.fen << " " << c.flags;
        EXPECT_EQ(root.m_nWhiteQueens, 1);
    }
}

TEST(PreselectionFrame, KeySquaresReachTheProblemFromUnforkedStatesAndTheRequestedSlot)
{
    // Rd1-d2 Kc8-b8: the black king, far from White's, stands beside its
    // queen, shut in on a8 by the king and the a7/b7 pawns.  Preselection
    // holds the node to that figure and reports it to its caller every time;
    // the problem hears of it except from a slot a scheduler forked without
    // being asked to.
    const struct {
        uint16_t nForkLevel;
        uint8_t bForkedOnRequest, mark;
    } cases[] = {{0, 0, 1}, {21, 1, 1}, {21, 0, 0}};
    for (const auto& c : cases) {
        TSearchProblem problem;
        TSearchRoot position("q1k5/ppp5/8/8/8/8/8/3R3K w - - 0 1", 13);
        TChessboard& root = position.Root();
        root.m_pProblem = &problem;
        TChessboard& node = Play(Play(root, Mv("d1", "d2")), Mv("c8", "b8"));
        node.m_kingFlags |= KF_FRESH;
        node.m_passState = PASS_HEURISTICS;
        node.m_specialHeuristics = SH_ASSERTBLACKKINGSURROUNDED;
        TSolveState& st = SolveStateOf(node);
        st.m_pRootBoard = &root;
        st.m_nPreselectionNesting = 1;
        st.m_nForkLevel = c.nForkLevel;
        st.m_bForkedOnRequest = c.bForkedOnRequest;
        TPreselectionFrame frame;
        bool bKeySquaresSet = false;
        ASSERT_TRUE(SwitchPreselectionKeySquares(node, frame, &bKeySquaresSet)) << c.nForkLevel << " " << int(c.bForkedOnRequest);
        EXPECT_TRUE(bKeySquaresSet);
        EXPECT_TRUE(node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
        EXPECT_EQ(problem.m_bPreselectionMark.load(), c.mark) << c.nForkLevel << " " << int(c.bForkedOnRequest);
    }
}

// The quicker-mate look-ups learn from preselection whether the node's
// moves came from the trial pass of a simplified ending: raised there,
// lowered by the analysis pass, left alone when the forced-mate switch
// alone chose the trial pass.
TEST(PreselectionFrame, TheEndingPatternFlagFollowsTheRoute)
{
    const struct {
        const char* fen;
        bool bForcedMateBelowRoot;
        uint8_t before, after;
    } cases[] = {
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", false, 0, 1},       // rook against the king on the edge
        {"8/8/8/3kn3/8/8/8/Q6K w - - 0 1", false, 1, 0},      // queen against a knight: analysis pass
        {"8/8/8/3kn3/8/8/8/Q6K w - - 0 1", true, 1, 1},       // the forced-mate switch: trial pass
        {"8/8/8/3kn3/8/8/8/Q6K w - - 0 1", true, 0, 1},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TChessboard& node = position.Root();
        if (c.bForcedMateBelowRoot) {
            node.m_specialHeuristics |= SH_FINDFORCEDMATE;
            node.m_shPliesLeft = static_cast<uint16_t>(node.m_shPliesLeft - 2);
        }
        TSolveState& st = SolveStateOf(node);
        st.m_bPreselectionPatternFound = c.before;
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = static_cast<uint8_t>(GenerateWhiteMovesBySquare(node, moves));
        uint8_t mate = 0, marked = 0;
        PreselectWhiteMoves(node, n, moves, &mate, &marked, 0, nullptr);
        EXPECT_EQ(st.m_bPreselectionPatternFound, c.after) << c.fen << " " << c.bForcedMateBelowRoot;
    }
}

// At the root of a forced-mate search with three white officers the trial
// pass hands its long list of equal scores on to the analysis pass; the
// moves then come from that pass, so the flag is lowered as the analysis
// pass lowers it.
TEST(PreselectionFrame, AHandedOnTrialPassLowersTheEndingPatternFlag)
{
    TSearchRoot position("7k/8/8/8/8/8/8/KRBN4 w - - 0 1", 15);
    TChessboard& node = position.Root();
    node.m_specialHeuristics |= SH_FINDFORCEDMATE;
    TSolveState& st = SolveStateOf(node);
    st.m_bPreselectionPatternFound = 1;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = static_cast<uint8_t>(GenerateWhiteMovesBySquare(node, moves));
    uint8_t mate = 0, marked = 0;
    PreselectWhiteMoves(node, n, moves, &mate, &marked, 0, nullptr);
    EXPECT_EQ(st.m_bPreselectionPatternFound, 0);
}
