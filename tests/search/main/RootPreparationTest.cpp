#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/node/Move.h"
#include "board/node/NodeStack.h"
#include "registers/ProblemRegisters.h"
#include "search/main/RootMoveScoring.h"
#include "search/heuristics/preselection/RootPredicates.h"
#include "search/main/RootPreparation.h"
#include "board/node/SpecialHeuristics.h"
#include "search/main/SeaSnakeGeneration.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"
#include "board/makers/HeurParams.h"

namespace {

// Either way the root list goes on to preselection: straight, or for an
// answer-count order too flat to keep.
bool ChoosesRootPreselection(TChessboard& root, const TMove* moves, uint8_t count)
{
    return SendsRootStraightToPreselection(root, moves, count) || IsFlatRootOrder(root, moves, count);
}


uint8_t Sq(const char* name) { return static_cast<uint8_t>(name[0] - 'a' + 8 * (name[1] - '1')); }

TMove Mv(const char* from, const char* to) { return TMove{Sq(from), Sq(to), 0, 0}; }

// The legal moves of the list, without marks and scores, sorted.
std::vector<uint32_t> Words(TChessboard& root, const TMove* moves, int count)
{
    std::vector<uint32_t> words;
    for (int i = 0; i < count; ++i) {
        TMove m = moves[i];
        if (!CopyToChildSlot(root).MakeWhiteMove(m))
            continue;
        m = moves[i];
        m.m_score = 0;
        m.m_flags &= MOVE_PROMOTION_MASK;
        words.push_back(m.AsWord());
    }
    std::sort(words.begin(), words.end());
    return words;
}

} // namespace

TEST(RootPreparation, LineInterferenceSquares)
{
    const struct {
        const char* fen;
        const char* to;
        bool bInterference;
    } cases[] = {
        {"4r3/8/8/8/8/7K/8/b6k w - - 0 1", "e5", true},  // a rook file and a bishop diagonal cross on e5
        {"4r3/8/8/8/8/7K/8/4r2k w - - 0 1", "e5", false}, // both lines run along the e-file
        {"4r3/8/8/8/8/7K/8/7k w - - 0 1", "e5", false},   // one line only
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 7);
        EXPECT_EQ(IsBlackLineInterferenceSquare(position.Root(), Mv("h3", c.to)), c.bInterference) << c.fen;
    }
}

TEST(RootPreparation, LineMobilityChangesTheCountByAThirdButNeverBelowTwo)
{
    const struct {
        const char* fen;
        const char* from;
        const char* to;
        int n, out;
    } cases[] = {
        {"k7/8/8/8/8/8/8/3RK3 w - - 0 1", "d1", "d4", 5, 4}, // gains 4 squares
        {"k7/8/8/8/8/8/8/3RK3 w - - 0 1", "d1", "d4", 2, 2},
        {"k7/8/8/8/8/8/8/3RK3 w - - 0 1", "d1", "d4", 1, 1},
        {"k7/8/8/8/3R4/8/8/4K3 w - - 0 1", "d4", "d1", 5, 6}, // loses 4 squares
        {"k7/8/8/8/8/8/8/3RK3 w - - 0 1", "d1", "c1", 5, 5},  // no change
        {"k7/8/8/8/8/8/8/3QK3 w - - 0 1", "d1", "d4", 8, 5},  // a queen's diagonals count too: 17 to 27
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 7);
        int n = c.n;
        AdjustAnswerCountByLineMobility(position.Root(), Mv(c.from, c.to), n);
        EXPECT_EQ(n, c.out) << c.fen << " " << c.from << c.to << " " << c.n;
    }
}

