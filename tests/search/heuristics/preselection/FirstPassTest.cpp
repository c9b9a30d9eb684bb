#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/movegen/BoardScratch.h"
#include "board/node/CapturedMan.h"
#include "board/texts/MoveText.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/preselection/FirstPass.h"
#include "search/heuristics/preselection/FirstPassCornerPlan.h"
#include "search/heuristics/preselection/FirstPassReach.h"
#include "search/heuristics/movetrial/MoveTrial.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/preselection/PreselectionFrame.h"
#include "search/heuristics/preselection/PreselectionRoute.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/BoardFixtures.h"
#include "support/MateCorpus.h"
#include "support/TestMoves.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

namespace {

uint8_t Sq(const char* name) { return static_cast<uint8_t>(name[0] - 'a' + 8 * (name[1] - '1')); }

TMove Scored(uint8_t from, uint8_t to, uint8_t score) { return TMove{from, to, 0, score}; }

// Legal White moves of the root, in generation order.
std::vector<TMove> LegalWhiteMoves(TChessboard& root)
{
    TMove moves[MOVE_LIST_SIZE];
    uint8_t n = 0;
    if (root.m_whiteKingChecker != NO_CHECK)
        n = root.GenerateWhiteMovesOutOfCheck(moves);
    else
        for (int s = 0; s < 64; ++s)
            if (IsWhitePiece(root.m_squares[s]))
                n = static_cast<uint8_t>(n + root.GenerateWhiteMovesFromSquare(s, moves + n));
    std::vector<TMove> legal;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(root);
        TMove m = moves[i];
        if (child.MakeWhiteMove(m))
            legal.push_back(moves[i]);
    }
    return legal;
}

// The node searched under no special heuristics.
void WithoutHeuristics(TChessboard& root)
{
    root.m_specialHeuristics = 0;
    root.m_heurParams = ComputeHeurParams(root);
}

// A trial record whose child is the node after the move (made on the next
// slot), and nothing else filled in.
TMoveTrial TrialOfMove(TChessboard& node, const TMove& move)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    EXPECT_TRUE(child.MakeWhiteMove(made));
    TMoveTrial trial;
    trial.Reset();
    trial.m_pChild = &child;
    return trial;
}

// The first pass over the root's legal moves, written to moves; legal
// receives them in generation order, *pMarked the moves the pass marked.
uint8_t RunPassOverLegalMoves(TChessboard& root, TMove* moves, std::vector<TMove>& legal, bool bKeySquaresSetHere = false,
                              uint8_t* pMarked = nullptr)
{
    legal = LegalWhiteMoves(root);
    std::copy(legal.begin(), legal.end(), moves);
    TPreselectionFrame frame;
    frame.moves = moves;
    frame.nMoves = static_cast<uint8_t>(legal.size());
    frame.bKeySquaresSetHere = bKeySquaresSetHere;
    uint8_t marked = 0;
    bool bHandOver = false;
    const uint8_t kept = RunFirstPass(root, frame, &marked, bHandOver);
    if (pMarked)
        *pMarked = marked;
    return kept;
}

} // namespace

TEST(FirstPass, WhereBlackCanOccupyASquare)
{
    const struct {
        const char* fen;
        const char* square;
        bool bOccupies;
    } cases[] = {
        // The king steps to a free neighbour White does not cover, not to a covered one.
        {"8/8/8/3k4/8/8/8/K7 b - - 0 1", "d6", true},
        {"8/8/8/3k4/8/8/8/K2R4 b - - 0 1", "d4", false},
        // A rook reaches along its file; with its king in check from elsewhere it may not.
        {"4r3/8/8/8/8/8/8/K5k1 b - - 0 1", "e2", true},
        {"4r3/8/8/8/8/8/8/K5kR b - - 0 1", "e2", false},
        // Out of a check the checker's own square stays open to the others.
        {"8/8/8/8/8/8/7r/K5kR b - - 0 1", "h1", true},
        // En passant: the white pawn has just stepped two squares past a black pawn.
        {"8/8/8/8/3pP3/8/8/K5k1 b - - 0 1", "e4", true},
        {"8/8/8/8/4P3/8/8/K5k1 b - - 0 1", "e4", false},
    };
    for (const auto& c : cases) {
        TChessboard board = test_support::BoardFromFen(c.fen, 2);
        board.m_lastMove = TMove{Sq("e2"), Sq("e4"), 0, 0};
        EXPECT_EQ(CanBlackOccupySquare(board, Sq(c.square) & 7, Sq(c.square) >> 3), c.bOccupies)
            << c.fen << " " << c.square;
    }
}

TEST(FirstPass, PromotionPawnScan)
{
    const struct {
        const char* fen;
        const char* pawn; // nullptr: none
    } cases[] = {
        {"8/8/8/8/8/8/P7/K5k1 w - - 0 1", nullptr},
        // The push to a square Black cannot reach.
        {"8/1P6/8/8/8/8/8/K5k1 w - - 0 1", "b7"},
        // Blocked by a knight: the capture of the rook beside it.
        {"rn6/1P6/8/8/8/8/8/K5k1 w - - 0 1", "b7"},
        // The push square is guarded by a black rook; no capture.
        {"8/1P6/8/8/8/8/K7/1r4k1 w - - 0 1", nullptr},
        // Pinned on a diagonal by a bishop: the capture of the pinner, no
        // push; with the bishop guarded, nothing.
        {"2b5/1P6/K7/8/8/8/8/6k1 w - - 0 1", "b7"},
        {"2b4r/1P6/K7/8/8/8/8/6k1 w - - 0 1", nullptr},
        // In check from c8: the pawn takes the checker; a double check leaves nothing.
        {"2r4k/1P6/8/8/8/8/8/2K5 w - - 0 1", "b7"},
    };
    for (const auto& c : cases) {
        TChessboard board = test_support::BoardFromFen(c.fen, 13);
        EXPECT_EQ(FindPromotionPawn(board), c.pawn ? Sq(c.pawn) : 255) << c.fen;
    }
}

// A positive score is capped below the markers; a negative one keeps its low
// eight bits and so sorts late, except where those bits would read as a
// repetition (0xFE) or a dropped move (0xFF): a move still in play is never
// one of those.
TEST(FirstPass, ScoreBytesStayBelowTheMarkers)
{
    const struct {
        int score;
        uint8_t bias, tablebase, byte;
    } cases[] = {
        {300, 0, 255, 253},  {252, 1, 255, 253},  {5, 0, 255, 5},      {5, 2, 255, 7},     {0, 0, 255, 0},
        {9, 0, 2, 0},        {9, 0, 7, 18},       {9, 1, 255, 10},
        // Negative scores: the low eight bits.
        {-3, 0, 255, 0xFD},  {-4, 0, 255, 0xFC},  {-5, 0, 255, 0xFB},  {-7, 0, 255, 0xF9}, {-9, 1, 255, 0xF8},
        {-9, 0, 7, 0xEE},    {-128, 0, 255, 0x80}, {-129, 0, 255, 0x7F}, {-256, 0, 255, 0},  {-300, 0, 255, 0xD4},
        // Those that would be the repetition or the dropped byte.
        {-1, 0, 255, 253},   {-2, 0, 255, 253},   {-2, 1, 255, 253},   {-1, 0, 7, 253},    {-257, 0, 255, 253},
        {-258, 0, 255, 253},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinishFirstPassScore(c.score, c.bias, c.tablebase), c.byte)
            << c.score << " " << int(c.bias) << " " << int(c.tablebase);
    for (int score = -1000; score <= 1000; ++score)
        EXPECT_LT(FinishFirstPassScore(score, 0, 255), FIRST_PASS_REPEATS) << score;
}