TEST(RootPreparation, SmallHelpers)
{
    TMove moves[6];
    const uint8_t scores[] = {3, 3, 5, 5, 5, 2};
    for (int i = 0; i < 6; ++i)
        moves[i] = TMove{0, 1, 0, scores[i]};
    EXPECT_EQ(GetLongestEqualScoreRun(moves, 6), 3);
    EXPECT_EQ(GetLongestEqualScoreRun(moves, 1), 1);

    TSearchRoot promotion("k7/1P6/8/8/8/8/8/4K3 w - - 0 1", 7);
    EXPECT_EQ(FindPromotingPawnSquare(promotion.Root()), Sq("b7"));
    TSearchRoot blocked("kn6/1P6/8/8/8/8/8/4K3 w - - 0 1", 7);
    EXPECT_EQ(FindPromotingPawnSquare(blocked.Root()), 0); // b8 taken, a8 holds the king: no promotion
    TSearchRoot capture("kn1n4/2P5/8/8/8/8/8/4K3 w - - 0 1", 7);
    EXPECT_EQ(FindPromotingPawnSquare(capture.Root()), Sq("c7")); // c8 free
    TSearchRoot check("k7/8/8/8/8/8/8/R3K3 w - - 0 1", 7);
    EXPECT_TRUE(IsCheckingMove(check.Root(), Mv("a1", "a7")));
    EXPECT_FALSE(IsCheckingMove(check.Root(), Mv("a1", "b1")));
}

// The answer-count order drops refused moves, marks the counts up to 1, and
// puts moves that cut black lines and moves toward the pass entry's target
// in front, the later in front of the earlier.
TEST(RootPreparation, AnswerCountOrderPutsCuttingAndIndicatedMovesFirst)
{
    const TMove a = Mv("a1", "a2"), b = Mv("b1", "b2"), c = Mv("c1", "c2"), d = Mv("d1", "d2"), e = Mv("e1", "e2");
    TMove cut = c;
    cut.m_flags |= MOVE_MARK_ROOT;
    const TAnswerCountMap answers = {{-1, {e}}, {1, {a}}, {3, {b, cut}}, {7, {d}}};
    const TMove indicated[] = {d, b};
    TMove moves[8];
    const uint8_t n = OrderByAnswerCounts(moves, answers, indicated, 2);
    ASSERT_EQ(n, 4);
    const std::vector<TMove> order(moves, moves + n);
    EXPECT_EQ(order, (std::vector<TMove>{d, c, b, a}));
    EXPECT_EQ(moves[0].m_score, 7);
    EXPECT_TRUE(moves[3].m_flags & MOVE_MARK_SINGLED_OUT);
    EXPECT_FALSE(moves[0].m_flags & MOVE_MARK_SINGLED_OUT);

    // Without an indicated list only the cutting move leads.
    ASSERT_EQ(OrderByAnswerCounts(moves, answers), 4);
    EXPECT_EQ(std::vector<TMove>(moves, moves + 4), (std::vector<TMove>{c, a, b, d}));
}

// One trial per first move gives its answer key: a mate in one 0 and
// marked, a move the board refuses -1; a sacrifice whose only answer takes
// the piece weighs five times the piece's value more, unless White's
// officers crowd the board.
TEST(RootPreparation, RootMoveKeys)
{
    const struct {
        const char* fen;
        const char *from, *to;
        int key;
        bool bMarked;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1", "a8", 0, true},
        {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2", "d2", -1, false}, // pinned
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 7);
        TMove move = Mv(c.from, c.to);
        const TRootMoveScore score = ScoreRootMove(position.Root(), move, TRootScoringContext{});
        EXPECT_EQ(score.nKey, c.key) << c.fen << " " << c.from << c.to;
        EXPECT_EQ((move.m_flags & MOVE_MARK_SINGLED_OUT) != 0, c.bMarked) << c.fen << " " << c.from << c.to;
    }
    TSearchRoot sacrifice("6k1/5p1p/8/8/8/8/R5Q1/K7 w - - 0 1", 7);
    TRootScoringContext crowded;
    crowded.bIgnorePawnMoveFlag = true;
    TMove a = Mv("g2", "g7"), b = a;
    const int weighed = ScoreRootMove(sacrifice.Root(), a, TRootScoringContext{}).nKey;
    const int plain = ScoreRootMove(sacrifice.Root(), b, crowded).nKey;
    EXPECT_EQ(plain, 4); // one king reply, counted four times with a heavy piece
    EXPECT_EQ(weighed - plain, 5 * 9);
}

// Where the trial finds that the risk buys play against the black king, the
// answer key counts a fifth (the risked man's bonus added first), while the
// quiet key keeps the full count.
TEST(RootPreparation, CounterChanceKeysCountAFifth)
{
    const struct {
        const char* fen;
        const char *from, *to;
        int bonus; // five times the risked man where the trial saw a risk
        int quietKey;
    } cases[] = {
        {"8/1p3b2/R5pP/B1pPrn2/3b1k1P/3BNppK/2R5/6Q1 w - - 0 1", "d3", "f5", 0, 26},
        {"5R2/1N3p2/3pk3/6PR/3Q4/B3K3/8/8 w - - 0 1", "f8", "f7", 25, 4},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 7);
        TMove move = Mv(c.from, c.to);
        const TRootMoveScore score = ScoreRootMove(position.Root(), move, TRootScoringContext{});
        EXPECT_EQ(score.nQuietKey, c.quietKey) << c.fen;
        EXPECT_EQ(score.nKey, (c.quietKey + c.bonus) / 5) << c.fen;
    }
}

TEST(RootPreparation, NoMateMaterialGivesNoMoves)
{
    const struct {
        const char* fen;
        bool bEmpty;
    } cases[] = {
        {"7k/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {"7k/8/8/8/8/8/8/2B1KB2 w - - 0 1", false}, // bishops on both colours
        {"7k/8/8/8/8/8/3B4/2B1K3 w - - 0 1", true},  // c1 and d2: one colour
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 7);
        TChessboard& root = position.Root();
        TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
        const uint8_t count = GenerateWhiteMovesBySquare(root, moves);
        uint8_t nProved = 9;
        EXPECT_EQ(PrepareRootMoves(root, count, moves, proved, nProved) == 0, c.bEmpty) << c.fen;
        EXPECT_EQ(nProved, 0);
    }
}