TEST(FirstPass, SortPutsDroppedMovesLastAndKeepsTies)
{
    TMove moves[] = {Scored(1, 2, 9), Scored(3, 4, 255), Scored(5, 6, 3), Scored(7, 8, 9), Scored(9, 10, 0)};
    const bool dropped[] = {false, true, false, false, false};
    ASSERT_EQ(SortFirstPassMoves(moves, 5, dropped), 4);
    const uint8_t order[] = {9, 5, 1, 7, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(moves[i].m_from, order[i]) << i;
}

TEST(FirstPass, TakingBackTheBiasKeepsTheBestMoveFirst)
{
    // A move clamped to 0 under the bias must not become the dropped marker,
    // which would sort it last among the kept moves.
    TMove moves[] = {Scored(1, 2, 4), Scored(3, 4, 0), Scored(5, 6, 1), Scored(7, 8, 255)};
    const bool dropped[] = {false, false, false, true};
    RemoveIndicationBias(moves, 4, dropped);
    EXPECT_EQ(moves[0].m_score, 3);
    EXPECT_EQ(moves[1].m_score, 0);
    EXPECT_EQ(moves[2].m_score, 0);
    EXPECT_EQ(moves[3].m_score, 255);
    ASSERT_EQ(SortFirstPassMoves(moves, 4, dropped), 3);
    EXPECT_EQ(moves[0].m_from, 3);
    EXPECT_EQ(moves[1].m_from, 5);
    EXPECT_EQ(moves[2].m_from, 1);
}

TEST(FirstPass, QueenTieBreakOrdersTheTwoLeadingQueenMoves)
{
    // Queen and bishop against the king on b2: Qd1-b3 and Qd1-c2 both step
    // beside it.  The king's ray through c2 runs past e3's defended pawn
    // (d2 and f2 unsafe: 4 safe squares), the one through b3 stays free (6),
    // so Qc2 goes first, whatever the move behind them scores.
    TChessboard board = test_support::BoardFromFen("7K/8/8/8/5p2/4p3/1k6/3Q3B w - - 0 1", 5);
    const struct {
        uint8_t kept, thirdScore;
        bool bForcedMate, bSwap;
    } cases[] = {
        {3, 4, true, true}, {3, 9, true, true}, {2, 255, true, true}, {3, 4, false, false},
    };
    for (const auto& c : cases) {
        board.m_specialHeuristics = c.bForcedMate ? SH_FINDFORCEDMATE : 0;
        TMove moves[] = {Scored(Sq("d1"), Sq("b3"), 4), Scored(Sq("d1"), Sq("c2"), 4), Scored(Sq("h1"), Sq("g2"), c.thirdScore)};
        BreakQueenMoveTie(board, moves, c.kept);
        EXPECT_EQ(moves[0].m_to, c.bSwap ? Sq("c2") : Sq("b3")) << int(c.kept) << " " << int(c.thirdScore);
        EXPECT_EQ(moves[2].m_from, Sq("h1"));
    }
}

TEST(FirstPass, ShuttleThreatRuleComesBeforeTheKingStep)
{
    // Kh5-g6 a3 and now Kg7, new this move: it threatens Qe5 mate (Black
    // passing) and clears the f-pawn's way.
    // With the rooks shuttling the threat rule cuts 4 to 1 and the king-step
    // rule then halves that to 0; the king step alone halves 4 to 2.
    TSearchRoot position("8/4kP2/8/1Q5K/p7/8/8/3R4 w - - 0 1", 13);
    TChessboard* after = test_support::PlayMove(position.Root(), "h5g6");
    ASSERT_NE(after, nullptr);
    TChessboard* node = test_support::PlayMove(*after, "a4a3");
    ASSERT_NE(node, nullptr);
    const TMove move{Sq("g6"), Sq("g7"), 0, 0};
    TMoveTrial trial = TrialOfMove(*node, move);
    ASSERT_TRUE(HasThreatAfterBlackPass(*trial.m_pChild));
    TFirstPassMove facts;
    facts.moverCode = WHITE_KING;
    TFirstPassNode v;
    const struct {
        uint16_t nRookShuttle;
        int S, expected;
    } cases[] = {{Sq("a2") | Sq("b2") << 8, 4, 0}, {Sq("a2") | Sq("b2") << 8, 12, 1}, {0, 4, 2}};
    for (const auto& c : cases) {
        v.nRookShuttle = c.nRookShuttle;
        EXPECT_EQ(ApplyCornerAndRookLineRules(*node, v, facts, trial, move, c.S), c.expected) << c.nRookShuttle << " " << c.S;
    }
}

TEST(FirstPass, BaseScoreFormulas)
{
    // Black king in the centre with room: formula B unless stated.
    TSearchRoot position("8/8/8/3k4/8/8/1R6/R3K3 w - - 0 1", 15);
    TChessboard& node = position.Root();
    TFirstPassNode values;
    values.nWhiteOfficers = 2;
    values.nBlackKingFlight = 5;
    values.nBlackKingCrowding = 2;
    TFirstPassMove facts;
    TMoveTrial trial;
    trial.m_Move = TMove{Sq("a1"), Sq("a4"), 0, 0};

    int D = 0;
    // Three replies, all by the king, one of them to the edge: t = 3 - 1.
    trial.Reset();
    facts.nSurviving = 3;
    trial.m_nKingDefences = 3;
    trial.m_nKingToEdgeDefences = 1;
    EXPECT_EQ(ScoreTriedMove(node, values, facts, trial, D), 2 + 3 * 2 + 3 * 1);
    EXPECT_EQ(D, 3);

    // A single reply taking a white officer while White is not much
    // stronger: two line pieces is too many, so the count stays.
    trial.Reset();
    facts.nSurviving = 1;
    trial.m_nOfficerCaptureDefences = 1;
    trial.m_nKingDefences = 1;
    EXPECT_EQ(ScoreTriedMove(node, values, facts, trial, D), 1 + 3);

    // Replies beyond the king's are counted as pawn replies (at most three).
    trial.Reset();
    facts.nSurviving = 6;
    trial.m_nKingDefences = 2;
    EXPECT_EQ(ScoreTriedMove(node, values, facts, trial, D), 2 + 3 * 2 + 3);
    EXPECT_EQ(D, 2);
    EXPECT_EQ(trial.m_nPawnDefences, 3);

    // No flight square: formula A.
    values.nBlackKingFlight = 0;
    trial.Reset();
    facts.nSurviving = 2;
    trial.m_nKingDefences = 2;
    trial.m_nKingToEdgeDefences = 1;
    EXPECT_EQ(ScoreTriedMove(node, values, facts, trial, D), 4 * 2 - 1);

    // Replies refuted only by a mate of the first-rank rook up its file
    // count as replies that stand.
    trial.Reset();
    facts.nSurviving = 2;
    trial.m_nRookMates = 1;
    trial.m_nKingDefences = 3;
    EXPECT_EQ(ScoreTriedMove(node, values, facts, trial, D), 4 * 3);
    EXPECT_EQ(D, 3);
}

TEST(FirstPass, RouteDecision)
{
    const struct {
        const char* fen;
        bool bFirst;
    } cases[] = {
        // Rook against a king on the edge with one flight square.
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", true},
        // Two rooks.
        {"8/8/3k4/8/8/8/8/RR2K3 w - - 0 1", true},
        // Queen against king and knight, king in the centre, far apart.
        {"8/8/8/3kn3/8/8/8/Q6K w - - 0 1", false},
        // Bishop and rook's pawn against pawns in front and beside: the
        // bishop of the promotion square's colour wins, the other does not.
        {"7k/1p6/p7/P7/8/8/8/K2B4 w - - 0 1", false},
        {"7k/1p6/p7/P7/8/8/8/K1B5 w - - 0 1", true},
        // Queen and bishop against a king off the edge with room: a free
        // bishop bearing on the king's zone sends the node to the trial
        // pass; a shut-in one leaves the count of flights to decide.
        {"8/4k3/4p3/8/3B4/8/8/Q6K w - - 0 1", true},
        {"8/4k3/4p3/8/8/8/1P5Q/B6K w - - 0 1", false},
        // A rook against a free king in the centre: the a- and g-pawns stand
        // three files from it, not near it, and the flights decide.
        {"8/8/8/3k4/8/P5P1/8/R6K w - - 0 1", false},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        EXPECT_EQ(ChoosesFirstPass(position.Root(), 0, TPreselectionFrame{}), c.bFirst) << c.fen;
    }
    // A lone queen against a bare king far from help goes to the analysis pass.
    const struct {
        const char* fen;
        int lone;
    } queens[] = {
        {"8/8/8/3k4/8/8/PP6/Q6K w - - 0 1", 1},
        {"8/8/2ppp3/2pkp3/2ppp3/8/P4K2/Q7 w - - 0 1", 0},
        {"8/8/8/3k4/8/8/8/QR5K w - - 0 1", 0},
        {"8/8/8/3kr3/8/8/8/Q6K w - - 0 1", 0},
        // The pawns three ranks below the king on the edge are not near it.
        {"3k4/2p1p2p/2p1p3/2P1P3/8/8/8/1Q5K w - - 0 1", 1},
    };
    for (const auto& c : queens) {
        TSearchRoot position(c.fen, 15);
        EXPECT_EQ(ClassifyLoneQueen(position.Root()), c.lone) << c.fen;
    }
    // With the promotion analysis settled and open, a queen the frame no
    // longer counts (one Black wins in check) sends the node on.
    {
        TSearchRoot queen("8/4k3/4p3/8/3B4/8/8/Q6K w - - 0 1", 15);
        queen.Root().m_nodeFlags |= 0x0006;
        TPreselectionFrame frame;
        frame.nWhiteQueens = 1;
        EXPECT_TRUE(ChoosesFirstPass(queen.Root(), 0, frame));
        frame.nWhiteQueens = 0;
        EXPECT_FALSE(ChoosesFirstPass(queen.Root(), 0, frame));
    }
    TSearchRoot lone("8/8/8/3k4/8/8/PP6/Q6K w - - 0 1", 15);
    EXPECT_FALSE(ChoosesFirstPass(lone.Root(), 0, TPreselectionFrame{}));

    // The forced-mate switch at the root needs three white officers.
    TSearchRoot two("8/8/3k4/8/8/8/8/RR2K3 w - - 0 1", 15);
    two.Root().m_specialHeuristics |= SH_FINDFORCEDMATE;
    EXPECT_TRUE(ChoosesFirstPass(two.Root(), 0, TPreselectionFrame{}));
    // Below the root the switch alone decides; at the root with fewer than
    // three officers the material does.
    TSearchRoot far("8/8/8/3kn3/8/8/8/Q6K w - - 0 1", 15);
    far.Root().m_specialHeuristics |= SH_FINDFORCEDMATE;
    EXPECT_FALSE(ChoosesFirstPass(far.Root(), 0, TPreselectionFrame{}));
    far.Root().m_shPliesLeft = static_cast<uint16_t>(far.Root().m_shPliesLeft - 2);
    EXPECT_TRUE(ChoosesFirstPass(far.Root(), 0, TPreselectionFrame{}));
}

// With no heuristic in force the pass only orders: it keeps every legal move
// and puts a mate in one first.
TEST(FirstPass, KeepsEveryLegalMoveAndPutsTheMateFirst)
{
    const char* fens[] = {
        "7k/8/6K1/8/8/8/8/R7 w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "7k/8/6K1/8/8/8/8/1Q6 w - - 0 1",
    };
    for (const char* fen : fens) {
        TSearchRoot position(fen, 15);
        TChessboard& root = position.Root();
        WithoutHeuristics(root);
        std::vector<TMove> legal;
        TMove moves[MOVE_LIST_SIZE];
        uint8_t marked = 0;
        const uint8_t kept = RunPassOverLegalMoves(root, moves, legal, false, &marked);
        ASSERT_EQ(kept, legal.size()) << fen;
        for (const TMove& m : legal)
            EXPECT_NE(std::find(moves, moves + kept, m), moves + kept) << fen;
        TChessboard& child = CopyToChildSlot(root);
        TMove first = moves[0];
        ASSERT_TRUE(child.MakeWhiteMove(first)) << fen;
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t n = child.GenerateBlackMoves(replies);
        EXPECT_EQ(FilterLegalBlackMoves(child, replies, n), 0) << fen;
        EXPECT_NE(child.m_blackKingChecker, NO_CHECK) << fen;
        EXPECT_GE(marked, 1) << fen;
    }
}

// Of two mates the pass puts the last one it met first; and with White in
// check by a pawn that has just stepped two squares, taking it en passant
// captures the checker: no interposition, so a capture after which Black
// has one reply left is marked as such a move.
TEST(FirstPass, TheLastMateLeadsAndAnEnPassantCaptureOfTheCheckerIsNoInterposition)
{
    {
        TSearchRoot position("7k/8/6K1/8/8/8/8/R1R5 w - - 0 1", 15);
        TChessboard& root = position.Root();
        WithoutHeuristics(root);
        std::vector<TMove> legal;
        TMove moves[MOVE_LIST_SIZE];
        RunPassOverLegalMoves(root, moves, legal);
        ASSERT_NE(std::find(legal.begin(), legal.end(), test_support::MoveOf("a1a8")), legal.end());
        EXPECT_EQ(MoveToCoordinates(moves[0]), "c1c8");
    }
    {
        TSearchRoot position("k7/p5p1/P7/3pP1P1/4K3/8/8/1R6 w - d6 0 1", 15);
        TChessboard& root = position.Root();
        ASSERT_NE(root.m_whiteKingChecker, NO_CHECK);
        WithoutHeuristics(root);
        std::vector<TMove> legal;
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t kept = RunPassOverLegalMoves(root, moves, legal);
        const TMove* ep = std::find(moves, moves + kept, test_support::MoveOf("e5d6"));
        ASSERT_NE(ep, moves + kept);
        EXPECT_NE(ep->m_flags & MOVE_MARK_SINGLED_OUT, 0);
    }
}

// While tags of the unblock squares are in force, a capture nothing takes
// back comes earlier when it lands on a tagged unblock square or takes a man
// a black promotion made (under SH_DONTLETPROMOTEDFIGUREMOVE), as does a
// queen check beside a tagged unblock square Black does not attack: by a
// quarter, a capture with check by a third.  Without tags in force, or with a recapture,
// the score stays.
TEST(FirstPass, TaggedUnblockSquaresAndPromotedMenMakeCapturesEarlier)
{
    const auto lessened = [](int S, bool bCheck) {
        return bCheck ? (S > 3 ? 2 * S / 3 : std::max(S - 2, 0)) : (S > 4 ? 3 * S / 4 : std::max(S - 1, 0));
    };
    const struct {
        const char* fen;
        std::vector<const char*> line; // Black's moves to the node, White's between
        const char* move;
        TPieceCode mover;
        const char* unblock;
        uint32_t mask;
        bool bCheck;
        uint8_t nCapturesOfMovedPiece;
        bool bLessened;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/8/8/1p2K3/7R b - - 0 1", {"b2b1q"}, "h1b1", WHITE_ROOK, "a8", SH_DONTLETPROMOTEDFIGUREMOVE, false, 0, true,
         "the new queen taken"},
        {"4k3/8/8/8/8/8/1p2K3/7R b - - 0 1", {"b2b1q"}, "h1b1", WHITE_ROOK, "a8", SH_DONTLETPROMOTEDFIGUREMOVE, true, 0, true,
         "the new queen taken with check"},
        {"4k3/8/8/8/8/8/1p2K3/7R b - - 0 1", {"b2b1q"}, "h1b1", WHITE_ROOK, "a8", 0, false, 0, false,
         "promoted men count only under their switch"},
        {"4k3/8/8/8/8/8/1p2K3/7R b - - 0 1", {"b2b1q"}, "h1b1", WHITE_ROOK, "a8", SH_DONTLETPROMOTEDFIGUREMOVE, false, 1, false,
         "a capture Black takes back"},
        {"4k3/8/8/8/8/8/1n2K3/7R b - - 0 1", {"b2d3"}, "h1h3", WHITE_ROOK, "d3", 0, false, 0, false, "a quiet rook move"},
        {"4k3/8/8/8/2n5/8/4K3/3R4 b - - 0 1", {"c4d6"}, "d1d6", WHITE_ROOK, "d6", 0, false, 0, true,
         "a knight taken on a tagged unblock square"},
        {"4k3/8/8/8/8/8/4K3/Q7 b - - 0 1", {"e8d8"}, "a1a5", WHITE_QUEEN, "b4", 0, true, 0, true,
         "a queen check beside a free tagged unblock square"},
        {"3k4/8/8/8/8/8/4K3/Q7 b - - 0 1", {"d8e8"}, "a1a5", WHITE_QUEEN, "b4", 0, false, 0, false, "a quiet queen move there"},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TChessboard* node = &position.Root();
        for (const char* m : c.line) {
            TChessboard& child = CopyToChildSlot(*node);
            TMove move = test_support::MoveOf(m);
            ASSERT_EQ(child.MakeBlackMove(move, false), BLACK_MOVE_MADE) << c.why;
            node = &child;
        }
        node->m_specialHeuristics = c.mask;
        node->m_dontLetFigureUnblockSquares[0] = Sq(c.unblock);
        TSolveState& st = SolveStateOf(*node);
        st.m_guardedFigures.m_nCount = 1;
        st.m_unblockTags[0] = 3;
        st.m_activeUnblockTags[0] = 3;
        TChessboard& after = CopyToChildSlot(*node);
        TMove move = test_support::MoveOf(c.move);
        ASSERT_TRUE(after.MakeWhiteMove(move)) << c.why;
        TMoveTrial trial;
        trial.Reset();
        trial.m_pChild = &after;
        trial.m_bGivesCheck = c.bCheck;
        trial.m_nCapturesOfMovedPiece = c.nCapturesOfMovedPiece;
        TFirstPassMove facts;
        facts.moverCode = c.mover;
        TFirstPassNode values;
        st.m_nActiveUnblockTags = 0;
        const int without = ApplyMoveRules(*node, values, facts, trial, test_support::MoveOf(c.move), 12, 0);
        st.m_nActiveUnblockTags = 1;
        const int with = ApplyMoveRules(*node, values, facts, trial, test_support::MoveOf(c.move), 12, 0);
        const bool bCapture = node->m_squares[test_support::MoveOf(c.move).m_to] != EMPTY;
        EXPECT_EQ(with, c.bLessened ? lessened(without, c.bCheck && bCapture) : without) << c.why;
        if (c.bLessened)
            EXPECT_LT(with, without) << c.why;
    }
}