// A user who cancels the heuristics prompt stops the solve: nothing is left
// to search, and the stop stays requested.
TEST(RootPreparation, ACancelledPromptLeavesNoMoves)
{
    // It is handed the first moves in the order they were tried.
    struct TCancellingProblem : TSearchProblem {
        std::vector<TMove> handed;
        bool PromptForHeuristics(TChessboard&, uint8_t nMoves, const TMove* moves) override
        {
            handed.assign(moves, moves + nMoves);
            return false;
        }
    };
    for (const bool bCancel : {true, false}) {
        TCancellingProblem cancelling;
        TSearchProblem accepting;
        TSearchProblem& problem = bCancel ? static_cast<TSearchProblem&>(cancelling) : accepting;
        TSearchRoot position("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 7);
        TChessboard& root = position.Root();
        root.m_pProblem = &problem;
        TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
        const uint8_t count = GenerateWhiteMovesBySquare(root, moves);
        const std::vector<TMove> generated(moves, moves + count);
        const uint8_t nesting = SolveStateOf(root).m_nPreselectionNesting;
        uint8_t nProved = 9;
        const uint8_t kept = PrepareRootMoves(root, count, moves, proved, nProved);
        EXPECT_EQ(kept == 0, bCancel);
        if (bCancel) {
            // The first moves tried go to the prompt, each a legal one.
            EXPECT_FALSE(cancelling.handed.empty());
            for (const TMove& m : cancelling.handed)
                EXPECT_NE(std::find(generated.begin(), generated.end(), m), generated.end());
        }
        EXPECT_EQ(problem.m_bStopRequested.load() != 0, bCancel);
        EXPECT_EQ(problem.m_nCommand.load() >= CMD_STOP, bCancel);
        EXPECT_EQ(nProved, 0);
        EXPECT_EQ(SolveStateOf(root).m_nPreselectionNesting, nesting);
    }
}

// The preparation orders and marks, and never loses a legal first move; a
// mate in one goes first, marked, and is not reported as proved.
TEST(RootPreparation, KeepsEveryMoveAndPutsTheMateFirst)
{
    const struct {
        const char* fen;
        int plies;
        const char* mate; // a mate in one among the moves, or null
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 7, "a1a8"},
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 13, "a1a8"},
        {"1B2n3/8/2R5/5p2/3kp1n1/4p3/B3K3/8 w - - 0 1", 7, nullptr},
        {"1B5b/1p1N4/1Pp5/2P3p1/K1pk3p/2N5/2nP1p2/1b3B2 w - - 0 1", 7, nullptr},
        {"1K2N2B/p1pR1P1p/1pP1k3/3p2nB/1r3qP1/1N1r4/4p3/4b3 w - - 0 1", 13, nullptr},
    };
    for (const auto& c : cases) {
        TSearchProblem problem;
        TSearchRoot position(c.fen, c.plies);
        TChessboard& root = position.Root();
        root.m_pProblem = &problem;
        TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
        const uint8_t count = GenerateWhiteMovesBySquare(root, moves);
        const std::vector<uint32_t> before = Words(root, moves, count);
        const uint8_t nesting = SolveStateOf(root).m_nPreselectionNesting;
        uint8_t nProved = 9;
        const uint8_t kept = PrepareRootMoves(root, count, moves, proved, nProved);
        EXPECT_EQ(Words(root, moves, kept), before) << c.fen;
        EXPECT_EQ(kept, before.size()) << c.fen; // refused moves are left out
        EXPECT_EQ(nProved, 0);
        EXPECT_EQ(SolveStateOf(root).m_nPreselectionNesting, nesting);
        for (int i = 1; i < kept; ++i) {
            if (!(moves[i].m_flags & MOVE_MARK_ROOT) && !(moves[i - 1].m_flags & MOVE_MARK_ROOT)) {
                EXPECT_LE(moves[i - 1].m_score, moves[i].m_score) << c.fen << " at " << i;
            }
        }
        if (c.mate) {
            const TMove mate = Mv(std::string(c.mate, 2).c_str(), c.mate + 2);
            ASSERT_GT(kept, 0);
            EXPECT_EQ(moves[0], mate) << c.fen;
            EXPECT_EQ(moves[0].m_score, 0);
            EXPECT_TRUE(moves[0].m_flags & MOVE_MARK_SINGLED_OUT);
        }
    }
}

// The position tests by which long problems send the root list to
// preselection rather than keep the answer-count order.
TEST(RootPreparation, PositionsForPreselection)
{
    const struct {
        const char* fen;
        bool bLocked, bBishops, bEnding;
    } cases[] = {
        // The king shuttles a8-b8: c8 is guarded, its other neighbours blocked.
        {"k7/pppK4/8/8/8/8/8/8 w - - 0 1", true, false, false},
        // b8 beside both kings is only guarded, by the pawn on a7: no white
        // man can go there, so the king is not shut in.
        {"k7/PpK5/p7/8/8/8/8/8 w - - 0 1", false, false, false},
        {"k7/ppp5/8/8/8/8/8/7K w - - 0 1", false, false, false}, // c8 is free too
        {"k7/pppK4/8/8/8/8/4P3/8 w - - 0 1", false, false, false}, // a white pawn can move
        {"k7/p7/p7/8/8/8/8/2B1K3 w - - 0 1", false, true, false},
        {"k7/p7/p7/1p6/8/8/8/2B1K3 w - - 0 1", false, false, false},
        {"k7/p7/p7/8/8/8/8/2B1KB2 w - - 0 1", false, false, false}, // bishops on both colours
        {"k7/8/8/8/8/8/8/4K2R w - - 0 1", false, false, true},      // rook far from the edge king
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", false, false, false},     // kings close
        {"8/8/8/3k4/8/8/8/R3K3 w - - 0 1", false, false, true},     // eight flight squares in the centre
        // Queen and bishop: a shut-in bishop leaves the king's room to
        // decide; a bishop with a step near the king keeps the order.
        {"Q7/8/4p3/4k3/8/8/1P6/B6K w - - 0 1", false, false, true},
        {"Q7/8/4p3/4k3/8/8/2B5/7K w - - 0 1", false, false, false},
        // A lone queen: a pawn three files from the king is not near it, one
        // two files away is.
        {"8/8/8/4k3/7P/8/8/KQ6 w - - 0 1", false, false, true},
        {"8/8/8/4k3/6P1/8/8/KQ6 w - - 0 1", false, false, false},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 13);
        TChessboard& root = position.Root();
        EXPECT_EQ(IsLockedPositionWithShuttlingKing(root), c.bLocked) << c.fen;
        EXPECT_EQ(IsBishopsAgainstRookPawnsOnly(root), c.bBishops) << c.fen;
        EXPECT_EQ(IsEndgameForPreselection(root), c.bEnding) << c.fen;
    }
    // White's pawn ending keeps the answer-count order only while a pawn
    // can promote or break through.
    const struct {
        const char* fen;
        bool bPreselection;
    } pawns[] = {
        {"7k/6pp/8/8/8/8/PP6/2K5 w - - 0 1", true},
        {"7k/2P3pp/8/8/8/8/PP6/2K5 w - - 0 1", false},
    };
    for (const auto& c : pawns) {
        TSearchRoot position(c.fen, 13);
        TMove none[1] = {};
        EXPECT_EQ(ChoosesRootPreselection(position.Root(), none, 0), c.bPreselection) << c.fen;
    }
    // With Black to move the order stands only when every Black move leaves
    // White's pawn breaking through: not when the king takes it, nor with
    // no white pawn at all.
    const struct {
        const char* fen;
        bool bKeeps;
    } blackToMove[] = {
        {"7k/2P5/8/8/8/8/8/2K5 b - - 0 1", true},
        {"1k6/2P5/8/8/8/8/8/2K5 b - - 0 1", false},
        {"7k/8/8/8/8/8/8/2K5 b - - 0 1", false},
    };
    for (const auto& c : blackToMove) {
        TSearchRoot position(c.fen, 14);
        ASSERT_FALSE(position.Root().IsWhiteToMove());
        EXPECT_EQ(KeepsPawnEndingOnOrderingPath(position.Root()), c.bKeeps) << c.fen;
    }
}

// The flag word of the heuristic analysis sends a long problem's list to
// preselection, except for many men (without the surrounded-king rule) and,
// under a strict or almost strict edge rule, for a king off the corner.
TEST(RootPreparation, FlagWordSendsTheRootToPreselection)
{
    const char* offCorner = "6k1/2P2ppp/8/8/8/8/PP6/2K5 w - - 0 1";
    const char* corner = "7k/2P3pp/8/8/8/8/PP6/2K5 w - - 0 1";
    const struct {
        const char* fen;
        uint16_t flags;
        uint32_t mask;
        uint8_t bStrict, bAlmostStrict;
        bool bPreselection;
    } cases[] = {
        {offCorner, 0, 0, 0, 0, false},
        {offCorner, NF_WHITE_MATERIAL_TESTED, 0, 0, 0, false}, // the material bit alone says nothing
        {offCorner, NF_PRESELECTED, 0, 0, 0, true},
        {offCorner, NF_PRESELECTED, SH_KEEPKINGONTHEEDGE, 1, 0, false},
        {corner, NF_PRESELECTED, SH_KEEPKINGONTHEEDGE, 1, 0, true},
        {offCorner, NF_PRESELECTED, 0, 1, 0, true},                    // strictness counts only with its rule
        {offCorner, NF_PRESELECTED, SH_KEEPKINGONTHEEDGE, 0, 0, true}, // the rule, not strict
        {offCorner, NF_PRESELECTED, 0, 0, 1, false},                   // almost strict counts alone
        {corner, NF_PRESELECTED, 0, 0, 1, true},
        {offCorner, NF_MANY_PIECES | NF_PRESELECTED, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 13);
        TChessboard& root = position.Root();
        TMove none[1] = {};
        ASSERT_FALSE(ChoosesRootPreselection(root, none, 0)) << c.fen;
        root.m_nodeFlags = c.flags;
        root.m_specialHeuristics = c.mask;
        SolveStateOf(root).m_bKeepKingOnTheEdgeStrict = c.bStrict;
        SolveStateOf(root).m_bKeepKingAlmostStrict = c.bAlmostStrict;
        EXPECT_EQ(ChoosesRootPreselection(root, none, 0), c.bPreselection) << c.fen << " flags " << c.flags;
    }
}