// The queen may take an officer on a free unblock square without the
// capture's usual doubts only when that officer stood there from the start:
// the rook that castled to f8 came by no move ending there, yet it is new.
TEST(FirstPass, TheQueenTakesAnUnblockOfficerFreelyOnlyWhereItStoodFromTheStart)
{
    const struct {
        const char* fen;
        std::vector<const char*> line; // alternately Black's and White's moves to the node
        int expected;
        const char* why;
    } cases[] = {
        {"5rk1/8/8/8/8/8/8/Q3K3 b - - 0 1", {"g8h7", "a1a3"}, 12, "the rook stood on f8 from the start"},
        {"4k2r/8/8/8/8/8/8/Q3K3 b k - 0 1", {"e8g8", "a1a3", "g8h7"}, 2, "the rook came to f8 by castling"},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TChessboard* node = &position.Root();
        bool bBlack = true;
        for (const char* m : c.line) {
            TChessboard& child = CopyToChildSlot(*node);
            TMove move = test_support::MoveOf(m);
            if (bBlack)
                ASSERT_EQ(child.MakeBlackMove(move, false), BLACK_MOVE_MADE) << c.why << " " << m;
            else
                ASSERT_TRUE(child.MakeWhiteMove(move)) << c.why << " " << m;
            bBlack = !bBlack;
            node = &child;
        }
        node->m_specialHeuristics = SH_DONTLETFIGUREUNBLOCK;
        node->m_dontLetFigureUnblockSquares[0] = Sq("f8");
        SolveStateOf(*node).m_guardedFigures.m_nCount = 0;
        const TMove capture = test_support::MoveOf("a3f8");
        TMoveTrial trial = TrialOfMove(*node, capture);
        ASSERT_EQ(trial.m_pChild->m_blackKingChecker, NO_CHECK) << c.why;
        TFirstPassMove facts;
        facts.moverCode = WHITE_QUEEN;
        EXPECT_EQ(ApplyOfficerCaptureRule(*node, facts, trial, capture, 12), c.expected) << c.why;
    }
}

TEST(FirstPass, MoveRules)
{
    // White: king c1, knights b1 and e4, bishop a1; Black: king h8, pawn a7.
    TSearchRoot position("7k/p7/8/8/4N3/8/8/BNK5 w - - 0 1", 15);
    TChessboard& node = position.Root();
    TFirstPassNode values;
    values.nWhiteOfficers = 3;
    values.sqFirstBlackPawn = static_cast<int8_t>(Sq("a7"));
    TMoveTrial trial;
    trial.Reset();
    trial.m_pChild = &node;
    TFirstPassMove knight;
    knight.moverCode = WHITE_KNIGHT;
    const struct {
        const char* from;
        const char* to;
        bool bMarked, bDiscovered;
        int D, S, out;
    } cases[] = {
        // A marked knight move that uncovers check pays half its distance
        // beyond two lines from the king: 5 lines +1, 7 lines +2, 3 lines 0.
        {"e4", "c3", true, true, 0, 4, 5},
        {"b1", "a3", true, true, 0, 4, 6},
        {"e4", "f6", true, true, 0, 4, 4},
        {"b1", "a3", false, true, 0, 4, 4},
        // Replies the king and pawns do not make cost 8.
        {"e4", "f6", false, false, 2, 4, 12},
    };
    for (const auto& c : cases) {
        TMove move{Sq(c.from), Sq(c.to), static_cast<uint8_t>(c.bMarked ? MOVE_MARK_SINGLED_OUT : 0), 0};
        trial.m_bDiscoveredCheck = c.bDiscovered;
        EXPECT_EQ(ApplyMoveRules(node, values, knight, trial, move, c.S, c.D), c.out) << c.from << c.to;
    }
    // A lone bishop taking a pawn whose file below is free and unguarded.
    TSearchRoot bishop("7k/8/8/8/4p3/8/8/K6B w - - 0 1", 15);
    TFirstPassMove bishopMove;
    bishopMove.moverCode = WHITE_BISHOP;
    bishopMove.capturedClass = 1;
    trial.m_pChild = &bishop.Root();
    trial.m_bDiscoveredCheck = 0;
    EXPECT_EQ(ApplyMoveRules(bishop.Root(), values, bishopMove, trial, TMove{Sq("h1"), Sq("f3"), 0, 0}, 9, 0), 9);
    EXPECT_EQ(ApplyMoveRules(bishop.Root(), values, bishopMove, trial, TMove{Sq("h1"), Sq("e4"), 0, 0}, 9, 0), 2);
    trial.m_pChild = &node;

    // Beside a blocked black pawn a rook move counts half; on a square a
    // black pawn can take, with a white man below, it costs two more.
    TSearchRoot blocked("7k/8/8/2p5/2P1p3/8/4N3/K7 w - - 0 1", 15);
    blocked.Root().m_nodeFlags |= NF_WHITE_OFFICERS;
    TFirstPassMove rook;
    rook.moverCode = WHITE_ROOK;
    trial.m_pChild = &blocked.Root();
    EXPECT_EQ(ApplyMoveRules(blocked.Root(), values, rook, trial, TMove{Sq("a7"), Sq("d7"), 0, 0}, 12, 0), 6);
    EXPECT_EQ(ApplyMoveRules(blocked.Root(), values, rook, trial, TMove{Sq("a3"), Sq("d3"), 0, 0}, 16, 0), 10);
    EXPECT_EQ(ApplyMoveRules(blocked.Root(), values, rook, trial, TMove{Sq("a6"), Sq("g6"), 0, 0}, 16, 0), 16);
    trial.m_pChild = &node;

    // The key figure's own move: saved when Black attacks it and cannot take
    // it back, later when it stood safe, much later when Black takes it then.
    values.keyWhiteFigureSquare = static_cast<int8_t>(Sq("e4"));
    const struct {
        bool bAttacked;
        uint8_t nCapturesOfMovedPiece;
        int S, out;
    } key[] = {{true, 0, 6, 2}, {true, 0, 3, 0}, {true, 1, 6, 6}, {false, 0, 6, 10}, {false, 2, 6, 28}};
    for (const auto& c : key) {
        values.bKeyWhiteFigureAttacked = c.bAttacked;
        trial.m_nCapturesOfMovedPiece = c.nCapturesOfMovedPiece;
        EXPECT_EQ(ApplyMoveRules(node, values, knight, trial, TMove{Sq("e4"), Sq("f6"), 0, 0}, c.S, 0), c.out)
            << c.bAttacked << " " << int(c.nCapturesOfMovedPiece);
    }
    EXPECT_EQ(ApplyMoveRules(node, values, knight, trial, TMove{Sq("b1"), Sq("c3"), 0, 0}, 6, 0), 6); // another man
    values.keyWhiteFigureSquare = -1;
    trial.m_nCapturesOfMovedPiece = 0;

    // A single reply that holds multiplies the score by four.
    trial.m_bOnlyDefenceHolds = 1;
    EXPECT_EQ(ApplyMoveRules(node, values, knight, trial, TMove{Sq("e4"), Sq("f6"), 0, 0}, 3, 0), 12);
}

// The queen hunting the black rook towards the target square e6: arriving
// with the rook pinned comes first, a quiet move that leaves Black a check
// White cannot take costs its score again, a check down the edge king's file
// costs four times, and moves on a line through the target come a little
// earlier.
TEST(FirstPass, RookHuntQueenMoves)
{
    TSearchRoot hunt("6k1/5r2/8/8/8/8/4Q3/K7 w - - 0 1", 25);
    TChessboard& node = hunt.Root();
    node.m_pContext->Fields().m_queenTargetSquare = static_cast<int8_t>(Sq("e6"));
    TFirstPassNode values;
    values.bBlackRookHunt = true;
    TFirstPassMove queen;
    queen.moverCode = WHITE_QUEEN;
    const struct {
        const char* to;
        bool bCheck;
        int out;
    } cases[] = {
        {"e6", false, 4},  // pins the rook on the target: 10 - 5 - 1
        {"b3", false, 9},  // pins the rook beyond the target: only the line - 1
        {"h2", false, 20}, // Rf1+ stays, off every line through the target
        {"g4", true, 38},  // down the g-file: 4 x 10, on the diagonal - 1, far check - 1
    };
    for (const auto& c : cases) {
        const TMove move{Sq("e2"), Sq(c.to), 0, 0};
        TMoveTrial trial = TrialOfMove(node, move);
        trial.m_bGivesCheck = c.bCheck;
        trial.m_nKingDefences = 1;
        EXPECT_EQ(ApplyMoveRules(node, values, queen, trial, move, 10, 0), c.out) << c.to;
        values.bBlackRookHunt = false;
        EXPECT_EQ(ApplyMoveRules(node, values, queen, trial, move, 10, 0), 10) << c.to;
        values.bBlackRookHunt = true;
    }
    // Leaving the target away from the king without a diagonal way back
    // costs the one that the line through the target gives (Ra7+ stays).
    node.m_pContext->Fields().m_queenTargetSquare = static_cast<int8_t>(Sq("e2"));
    const TMove away{Sq("e2"), Sq("e1"), 0, 0};
    TMoveTrial trial = TrialOfMove(node, away);
    EXPECT_EQ(ApplyMoveRules(node, values, queen, trial, away, 10, 0), 20);
    values.bBlackRookHunt = false;
    EXPECT_EQ(ApplyMoveRules(node, values, queen, trial, away, 10, 0), 10);
}

// The trial's queen-check flag: it keeps the bonus for taking a pawn high up
// beside the black king from a move, and multiplies a corner-ending score.
TEST(FirstPass, QueenCheckFlagRules)
{
    TSearchRoot pawn("6k1/8/5p2/8/8/8/8/K4R2 w - - 0 1", 15);
    TChessboard& node = pawn.Root();
    TMoveTrial trial = TrialOfMove(node, TMove{Sq("f1"), Sq("f6"), 0, 0});
    TChessboard& child = *trial.m_pChild;
    TFirstPassMove rook;
    rook.moverCode = WHITE_ROOK;
    rook.capturedClass = 1;
    TFirstPassNode values;
    const TMove move{Sq("f1"), Sq("f6"), 0, 0};
    EXPECT_EQ(ApplyMoveRules(node, values, rook, trial, move, 8, 0), 6);
    trial.m_bQueenCheck = 1;
    EXPECT_EQ(ApplyMoveRules(node, values, rook, trial, move, 8, 0), 8);

    // The corner plan unchanged by the move: the score stays, or takes
    // sixteen times its value with the flag.
    values.bTwoRookCornerCase = true;
    values.nEdgeFile = 0;
    values.nEdgeRank = 0;
    values.nCornerPlan = EvaluateCornerPlan(child, 0, 0);
    TFirstPassMove quiet;
    quiet.moverCode = WHITE_ROOK;
    trial.m_bQueenCheck = 0;
    EXPECT_EQ(ApplyCornerAndRookLineRules(node, values, quiet, trial, move, 3), 3);
    trial.m_bQueenCheck = 1;
    EXPECT_EQ(ApplyCornerAndRookLineRules(node, values, quiet, trial, move, 3), 48);
}

// The queen against the bishop: from the back rank onto the long
// diagonal's first black man, or a short diagonal step when none stands
// there; from elsewhere to the back rank of its file.
TEST(FirstPass, QueenAgainstBishopRule)
{
    TFirstPassNode values;
    values.bQueenBishopPattern = true;
    const struct {
        const char* fen;
        const char* from;
        const char* to;
        int expected;
    } cases[] = {
        {"Q7/8/7k/3b4/8/8/8/K7 w - - 0 1", "a8", "d5", 2}, // takes the first black man of h1-a8
        {"Q7/8/7k/3b4/8/8/8/K7 w - - 0 1", "a8", "b7", 32},
        {"Q7/8/7k/8/8/8/3b4/K7 w - - 0 1", "a8", "c6", 2}, // nothing black on h1-a8
        {"Q7/8/7k/8/8/8/3b4/K7 w - - 0 1", "a8", "d5", 32}, // three steps
        {"Q7/8/7k/8/8/8/3b4/K7 w - - 0 1", "a8", "c8", 32}, // along the rank
        {"8/8/7k/Q7/8/8/3b4/K7 w - - 0 1", "a5", "a8", 2},
        {"8/8/7k/Q7/8/8/3b4/K7 w - - 0 1", "a5", "a7", 32},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        const TMove move{Sq(c.from), Sq(c.to), 0, 0};
        EXPECT_EQ(ApplyQueenAgainstBishopRule(position.Root(), values, move, 32), c.expected) << c.fen << " " << c.to;
    }
    values.bQueenBishopPattern = false;
    TSearchRoot position(cases[0].fen, 15);
    EXPECT_EQ(ApplyQueenAgainstBishopRule(position.Root(), values, TMove{Sq("a8"), Sq("d5"), 0, 0}, 32), 32);
}