// The preparation chooses the heuristics the solve runs under: a long
// problem's root leaves it with the selection's mask (at least the
// three-moves-to-mate test), which the final pass drops again.
TEST(RootPreparation, ChoosesTheSolvesHeuristics)
{
    TSearchRoot position("3r3r/1p3Rp1/1Npk4/B1p2P2/R1Ppp1N1/Kp6/b3p3/8 w - - 0 1", 11);
    TChessboard& root = position.Root();
    TSearchProblem problem;
    root.m_pProblem = &problem;
    root.m_specialHeuristics = 0;
    TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
    const uint8_t count = GenerateWhiteMovesBySquare(root, moves);
    uint8_t nProved = 0;
    PrepareRootMoves(root, count, moves, proved, nProved);
    EXPECT_NE(root.m_specialHeuristics & SH_3MOVESTOMATE, 0u);
    EXPECT_EQ(problem.m_nWhiteMaterial, 21); // R R B N N P P
    EXPECT_EQ(problem.m_nBlackMaterial, 21); // R R B and eight pawns
}

// A sea-snake structure at the root: the list starts with the moves the
// sea-snake generator picks, in its order, and keeps every other first move
// after them.
TEST(RootPreparation, TheSeaSnakeGeneratorLeadsTheRootList)
{
    TSearchProblem problem;
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    TSearchRoot position("2K5/rp6/pp6/kp6/p7/P7/1P6/8 w - - 0 1", 19);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
    const uint8_t count = GenerateWhiteMovesBySquare(root, moves);
    const std::vector<uint32_t> before = Words(root, moves, count);
    uint8_t nProved = 0;
    const uint8_t kept = PrepareRootMoves(root, count, moves, proved, nProved);
    ASSERT_TRUE(root.m_specialHeuristics & SH_SEASNAKE);
    EXPECT_EQ(Words(root, moves, kept), before);

    TMove generated[MOVE_LIST_SIZE];
    bool bMate = false;
    const uint8_t n = GenerateWhiteMovesWithHeuristics(root, generated, bMate);
    ASSERT_GT(n, 0);
    ASSERT_LT(n, kept);
    for (uint8_t i = 0; i < n; ++i)
        EXPECT_TRUE(moves[i].m_from == generated[i].m_from && moves[i].m_to == generated[i].m_to &&
                    moves[i].PromotionKind() == generated[i].PromotionKind())
            << "at " << int(i);
}