// Where the queen's line through the black king met a black rook, a quiet
// move on a line of the pin's target square, threatening mate with the king
// kept on the edge, counts half; an unmarked node, no recorded target, a
// square off its lines, a check, or a king off the edge leave the score.
TEST(FirstPass, RookPinTargetRule)
{
    const struct {
        const char* fen;
        const char* from;
        const char* to;
        const char* target; // the pin record's target square, nullptr none
        bool bMarked;
        int expected;
    } cases[] = {
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1", "a7", "d7", true, 5}, // Ra7: Ra8 mate threatens, Kg8 stays on the edge
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1", "a7", "a3", true, 5}, // on the file
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1", "a7", "d7", false, 10},
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1", "a7", nullptr, true, 10},
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1", "a7", "c4", true, 10},  // off a7's lines
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "g6", "f6", "f2", true, 10},  // no mate threat after Kf6
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1", "a8", "d8", true, 10},  // a check
        {"7k/8/6K1/8/8/4b3/8/R7 w - - 0 1", "a1", "a7", "d7", true, 10}, // the bishop takes on a7
        {"8/6k1/8/4K3/8/8/8/R7 w - - 0 1", "a1", "a6", "d6", true, 10}, // the king off the edge
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TChessboard& node = position.Root();
        if (c.bMarked)
            node.m_nodeFlags |= NF_NO_SEASNAKE;
        node.m_pContext->Fields().m_zugzwangTriangle.m_whiteQueenSquares[0] = c.target ? Sq(c.target) : 255;
        const TMove move{Sq(c.from), Sq(c.to), 0, 0};
        TMoveTrial trial = TrialOfMove(node, move);
        trial.m_bGivesCheck = trial.m_pChild->m_blackKingChecker != NO_CHECK;
        EXPECT_EQ(ApplyRookPinTargetRule(node, trial, move, 10), c.expected) << c.fen << " " << c.to << " " << (c.target ? c.target : "-");
    }
}

// A check that forks Black's last officer from a square Black cannot take,
// the officer undefended and away from the king, halves the score.
TEST(FirstPass, CheckForkRule)
{
    const auto run = [](const char* fen, const char* from, const char* to, int mover) {
        TSearchRoot position(fen, 15);
        TChessboard& node = position.Root();
        TChessboard& child = CopyToChildSlot(node);
        TMove made{Sq(from), Sq(to), 0, 0};
        EXPECT_TRUE(child.MakeWhiteMove(made)) << fen;
        EXPECT_NE(child.m_blackKingChecker, NO_CHECK) << fen << " " << to;
        return ApplyCheckForkRule(child, node.BlackKingSquare(), mover, TMove{Sq(from), Sq(to), 0, 0}, 10);
    };
    EXPECT_EQ(run("4k3/1r6/8/8/8/8/8/4Q1K1 w - - 0 1", "e1", "e4", KIND_QUEEN), 5);
    EXPECT_EQ(run("4k3/1r6/8/3p4/8/8/8/4Q1K1 w - - 0 1", "e1", "e4", KIND_QUEEN), 10); // d5 takes the queen
    EXPECT_EQ(run("4k3/1r6/8/8/8/8/8/4Q1K1 w - - 0 1", "e1", "e2", KIND_QUEEN), 10);   // e2 shares no line with b7
    EXPECT_EQ(run("4k3/1r6/8/8/8/8/8/4Q1K1 w - - 0 1", "e1", "e4", KIND_ROOK), 10);    // a rook on e4 misses b7
    EXPECT_EQ(run("4k3/1r6/8/8/8/8/8/b3Q1K1 w - - 0 1", "e1", "e4", KIND_QUEEN), 10);  // two black officers
    EXPECT_EQ(run("3k4/r7/8/8/3N4/8/8/6K1 w - - 0 1", "d4", "c6", KIND_KNIGHT), 5);
    EXPECT_EQ(run("3k4/2r5/8/8/3N4/8/8/6K1 w - - 0 1", "d4", "e6", KIND_KNIGHT), 10); // the king guards c7
}

// Under SH_DONTLETFIGUREUNBLOCK, taking the officer that has just come to an
// unblock square to guard its king, where Black cannot take back, halves.
TEST(FirstPass, CaptureOfANewKingGuardOnAnUnblockSquare)
{
    TSearchRoot position("7k/8/8/2n5/8/8/8/4R1K1 w - - 0 1", 15);
    TChessboard& white = CopyToChildSlot(position.Root());
    TMove wait{Sq("g1"), Sq("g2"), 0, 0};
    ASSERT_TRUE(white.MakeWhiteMove(wait));
    TChessboard& node = CopyToChildSlot(white);
    TMove guard{Sq("c5"), Sq("e6"), 0, 0};
    ASSERT_NE(node.MakeBlackMove(guard, false), 0);
    const TMove take{Sq("e1"), Sq("e6"), 0, 0};
    TMoveTrial trial = TrialOfMove(node, take);
    TFirstPassMove rook;
    rook.moverCode = WHITE_ROOK;
    rook.capturedClass = 2;
    TFirstPassNode values;
    EXPECT_EQ(ApplyMoveRules(node, values, rook, trial, take, 8, 0), 8); // no unblock heuristic
    node.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    node.m_pContext->Fields().m_guardedFigures.m_nCount = 1;
    node.m_dontLetFigureUnblockSquares[0] = Sq("d4");
    EXPECT_EQ(ApplyMoveRules(node, values, rook, trial, take, 8, 0), 8); // e6 is no unblock square
    node.m_dontLetFigureUnblockSquares[0] = Sq("e6");
    EXPECT_EQ(ApplyMoveRules(node, values, rook, trial, take, 8, 0), 4);
}

// Where the call has just switched key squares on, every scored king move
// is one better and no other move changes.
TEST(FirstPass, KingMovesHeadForFreshKeySquares)
{
    const auto scores = [](bool bKeySquaresSetHere) {
        TSearchRoot position("8/8/8/3k4/8/8/2P5/R3K3 w - - 0 1", 15);
        TChessboard& root = position.Root();
        WithoutHeuristics(root);
        std::vector<TMove> legal;
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t kept = RunPassOverLegalMoves(root, moves, legal, bKeySquaresSetHere);
        std::vector<std::pair<std::string, int>> out;
        for (uint8_t i = 0; i < kept; ++i)
            out.emplace_back(MoveToCoordinates(moves[i]), moves[i].m_score);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = scores(false), after = scores(true);
    ASSERT_EQ(before.size(), after.size());
    int kingMoves = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const bool bKing = before[i].first.rfind("e1", 0) == 0;
        const int expected = bKing && before[i].second > 0 ? before[i].second - 1 : before[i].second;
        EXPECT_EQ(after[i].second, expected) << before[i].first;
        kingMoves += bKing && before[i].second > 0;
    }
    EXPECT_GT(kingMoves, 0);
}

// Over the whole corpus, at a long node without heuristics and under the
// sweeping rook's: the pass keeps exactly the legal moves, and a mate in one
// leads the list.
TEST(FirstPass, KeepsTheLegalMovesOfTheCorpusAndLeadsWithTheMate)
{
    for (const uint32_t mask : {0u, static_cast<uint32_t>(SH_SWEEPINGWHITEROOK)})
    for (const test_support::TCorpusEntry& entry : test_support::LoadCorpus()) {
        TSearchRoot position(entry.m_fen + " 0 1", 9);
        TChessboard& root = position.Root();
        root.m_specialHeuristics = mask;
        root.m_heurParams = ComputeHeurParams(root);
        std::vector<TMove> legal;
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t kept = RunPassOverLegalMoves(root, moves, legal);
        ASSERT_EQ(kept, legal.size()) << entry.m_fen;
        std::vector<TMove> sorted(moves, moves + kept);
        for (const TMove& m : legal)
            EXPECT_NE(std::find(sorted.begin(), sorted.end(), m), sorted.end()) << entry.m_fen;
        if (entry.m_nMoves == 1) {
            const std::string first = MoveToCoordinates(moves[0]);
            EXPECT_NE(std::find(entry.m_keys.begin(), entry.m_keys.end(), first), entry.m_keys.end())
                << entry.m_fen << " " << first;
        }
    }
}

TEST(FirstPass, PinnedWhiteMenCounted)
{
    const struct {
        const char* fen;
        int pinned;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/K7 w - - 0 1", 0},
        // A knight pinned on the file, a bishop pinned on the rank.
        {"k3r3/8/8/8/4N3/8/8/1r1BK3 w - - 0 1", 2},
        // A rook on its pin file can move along it: not counted; nor is a queen.
        {"k3r3/8/8/8/4R3/8/8/1r1QK3 w - - 0 1", 0},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TSquareList zone;
        CollectPinnedWhitePieces(position.Root(), zone);
        EXPECT_EQ(zone.m_nCount, c.pinned) << c.fen;
    }
}

// The trial counts the defences that take the moved man.
TEST(FirstPass, TrialCountsRecaptures)
{
    // Enough men that no table answers, and no heuristic judges a reply.
    TSearchRoot position("r3k3/pp6/8/4p3/8/8/PP6/3RK2R w - - 0 1", 9);
    TChessboard& node = position.Root();
    node.m_passState = PASS_FINAL;
    for (const auto& [text, n] : {std::pair{"d1d4", 1}, std::pair{"d1d2", 0}}) {
        TMoveTrial trial;
        trial.m_Move = TMove{Sq(text), Sq(text + 2), 0, 0};
        trial.Reset();
        const uint16_t result = TryMove<TTrialVariant::B>(node, trial, false, false, false, false);
        ASSERT_TRUE(result >= 1 && result < TRIAL_DRAWING_OFFSET) << text << " " << result;
        EXPECT_EQ(trial.m_nCapturesOfMovedPiece, n) << text;
    }
}

// Kings to come near in one-colour play: four times the score, halved for a
// capture; a quiet move by how far the white king's walk changes (the child
// of the first case walks in 7 steps, the second has no walk).
TEST(FirstPass, KingsNearRuleWeighsTheWhiteKingsWalk)
{
    struct {
        const char* child;
        int routeLength;
        bool bCapture;
        int expected;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 9, true, 20},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", -1, false, 10},  // a walk where there was none
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 9, false, 13},   // two steps shorter: 40 / 3
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 7, false, 40},   // no shorter
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 5, false, 120},  // two steps longer
        {"k7/8/8/8/8/6p1/7r/K7 w - - 0 1", 3, false, 160}, // the walk is lost
        {"k7/8/8/8/8/6p1/7r/K7 w - - 0 1", -1, false, 40},
        {"k7/8/8/8/8/6p1/7r/K7 w - - 0 1", 0, false, 40},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.child, 15);
        EXPECT_EQ(ApplyKingsNearRule(position.Root(), c.routeLength, c.bCapture, 10), c.expected)
            << c.child << " L " << c.routeLength;
    }
}

// The watched bishop on d5 stands on the black king's diagonal with three
// free squares (c6, b7 and e4, the f3 pawn shutting the rest).
TEST(FirstPass, DiagonalKeySquareRule)
{
    const char* fen = "k7/8/8/3b4/8/2N2P2/8/2R1R1K1 w - - 0 1";
    TFirstPassNode values;
    values.sqDiagonalKeySquare = static_cast<int8_t>(Sq("d5"));
    values.nDiagonalFreeSquares = 3;
    const struct {
        const char* from;
        const char* to;
        int mover;
        int expected;
    } cases[] = {
        {"c3", "d5", WHITE_KNIGHT, 5},  // onto the watched man
        {"f3", "f4", WHITE_PAWN, 247},  // opens three more squares
        {"e1", "e4", WHITE_ROOK, 2},    // shuts the diagonal: the free squares left
        {"c1", "c2", WHITE_ROOK, 8},    // a rook beside the man on the king's side
        {"e1", "e2", WHITE_ROOK, 10},   // beside it on the far side
        {"g1", "h2", WHITE_KING, 19},   // anything else that leaves the diagonal as it was
    };
    for (const auto& c : cases) {
        TSearchRoot position(fen, 15);
        TChessboard& node = position.Root();
        TChessboard& child = CopyToChildSlot(node);
        const TMove move{Sq(c.from), Sq(c.to), 0, 0};
        TMove made = move;
        ASSERT_TRUE(child.MakeWhiteMove(made)) << c.to;
        EXPECT_EQ(ApplyDiagonalKeySquareRule(node, values, child, c.mover, move, 10), c.expected) << c.from << c.to;
    }
    values.sqDiagonalKeySquare = -1;
    TSearchRoot position(fen, 15);
    EXPECT_EQ(ApplyDiagonalKeySquareRule(position.Root(), values, position.Root(), WHITE_ROOK, TMove{Sq("c1"), Sq("c2"), 0, 0}, 10), 10);
}

// In a lone-queen ending under the queen-saving heuristic, or the edge
// heuristic in its strict form, a capture is scored at once: at most 2 for a
// pawn, 1 for another man, and no later rule raises it again.
TEST(FirstPass, LoneQueenCapturesAreCappedAndFinal)
{
    const char* fen = "k7/8/8/3p4/8/8/8/K2Q3n w - - 0 1";
    TSearchRoot position(fen, 15);
    TChessboard& node = position.Root();
    const struct {
        uint32_t mask;
        uint8_t strict;
        int nClass;
        bool capped;
    } gates[] = {
        {SH_SAVEQUEENROOK, 0, 1, true},
        {SH_SAVEQUEENROOK, 0, 0, false},     // no lone-queen ending
        {SH_KEEPKINGONTHEEDGE, 1, -1, true}, // any class but 0
        {SH_KEEPKINGONTHEEDGE, 0, 1, false}, // the edge heuristic's loose form
        {0, 1, 1, false},
    };
    for (const auto& g : gates) {
        node.m_specialHeuristics = g.mask;
        node.m_pContext->Fields().m_bKeepKingOnTheEdgeStrict = g.strict;
        EXPECT_EQ(IsLoneQueenCaptureCapped(node, g.nClass), g.capped) << g.mask << ' ' << int(g.strict) << ' ' << g.nClass;
    }

    TFirstPassNode values;
    values.bLoneQueenCaptureCap = true;
    EXPECT_EQ(LoneQueenCaptureCap(values, 1), 2);
    EXPECT_EQ(LoneQueenCaptureCap(values, 3), 1);
    EXPECT_EQ(LoneQueenCaptureCap(values, 0), -1);
    values.bLoneQueenCaptureCap = false;
    EXPECT_EQ(LoneQueenCaptureCap(values, 1), -1);

    // Through the whole pass: the capped captures' score bytes stay capped.
    const auto scoreOf = [&](int nClass, const char* to) {
        node.m_specialHeuristics = SH_SAVEQUEENROOK;
        node.m_heurParams = ComputeHeurParams(node);
        std::vector<TMove> legal = LegalWhiteMoves(node);
        TMove moves[MOVE_LIST_SIZE];
        std::copy(legal.begin(), legal.end(), moves);
        TPreselectionFrame frame;
        frame.moves = moves;
        frame.nMoves = static_cast<uint8_t>(legal.size());
        frame.nLoneQueenClass = static_cast<int8_t>(nClass);
        uint8_t marked = 0;
        bool bHandOver = false;
        const uint8_t kept = RunFirstPass(node, frame, &marked, bHandOver);
        for (uint8_t i = 0; i < kept; ++i)
            if (moves[i].m_from == Sq("d1") && moves[i].m_to == Sq(to))
                return int(moves[i].m_score);
        return -1;
    };
    EXPECT_GT(scoreOf(0, "d5"), 2);
    EXPECT_GT(scoreOf(0, "h1"), 1);
    EXPECT_EQ(scoreOf(1, "d5"), 2);
    EXPECT_EQ(scoreOf(1, "h1"), 1);
}

TEST(FirstPass, TrialDefenceRules)
{
    const struct {
        bool bQueenChased;
        uint8_t nGuardedAway;
        uint32_t mask;
        int expected;
    } cases[] = {
        {false, 0, 0, 5},
        {true, 0, 0, 10},
        {false, 2, 0, 15},
        {true, 2, 0, 30},
        {true, 2, SH_SWEEPINGWHITEROOK, 10}, // the sweeping rook ignores guarded figures
    };
    for (const auto& c : cases) {
        TMoveTrial trial;
        trial.Reset();
        trial.m_bQueenCheckDefence = c.bQueenChased;
        trial.m_nGuardedFigureDefences = c.nGuardedAway;
        EXPECT_EQ(ApplyTrialDefenceRules(trial, c.mask, 5), c.expected) << c.bQueenChased << int(c.nGuardedAway) << c.mask;
    }
}

// Under SH_DONTLETFIGUREUNBLOCK the capture of a free black officer comes
// early unless Black answers it, or White has a safe check on the square.
TEST(FirstPass, OfficerCaptureRule)
{
    const struct {
        const char* fen;
        uint32_t mask;
        bool bCheck;
        bool bReplyChecks;
        uint8_t nOfficerCaptures;
        int S;
        int expected;
    } cases[] = {
        {"4k3/8/8/r7/8/8/8/R5K1 w - - 0 1", SH_DONTLETFIGUREUNBLOCK, false, false, 0, 8, 2},
        {"4k3/8/8/r7/8/8/8/R5K1 w - - 0 1", 0, false, false, 0, 8, 8},
        {"4k3/8/8/r7/8/8/8/R5K1 w - - 0 1", SH_DONTLETFIGUREUNBLOCK, true, false, 0, 8, 1},
        {"4k3/8/8/r7/8/8/8/R5K1 w - - 0 1", SH_DONTLETFIGUREUNBLOCK, false, true, 0, 8, 8},
        {"4k3/8/8/r7/8/8/8/R5K1 w - - 0 1", SH_DONTLETFIGUREUNBLOCK, false, false, 1, 8, 8},
        {"4k3/8/8/r7/8/8/8/R5K1 w - - 0 1", SH_DONTLETFIGUREUNBLOCK, false, false, 0, 2, 2},
        {"8/8/2k5/r7/8/1N6/8/R5K1 w - - 0 1", SH_DONTLETFIGUREUNBLOCK, false, false, 0, 8, 8}, // Nxa5+ is safe
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TChessboard& node = position.Root();
        node.m_specialHeuristics = c.mask;
        const TMove move{Sq("a1"), Sq("a5"), 0, 0};
        TMoveTrial trial = TrialOfMove(node, move);
        TChessboard& child = *trial.m_pChild;
        trial.m_bGivesCheck = c.bCheck;
        trial.m_bCheckDefence = c.bReplyChecks;
        trial.m_nOfficerCaptureDefences = c.nOfficerCaptures;
        TFirstPassMove facts;
        facts.moverCode = WHITE_ROOK;
        facts.capturedClass = 3;
        EXPECT_EQ(ApplyOfficerCaptureRule(node, facts, trial, move, c.S), c.expected) << c.fen << ' ' << c.mask;
        // The child still shows the move for the rules after this one.
        EXPECT_EQ(child.m_squares[Sq("a5")], WHITE_ROOK) << c.fen;
        EXPECT_EQ(child.m_squares[Sq("a1")], EMPTY) << c.fen;
    }
}