// What an earlier solve left on the root (a mask, its parameters, Black's
// pass for one-colour play, guarded figures) does not reach the trials: the
// prepared list is the one a clean root gets.
TEST(RootPreparation, AnEarlierSolvesHeuristicsDoNotReachTheTrials)
{
    for (const char* fen : {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "1B2n3/8/2R5/5p2/3kp1n1/4p3/B3K3/8 w - - 0 1",
                            "1K2N2B/p1pR1P1p/1pP1k3/3p2nB/1r3qP1/1N1r4/4p3/4b3 w - - 0 1"}) {
        std::vector<std::vector<uint32_t>> lists;
        for (bool bStale : {false, true}) {
            TSearchProblem problem;
            TSearchRoot position(fen, 13);
            TChessboard& root = position.Root();
            root.m_pProblem = &problem;
            if (bStale) {
                root.m_specialHeuristics = SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGONTHEEDGE | SH_ZUGZWANG;
                root.m_heurParams = ComputeHeurParams(root);
                root.m_moveFlags |= 1;
                SolveStateOf(root).m_guardedFigures.m_nCount = 1;
                SolveStateOf(root).m_guardedFigures.m_currentSquares[0] = root.BlackKingSquare();
            }
            TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
            const uint8_t count = GenerateWhiteMovesBySquare(root, moves);
            uint8_t nProved = 0;
            const uint8_t kept = PrepareRootMoves(root, count, moves, proved, nProved);
            std::vector<uint32_t> words;
            for (uint8_t i = 0; i < kept; ++i)
                words.push_back(moves[i].AsWord());
            lists.push_back(words);
        }
        EXPECT_EQ(lists[0], lists[1]) << fen;
    }
}

// The root preparation's own sea-snake choice: a structure the user asked
// for switches the sea snake on (and the forced-mate and key-figure
// switches off); a structure the finder met without completing it marks the
// flag word instead; neither happens under a run that forbids it.
TEST(RootPreparation, SeaSnakeChoiceAtTheRoot)
{
    const char* snake = "2K5/rp6/pp6/kp6/p7/P7/1P6/8 w - - 0 1";
    const struct {
        const char* fen;
        int plies;
        uint8_t bRequested, bSeen, runState;
        uint32_t mask;
        bool bChosen;
        bool bFlagged;
    } cases[] = {
        {snake, 19, 1, 0, 0, SH_FINDFORCEDMATE, true, false},
        {snake, 13, 1, 0, 0, 0, false, false}, // too short
        {snake, 19, 1, 0, 2, 0, false, false}, // the run forbids it
        {snake, 19, 0, 0, 0, 0, false, false}, // not asked for
        {snake, 19, 0, 1, 0, 0, false, true},
        {snake, 19, 0, 1, 0, SH_SEASNAKE, false, false},
        {snake, 19, 0, 1, 2, 0, false, false},
    };
    for (const auto& c : cases) {
        TSearchProblem problem;
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        TSearchRoot position(c.fen, c.plies);
        TChessboard& root = position.Root();
        root.m_pProblem = &problem;
        root.m_specialHeuristics = c.mask;
        root.m_heurParams = ComputeHeurParams(root);
        root.m_nodeFlags = 0;
        TSolveState& st = SolveStateOf(root);
        st.m_bSeaSnakeRequested = c.bRequested;
        st.m_bSeaSnakeSeen = c.bSeen;
        st.m_byRunState = c.runState;
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t count = GenerateWhiteMovesBySquare(root, moves);
        const std::string what = std::string(c.fen) + " plies " + std::to_string(c.plies) + " seen " + std::to_string(c.bSeen);
        EXPECT_EQ(ChooseRootSeaSnake(root, count, moves), c.bChosen) << what;
        EXPECT_EQ((root.m_nodeFlags & NF_NO_SEASNAKE) != 0, c.bFlagged) << what;
        EXPECT_EQ(problem.m_bRepetitionTest.load() != 0, c.bFlagged) << what;
        if (c.bChosen) {
            EXPECT_TRUE(root.m_specialHeuristics & SH_SEASNAKE) << what;
            EXPECT_FALSE(root.m_specialHeuristics & SH_FINDFORCEDMATE) << what;
            EXPECT_EQ(root.m_heurParams, ComputeHeurParams(root)) << what;
        } else {
            EXPECT_EQ(root.m_specialHeuristics, c.mask) << what;
        }
    }
}