// A lone white rook without pawns against black officers no guard holds:
// the move rules mark the node and throw the problem's switch for forced
// mates, leaving the score as it is; the next preselection starts with it.
TEST(FirstPass, ForcedMatePreferenceSwitch)
{
    TSearchRoot noRook("7k/8/8/8/8/8/4K3/B6n w - - 0 1", 15);
    const struct {
        const char* fen;
        const char* from;
        const char* to;
        bool bCheck, bPreferred, bNoPawnReply, bStartWithoutRook;
        int D;
        bool bFires;
    } cases[] = {
        {"7k/8/8/8/8/8/4K3/R6n w - - 0 1", "a1", "a2", false, false, false, false, 0, true},
        {"7k/8/8/8/8/8/4K3/R6n w - - 0 1", "a1", "h1", false, false, false, false, 0, false}, // takes the one officer
        {"r6k/8/8/8/8/8/4K3/R6n w - - 0 1", "a1", "a8", false, false, false, false, 0, true}, // one still free
        {"7k/8/8/8/8/8/4K3/R6n w - - 0 1", "a1", "a2", true, false, false, false, 0, false},
        {"7k/8/8/8/8/8/4K3/R6n w - - 0 1", "a1", "a2", false, true, false, false, 0, false},
        {"7k/8/8/8/8/8/4K3/R6n w - - 0 1", "a1", "a2", false, false, true, false, 0, false},
        {"7k/8/8/8/8/8/4K3/R6n w - - 0 1", "a1", "a2", false, false, false, true, 0, false},
        {"7k/8/8/8/8/8/4K3/R6n w - - 0 1", "a1", "a2", false, false, false, false, 1, false}, // defence balance
        {"7k/8/8/8/8/8/4K3/RB5n w - - 0 1", "a1", "a2", false, false, false, false, 0, false}, // two officers
        {"7k/8/8/8/8/P7/4K3/R6n w - - 0 1", "a1", "a2", false, false, false, false, 0, false}, // a white pawn
        {"7k/8/8/8/8/8/4K3/R7 w - - 0 1", "a1", "a2", false, false, false, false, 0, false},   // no black officer
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TChessboard& node = position.Root();
        TSearchProblem problem;
        problem.m_pStartBoard = c.bStartWithoutRook ? &noRook.Root() : &node;
        node.m_pProblem = &problem;
        node.m_nodeFlags = 0;
        TFirstPassNode values;
        values.nWhiteOfficers = static_cast<uint8_t>(node.m_nWhiteRooks + node.m_nWhiteBishops);
        values.nBlackOfficers = static_cast<uint8_t>(node.m_nBlackRooks + node.m_nBlackKnights);
        values.bForcedMatePreferred = c.bPreferred;
        TMoveTrial trial;
        trial.Reset();
        trial.m_pChild = &node;
        trial.m_bGivesCheck = c.bCheck;
        trial.m_nPawnDefences = c.bNoPawnReply ? 0 : 1;
        TFirstPassMove rook;
        rook.moverCode = WHITE_ROOK;
        const TMove move{Sq(c.from), Sq(c.to), 0, 0};
        rook.capturedClass = node.m_squares[move.m_to] == EMPTY ? 0 : 2;
        const int S = ApplyMoveRules(node, values, rook, trial, move, 5, c.D);
        EXPECT_EQ(S, c.D != 0 ? 13 : 5) << c.fen << ' ' << c.to;
        EXPECT_EQ((node.m_nodeFlags & NF_NO_SEASNAKE) != 0, c.bFires) << c.fen << ' ' << c.to;
        EXPECT_EQ(problem.m_bForcedMatePreferred.load(), c.bFires ? 1 : 0) << c.fen << ' ' << c.to;
    }

    // Every later call starts out preferring forced mates once the switch
    // is thrown, as the final pass always does.
    TSearchRoot position("7k/7p/8/8/8/8/4K3/R6n w - - 0 1", 15);
    TChessboard& node = position.Root();
    TSearchProblem problem;
    node.m_pProblem = &problem;
    node.m_passState = PASS_HEURISTICS;
    EXPECT_FALSE(IsForcedMatePreferred(node));
    problem.m_bForcedMatePreferred.store(1);
    EXPECT_TRUE(IsForcedMatePreferred(node));
    problem.m_bForcedMatePreferred.store(0);
    node.m_passState = PASS_FINAL;
    EXPECT_TRUE(IsForcedMatePreferred(node));
}

namespace {

// A problem whose per-first-move map is empty or not, as the test says.
class TFirstMoveMapProblem : public TSearchProblem {
public:
    bool m_bEntries = false;
    bool HasFirstMoveEntries() const override { return m_bEntries; }
};

// The move rules for one move of the node with a trial that only made it.
int MoveRulesAfter(TChessboard& node, const TMove& move, uint8_t capturedClass, int S)
{
    TMoveTrial trial = TrialOfMove(node, move);
    TFirstPassMove facts;
    facts.moverCode = node.m_squares[move.m_from];
    facts.capturedClass = capturedClass;
    return ApplyMoveRules(node, TFirstPassNode{}, facts, trial, move, S, 0);
}

} // namespace

// Where the root singled out first moves, taking back the black pawn that
// has just taken White's man counts a quarter, when the taker is a pawn or
// Black cannot take back again.
TEST(FirstPass, PawnRecaptureRule)
{
    const struct {
        const char* fen; // White puts a man on d4, Black's c-pawn takes it
        const char* white;
        const char* recapture;
        bool bEntries;
        int expected;
    } cases[] = {
        {"7k/8/8/2p5/8/1N6/8/3R2K1 w - - 0 1", "b3d4", "d1d4", true, 2},
        {"7k/8/8/2p5/8/1N6/8/3R2K1 w - - 0 1", "b3d4", "d1d4", false, 8}, // no map entry
        {"7k/8/8/2p1p3/8/1N6/8/3R2K1 w - - 0 1", "b3d4", "d1d4", true, 8}, // e5 takes back
        {"7k/8/8/2p1p3/8/1N2P3/8/3R2K1 w - - 0 1", "b3d4", "e3d4", true, 2}, // a pawn retakes
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 17);
        TChessboard& root = position.Root();
        TFirstMoveMapProblem problem;
        problem.m_bEntries = c.bEntries;
        root.m_pProblem = &problem;
        TChessboard& after = CopyToChildSlot(root);
        TMove white{static_cast<uint8_t>(Sq(c.white)), static_cast<uint8_t>(Sq(c.white + 2)), 0, 0};
        ASSERT_TRUE(after.MakeWhiteMove(white)) << c.fen;
        TChessboard& node = CopyToChildSlot(after);
        TMove black{Sq("c5"), Sq("d4"), 0, 0};
        ASSERT_EQ(node.MakeBlackMove(black, false), BLACK_MOVE_MADE) << c.fen;
        node.m_nodeFlags = 0;
        const TMove move{Sq(c.recapture), Sq(c.recapture + 2), 0, 0};
        EXPECT_EQ(MoveRulesAfter(node, move, 1, 8), c.expected) << c.fen << ' ' << c.recapture;
    }
}

// The doubling for a quiet move after which a recapture loosens White's
// grip on the king's surroundings follows the trial's pawn-move flag.
TEST(FirstPass, KingZoneLossRuleFollowsThePawnMoveFlag)
{
    const struct {
        bool bPawnFlag;
        uint8_t capturedClass;
        int16_t minControl;
        int expected;
    } cases[] = {
        {true, 0, 3, 10}, {false, 0, 3, 5}, // the flag decides
        {true, 1, 3, 5},                    // a capture
        {true, 0, 4, 5},                    // lost no more than 6
    };
    TFirstPassNode values;
    values.nKingZoneControl = 10;
    for (const auto& c : cases) {
        TMoveTrial trial;
        trial.Reset();
        trial.m_bQueenCheck = c.bPawnFlag;
        trial.m_nMinKingControlOnCapture = c.minControl;
        TFirstPassMove facts;
        facts.capturedClass = c.capturedClass;
        EXPECT_EQ(ApplyKingZoneLossRule(values, facts, trial, 5), c.expected)
            << c.bPawnFlag << ' ' << int(c.capturedClass) << ' ' << c.minControl;
    }
}

// The trial's two flags weigh a move: the counter-chance counts a quarter
// (after the risked man's value, with the risk) and skips the king-zone
// doubling; a bare risk adds four times the man Black wins unless the move
// took as much, or a marked move's man on the edge falls only to a knight;
// with neither flag nothing changes.
TEST(FirstPass, QuarterRulesFollowTheTrialsFlags)
{
    // After h3-h4 Black's pawn takes the lone queen (9) and only the knight
    // takes on h4; without a major piece Black wins nothing (0).
    TSearchRoot queen("7k/8/4p3/3Q1n2/8/7P/8/K7 w - - 0 1", 15);
    TSearchRoot bare("7k/8/8/8/8/7P/8/K7 w - - 0 1", 15);
    TMove push{Sq("h3"), Sq("h4"), 0, 0};
    TChessboard& afterQueen = CopyToChildSlot(queen.Root());
    TChessboard& afterBare = CopyToChildSlot(bare.Root());
    ASSERT_TRUE(afterQueen.MakeWhiteMove(push));
    ASSERT_TRUE(afterBare.MakeWhiteMove(push));
    const struct {
        bool bQuarter, bRisk, bQueenWon, bMarked, bPromotion;
        uint8_t moverCode, capturedClass, nWhiteOfficers;
        int16_t minControl; // 3 loosens the king zone (control 10)
        int S, expected;
    } cases[] = {
        {true, true, true, false, false, WHITE_KNIGHT, 0, 1, 3, 9, 6},  // (9 + 15) / 4, no doubling
        {true, false, true, false, false, WHITE_KNIGHT, 0, 1, 3, 9, 2},
        {false, false, true, false, false, WHITE_PAWN, 0, 1, 3, 9, 9}, // neither flag
        {false, true, true, false, false, WHITE_PAWN, 0, 1, 32767, 5, 41},
        {false, true, true, false, false, WHITE_PAWN, 0, 1, 3, 5, 82}, // then doubled
        {false, true, true, true, false, WHITE_PAWN, 0, 1, 32767, 5, 5}, // only the knight takes
        {false, true, true, false, false, WHITE_PAWN, 4, 1, 32767, 5, 5}, // took a queen
        {false, true, true, false, false, WHITE_PAWN, 0, 1, 32767, 1, 37}, // S 1 with few officers
        {false, true, true, false, false, WHITE_PAWN, 0, 4, 32767, 1, 1},
        {false, true, false, false, false, WHITE_PAWN, 0, 1, 32767, 5, 9},  // the pawn itself
        {false, true, false, false, false, WHITE_PAWN, 1, 1, 32767, 5, 5},  // took a pawn
        {false, true, false, false, true, WHITE_PAWN, 1, 1, 32767, 5, 41},  // a promotion risks 9
    };
    TFirstPassNode values;
    values.nKingZoneControl = 10;
    for (const auto& c : cases) {
        TMoveTrial trial;
        trial.Reset();
        trial.m_byPieceThreat = c.bQuarter;
        trial.m_bQueenCheck = c.bRisk;
        trial.m_nMinKingControlOnCapture = c.minControl;
        trial.m_pChild = c.bQueenWon ? &afterQueen : &afterBare;
        TFirstPassMove facts;
        facts.moverCode = c.moverCode;
        facts.moverValue = c.moverCode == WHITE_KNIGHT ? 3 : 1;
        facts.capturedClass = c.capturedClass;
        facts.bMarked = c.bMarked;
        values.nWhiteOfficers = c.nWhiteOfficers;
        TMove move = push;
        if (c.bPromotion)
            move.m_flags = KIND_QUEEN;
        const TChessboard& node = c.bQueenWon ? queen.Root() : bare.Root();
        EXPECT_EQ(ApplyQuarterRules(node, values, facts, trial, move, c.S), c.expected)
            << c.bQuarter << c.bRisk << c.bQueenWon << c.bMarked << c.bPromotion << ' ' << int(c.capturedClass) << ' '
            << c.S;
    }
}

// With many black pawns fixed (the root's reason for saving pieces): a
// bishop taking the pawn that has just moved counts a quarter, and in a rook
// ending the king step out of opposition that keeps the kings two lines
// apart counts half.
TEST(FirstPass, PieceSavingRule)
{
    const struct {
        const char* fen;
        const char* black; // Black's last move, "" none
        const char* white;
        bool bManyFixed;
        int expected;
    } cases[] = {
        {"7k/7p/8/3p4/8/8/1B6/K7 b - - 0 1", "d5d4", "b2d4", true, 2},
        {"7k/7p/8/3p4/8/8/1B6/K7 b - - 0 1", "d5d4", "b2d4", false, 8},
        {"7k/7p/8/3p4/8/8/1B6/K7 b - - 0 1", "h8g8", "b2d4", true, 8}, // the pawn stood still
        {"8/8/8/3k4/8/3K4/8/R7 w - - 0 1", "", "d3e3", true, 4},       // kings stay two lines apart
        {"8/8/8/3k4/8/3K4/8/R7 w - - 0 1", "", "d3c2", true, 8},
        {"8/8/8/3k4/8/3K4/8/R6Q w - - 0 1", "", "d3e3", true, 8},      // with a queen
        {"8/8/8/2k5/8/3K4/8/R7 w - - 0 1", "", "d3d2", true, 8},       // kings not opposed
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, c.black[0] ? 18 : 17);
        TChessboard* pNode = &position.Root();
        if (c.black[0]) {
            TChessboard& after = CopyToChildSlot(position.Root());
            TMove black{Sq(c.black), Sq(c.black + 2), 0, 0};
            ASSERT_EQ(after.MakeBlackMove(black, false), BLACK_MOVE_MADE) << c.fen;
            pNode = &after;
        }
        TChessboard& node = *pNode;
        node.m_pContext->Fields().m_bManyFixedBlackPawns = c.bManyFixed;
        const TMove move{Sq(c.white), Sq(c.white + 2), 0, 0};
        TChessboard& child = CopyToChildSlot(node);
        TMove made = move;
        ASSERT_TRUE(child.MakeWhiteMove(made)) << c.fen << ' ' << c.white;
        EXPECT_EQ(ApplyPieceSavingRule(node, child, PieceKind(node.m_squares[move.m_from]), move, 8), c.expected)
            << c.fen << ' ' << c.white;
    }
}

// An en-passant capture takes a pawn: the pawn beside the empty to-square
// counts as the captured man wherever the first pass asks for one.
TEST(FirstPass, EnPassantTakesAPawn)
{
    // Black's d-pawn steps past White's e5 pawn, beside the black king.
    TSearchRoot position("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", 18);
    TChessboard& node = CopyToChildSlot(position.Root());
    TMove black{Sq("d7"), Sq("d5"), 0, 0};
    ASSERT_EQ(node.MakeBlackMove(black, false), BLACK_MOVE_MADE);
    node.m_nodeFlags = 0;
    const struct {
        const char* from;
        const char* to;
        TPieceCode captured;
    } cases[] = {{"e5", "d6", BLACK_PAWN}, {"e5", "e6", EMPTY}, {"e1", "e1", EMPTY}};
    for (const auto& c : cases)
        EXPECT_EQ(CapturedByWhiteMove(node, TMove{Sq(c.from), Sq(c.to), 0, 0}), c.captured) << c.from << c.to;

    // Taking the pawn high up beside the black king costs a quarter less.
    EXPECT_EQ(MoveRulesAfter(node, TMove{Sq("e5"), Sq("d6"), 0, 0}, 1, 8), 6);
}

// With the promotion analysis settled, White's lone officer taking a black
// man on a square Black does not guard scores 0 while the black king off the
// edge keeps three flights, unless white pawns crowd the king's box or a black
// bishop on the upper half stands against a white pawn's free run.
TEST(FirstPass, LoneOfficerTakesAnUnguardedMan)
{
    const struct {
        const char* fen; // the rook on d1 takes on d8
        uint16_t nodeFlags;
        int officers;
        int expected;
    } cases[] = {
        {"3n4/8/8/4k3/8/8/8/K2R4 w - - 0 1", 0x2, 1, 0},
        {"3n4/8/8/4k3/8/8/8/K2R4 w - - 0 1", 0, 1, 8},         // analysis not settled
        {"3n4/8/8/4k3/8/8/8/K2R4 w - - 0 1", 0x2, 2, 8},       // a second officer
        {"3n3r/8/8/4k3/8/8/8/K2R4 w - - 0 1", 0x2, 1, 8},      // the rook on h8 guards d8
        {"3n4/8/8/8/7k/8/8/K2R4 w - - 0 1", 0x2, 1, 8},        // king on the edge
        {"3n4/8/8/4k3/8/3P1P2/8/K2R4 w - - 0 1", 0x2, 1, 8},   // two pawns in the king's box
        {"3n4/8/8/4k3/8/P7/P7/K2R4 w - - 0 1", 0x2, 1, 0},     // two pawns, but outside it
        {"3n4/8/4pp2/4kp2/4pp2/8/8/K2R4 w - - 0 1", 0x2, 1, 8}, // its own pawns take the flights
        {"3n4/P6b/8/4k3/8/8/8/K2R4 w - - 0 1", 0x2, 1, 8},     // high bishop against a free a-pawn
        {"3n4/7b/8/4k3/8/8/8/K2R4 w - - 0 1", 0x2, 1, 0},      // high bishop, no pawn to run
        {"3n4/8/P7/4k3/8/8/8/K1bR4 w - - 0 1", 0x2, 1, 0},     // the bishop stands low
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TChessboard& node = position.Root();
        node.m_nodeFlags = c.nodeFlags;
        TFirstPassNode values;
        values.nWhiteOfficers = static_cast<uint8_t>(c.officers);
        TFirstPassMove facts;
        facts.moverCode = WHITE_ROOK;
        facts.capturedClass = 2;
        const TMove move{Sq("d1"), Sq("d8"), 0, 0};
        TMoveTrial trial = TrialOfMove(node, move);
        EXPECT_EQ(ApplyMoveRules(node, values, facts, trial, move, 8, 0), c.expected) << c.fen;
    }
}

// A quiet queen move that leaves the black king's line for a pin that holds
// the king no longer is worth a third, unless White can take the pinned man
// only now.
TEST(FirstPass, QueenReleaseRule)
{
    const struct {
        const char* fen;
        const char* from;
        const char* to;
        int expected;
    } cases[] = {
        {"4k3/3np3/1N6/8/8/8/4Q3/K7 w - - 0 1", "e2", "b5", 4}, // from the king's file to a pin of d7
        {"4k3/3np3/8/8/8/8/4Q3/K7 w - - 0 1", "e2", "b5", 12},   // only now can White take on d7
        {"4k3/3np3/1N6/8/Q7/8/8/K7 w - - 0 1", "a4", "b5", 12},  // it held nothing before
        {"4k3/3np3/1N6/8/8/8/4Q3/K7 w - - 0 1", "e2", "c4", 12}, // no pin after the move
        {"4k3/3np3/1N6/1p6/8/8/4Q3/K7 w - - 0 1", "e2", "b5", 12}, // a capture: the rule keeps out
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        TChessboard& node = position.Root();
        TFirstPassNode values;
        values.nWhiteOfficers = 1;
        values.nBlackKingFlight = 5;
        values.nBlackKingCrowding = 2;
        TFirstPassMove facts;
        facts.moverCode = WHITE_QUEEN;
        facts.nSurviving = 3;
        const TMove move{Sq(c.from), Sq(c.to), 0, 0};
        TMoveTrial trial = TrialOfMove(node, move);
        trial.m_Move = move;
        trial.m_nKingDefences = 3;
        int D = 0;
        EXPECT_EQ(ScoreTriedMove(node, values, facts, trial, D), c.expected) << c.fen << ' ' << c.to;
    }
}
