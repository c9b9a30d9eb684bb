// The reply orderings: they only reorder (the kept head is exactly the legal
// replies, the node and the nesting count are as before), the result codes
// of the frame, and hand-computed score bytes for one fixture per rule group.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "search/SearchLine.h"
#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/heuristics/replyordering/ReplyScoring.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

using TOrdering = int (*)(TChessboard&, uint8_t, TMove*);
constexpr TOrdering kOrderings[] = {&OrderMovesQuick, &OrderMovesByHeuristics};

// Black's pseudo-legal moves, man by man, so that the ordering meets
// replies the move maker refuses.
int PseudoLegalReplies(const TChessboard& node, TMove* out)
{
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackPiece(node.m_squares[sq]))
            n += node.GenerateBlackMovesFromSquare(sq, out + n);
    return n;
}

// The quick ordering's score of a single reply in the first pass on a node
// with a problem, with setUp(node, problem) applied, less the score without.
template <class TSetUp>
int QuickScoreChange(const char* fen, int plies, TMove reply, TSetUp setUp)
{
    int score[2] = {};
    for (int with = 0; with < 2; ++with) {
        TSearchRoot position(fen, plies);
        TSearchProblem problem;
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        node.m_passState = 1;
        if (with)
            setUp(node, problem);
        TMove moves[1] = {reply};
        EXPECT_EQ(OrderMovesQuick(node, 1, moves), 1);
        score[with] = static_cast<int8_t>(moves[0].m_score);
    }
    return score[1] - score[0];
}

// The same with the node flags and the switch mask given.
int QuickScoreDifference(const char* fen, int plies, TMove reply, uint16_t nodeFlags, uint32_t mask)
{
    return QuickScoreChange(fen, plies, reply, [&](TChessboard& node, TSearchProblem&) {
        node.m_nodeFlags = nodeFlags;
        node.m_specialHeuristics = mask;
    });
}

std::vector<uint32_t> SortedWords(const TMove* moves, int n)
{
    std::vector<uint32_t> words;
    for (int i = 0; i < n; ++i)
        words.push_back(moves[i].AsWord() & 0x00FFFFFF);
    std::sort(words.begin(), words.end());
    return words;
}

// Orders the pseudo-legal replies of a Black-to-move node and checks that
// the head is a permutation of the legal ones, sorted, and that nothing
// else changed.  False when the move maker cut the list (nothing to compare).
bool CheckOrdering(TOrdering order, TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE], legal[MOVE_LIST_SIZE];
    const int n = PseudoLegalReplies(node, moves);
    // A score the ordering leaves on replies it never reached.
    for (int i = 0; i < n; ++i)
        moves[i].m_score = 85;
    std::copy(moves, moves + n, legal);
    const int nLegal = FilterLegalBlackMoves(node, legal, static_cast<uint8_t>(n));
    const TChessboard before = node;
    const uint8_t nesting = node.m_pContext->Fields().m_nOrderingNesting;
    const int kept = order(node, static_cast<uint8_t>(n), moves);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    EXPECT_EQ(node.m_pContext->Fields().m_nOrderingNesting, nesting);
    if (kept < 0) {
        // White's move fails here: by the position test (only in the passes
        // with heuristics, never in the short solvers' instance) or by a
        // repetition.
        EXPECT_GE(kept, -3);
        if (kept != -3) {
            EXPECT_TRUE(order != &OrderMovesQuick && node.m_passState < PASS_FINAL);
        }
        return false;
    }
    if (kept == 1 && std::any_of(moves + 1, moves + n, [](const TMove& m) { return m.m_score == 85; })) {
        // The move maker cut the list: the cutting reply, a legal one, stands alone in front.
        EXPECT_TRUE(std::count(legal, legal + nLegal, moves[0]) == 1);
        return false;
    }
    EXPECT_EQ(SortedWords(moves, kept), SortedWords(legal, nLegal));
    for (int i = 0; i < n; ++i) {
        const int8_t score = static_cast<int8_t>(moves[i].m_score);
        EXPECT_EQ(score == SCORE_NOT_A_CANDIDATE, i >= kept);
        if (i > 0 && i < kept) {
            EXPECT_LE(static_cast<int8_t>(moves[i - 1].m_score), score);
        }
    }
    return true;
}

int8_t ScoreOf(const TMove* moves, int n, TMove reply)
{
    for (int i = 0; i < n; ++i)
        if (moves[i] == reply)
            return static_cast<int8_t>(moves[i].m_score);
    ADD_FAILURE() << "reply not kept";
    return 0;
}

} // namespace

TEST(ReplyOrdering, KeepsExactlyTheLegalRepliesAndLeavesTheNode)
{
    int compared = 0;
    auto visit = [&](TChessboard& root) {
        TMove white[MOVE_LIST_SIZE];
        const int nWhite = GenerateWhiteMovesBySquare(root, white);
        for (int i = 0; i < nWhite; ++i) {
            TChessboard& child = CopyToChildSlot(root);
            if (!child.MakeWhiteMove(white[i]))
                continue;
            for (TOrdering order : kOrderings)
                compared += CheckOrdering(order, child) ? 1 : 0;
        }
    };
    for (const auto& e : short_test::LoadCorpus()) {
        // A reply at the last ply is never ordered: keep a ply below.
        TSearchRoot position(e.m_fen, std::max(2 * e.m_nMoves - 1, 3));
        visit(position.Root());
    }
    std::mt19937 random(29);
    for (int i = 0; i < 300; ++i) {
        TSearchRoot position(short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, i % 4 == 0), 9);
        position.Root().m_passState = static_cast<uint8_t>(i % 3);
        position.Root().m_specialHeuristics = i % 5 == 0 ? 0 : SH_KEEPKINGONTHEEDGE | SH_SWEEPINGWHITEROOK;
        visit(position.Root());
    }
    EXPECT_GT(compared, 5000);
}

TEST(ReplyOrdering, ResultCodesOfTheFrame)
{
    for (TOrdering order : kOrderings) {
        TSearchRoot position("4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", 6);
        TChessboard& node = position.Root();
        TMove moves[4] = {PackMove(60, 52), PackMove(60, 44)};
        EXPECT_EQ(order(node, 0, moves), 0);
        // Both replies refused (into the rook's file, and not a king step):
        // nothing kept, every byte marked.
        moves[0] = PackMove(60, 52);
        moves[1] = PackMove(60, 44);
        EXPECT_EQ(order(node, 2, moves), 0);
        EXPECT_EQ(static_cast<int8_t>(moves[0].m_score), SCORE_NOT_A_CANDIDATE);
        EXPECT_EQ(static_cast<int8_t>(moves[1].m_score), SCORE_NOT_A_CANDIDATE);
    }
    EXPECT_EQ(reply_ordering::ComposeScore(32, 0), 126);
    EXPECT_EQ(reply_ordering::ComposeScore(31, 3), 127 - 1);
    EXPECT_EQ(reply_ordering::ComposeScore(-32, -1), -128);
    EXPECT_EQ(reply_ordering::ComposeScore(-2, 3), -5);
}

TEST(ReplyOrdering, EveryOrderingRecordsTheKeyLinePiece)
{
    // The bishop b2 is the key figure, masked by the rook on g7 on the long
    // diagonal of the king on h8.  Each ordering records it under
    // SH_KEYWHITEFIGURE, records none without the switch, and leaves the
    // slot alone while the context has no key square.
    for (TOrdering order : {&OrderMovesQuick, &OrderMovesQuickWithPositionTest, &OrderMovesByHeuristics}) {
        for (int mode = 0; mode < 3; ++mode) {
            TSearchRoot position("7k/6r1/8/8/8/8/1B6/K7 b - - 0 1", 9);
            TChessboard& node = position.Root();
            TBoardSolveFields& st = SolveStateOf(node);
            st.m_keyFigure.m_sqKey = mode == 2 ? 255 : 9;
            st.m_keyFigure.m_bRook = 0;
            st.m_sqKeyLinePiece = 77;
            node.m_specialHeuristics = mode == 1 ? 0u : uint32_t{SH_KEYWHITEFIGURE};
            TMove moves[MOVE_LIST_SIZE];
            const int n = PseudoLegalReplies(node, moves);
            order(node, static_cast<uint8_t>(n), moves);
            constexpr int kExpected[3] = {9, 255, 77};
            EXPECT_EQ(st.m_sqKeyLinePiece, kExpected[mode]) << mode;
        }
    }
}

TEST(ReplyOrdering, HandComputedScores)
{
    struct TCase {
        const char* what;
        const char* fen;
        uint16_t nodeFlags;
        uint32_t mask;
        TMove reply;
        int8_t score;
        uint8_t pass = 1;
    };
    const TCase cases[] = {
        // Keep-on-edge: e8-e7 loses 4 + 0 + 3, the edge value falls from 4 to 0.
        {"king leaves the edge", "4k3/8/8/8/8/8/8/R1K5 b - - 0 1", 0, SH_KEEPKINGONTHEEDGE, PackMove(60, 52), -11},
        // Knight a1-c2 towards the centre (-1) and towards its king e4 ((4 - 2) / 2 = 1).
        {"knight to the centre", "7K/8/8/8/4k3/8/8/n7 b - - 0 1", NF_PRESELECTED, 0, PackMove(0, 10), -2},
        // a1-b3: -1 for the centre, (4 - 3) / 2 truncates to 0.
        {"knight truncation", "7K/8/8/8/4k3/8/8/n7 b - - 0 1", NF_PRESELECTED, 0, PackMove(0, 17), -1},
        // Queen a8-b8: free squares 2 -> 8, (8 - 2) / 4 = 1 on the major
        // score; she leaves the long diagonal to White's king (6 squares
        // between, none from b8): minor +6.
        {"queen opens lines", "q2k4/pp6/8/8/8/8/8/7K b - - 0 1", 0, 0, PackMove(56, 57), -4 + 6},
        // A pawn check in the first pass: minor -6; the step to the second
        // rank with a free file below: -2, nothing more while White's king
        // holds e2 and Black does not defend it.
        {"pawn check", "4k3/8/8/8/8/4p3/8/5K2 b - - 0 1", 0, 0, PackMove(20, 12), -8},
        // Rook takes White's only heavy piece: major -3, minor -2; its free
        // squares fall from 10 to 7, less than four; on e1 it attacks the
        // bishop on e2, which no white man holds: minor -1.
        {"capture of the only rook", "3k4/8/8/8/8/5N1P/4B1K1/r3R3 b - - 0 1", 0, 0, PackMove(0, 4), -4 * 3 - 3},
        // In the pass without heuristics the loss of White's last heavy piece weighs 2 more.
        {"the same, final pass", "3k4/8/8/8/8/5N1P/4B1K1/r3R3 b - - 0 1", 0, 0, PackMove(0, 4), -4 * 5 - 3, 2},
        // With the bishop held by White's king the rook's attack on it counts for nothing.
        {"held bishop", "3k4/8/8/8/8/5N1P/4BK2/r3R3 b - - 0 1", 0, 0, PackMove(0, 4), -4 * 3 - 2},
        // Queen promotion: minor -2, major -4 and -2 more with at most one white officer.
        {"queen promotion", "4k3/8/8/8/8/8/p6K/8 b - - 0 1", 0, 0, PackMove(8, 0, KIND_QUEEN), -4 * 6 - 2},
        // Without white officers, taking a pawn on the rank of White's
        // leading pawn: major -1 -1, minor +3 and -2 away from the centre.
        {"pawn taken on the leading pawn's rank", "k7/3n4/8/4P3/2P5/8/8/7K b - - 0 1", 0, 0, PackMove(51, 36),
         -4 * 2 + 1},
        // Taking a pawn that would promote freely while White keeps a rook
        // and has no queen: major -1, minor -6; and the promotion is stopped
        // with a single white officer and no white queen: major -8.
        {"promoting pawn taken", "7b/6P1/k7/8/8/8/8/1KR5 b - - 0 1", 0, 0, PackMove(63, 54), -4 - 6 - 4 * 8},
        // A knight that attacks White's lone queen, which Black did not
        // reach before: minor -2, and -1 towards the centre.
        {"lone queen attacked", "6k1/5n2/8/8/3Q4/8/8/K7 b - - 0 1", 0, 0, PackMove(53, 44), -3},
        // The rook pins the bishop three squares from its king, which no
        // other white man holds: major -5; its lines shrink by 4 (+1) onto
        // the king's file (-1), and it attacks the unheld bishop (-1).
        {"pin of a bishop", "1k6/8/7r/8/4B3/8/8/4K3 b - - 0 1", 0, 0, PackMove(47, 44), -21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 6);
        TChessboard& node = position.Root();
        node.m_nodeFlags = c.nodeFlags;
        node.m_specialHeuristics = c.mask;
        node.m_passState = c.pass;
        TMove moves[1] = {c.reply};
        ASSERT_EQ(OrderMovesQuick(node, 1, moves), 1);
        EXPECT_EQ(static_cast<int8_t>(moves[0].m_score), c.score);
    }
}

// Far from the leaves a discovered check is weighed by the mover's rank
// like a direct one; near them it costs 6.
TEST(ReplyOrdering, ADiscoveredCheckFarFromTheLeaves)
{
    const char* fen = "4r2k/8/8/8/4n3/8/8/4K3 b - - 0 1";
    const reply_ordering::TCheckTerms terms{false, 0, false, false};
    for (int plies : {22, 18}) {
        SCOPED_TRACE(plies);
        TSearchRoot position(fen, plies);
        TChessboard& child = CopyToChildSlot(position.Root());
        TMove reply = PackMove(28, 38);
        ASSERT_EQ(child.MakeBlackMove(reply, false), 1);
        ASSERT_EQ(child.m_whiteKingChecker, 60);
        reply_ordering::TReplyScore s;
        EXPECT_TRUE(reply_ordering::ScoreCheckingReply(position.Root(), child, reply, terms, s));
        EXPECT_EQ(s.major, 0);
        EXPECT_EQ(s.minor, plies > 19 ? 2 - 5 : -6);
    }
}

TEST(ReplyOrdering, WhitesLeadingPawnWithTheBlackKingNotHemmedIn)
{
    // The node flag alone adds the leading-pawn term (White keeps an officer,
    // so nothing is scanned without it): the score with the flag less the
    // score without.
    struct TCase {
        const char* what;
        const char* fen;
        TMove reply;
        int term;
    };
    const TCase cases[] = {
        {"the last pawn taken", "k2n4/8/4P3/8/8/8/8/N6K b - - 0 1", PackMove(59, 44), -4 * 10},
        {"a seventh-rank pawn taken", "k1n5/4P3/8/8/8/8/P7/N6K b - - 0 1", PackMove(58, 52), -4 * 5},
        // Taken from the square in front while White holds it: no term.
        {"taken from in front, held", "k3r3/4P3/8/3N4/8/8/P7/7K b - - 0 1", PackMove(60, 52), 0},
        // Nd7 now holds b6 (8) and stands a square nearer to it (1), where
        // no white man can take it.
        {"its way ahead barred", "4n2k/8/8/1P6/8/8/7B/7K b - - 0 1", PackMove(60, 51), -9},
        {"barred by a man White takes", "4n2k/8/8/1P6/8/7B/8/7K b - - 0 1", PackMove(60, 51), 0},
        // Nd7-f8 gives b6 up (8) and goes two squares away from it.
        {"its way ahead freed", "7k/3n4/8/1P6/8/8/7B/7K b - - 0 1", PackMove(51, 61), 10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QuickScoreDifference(c.fen, 6, c.reply, NF_BLACK_KING_NOT_HEMMED, 0), c.term);
    }
}

TEST(ReplyOrdering, ThePieceKeptOnItsKingsDiagonal)
{
    // Black's bishop on c6, on the a8 king's long diagonal, is the piece
    // SH_DONTLEAVEMAINDIAGONAL watches: the score with the switch and its
    // watched square less the score without.
    struct TCase {
        const char* what;
        TMove reply;
        int term;
    };
    const TCase cases[] = {
        {"stays on the diagonal", PackMove(42, 35), 0},
        {"leaves it", PackMove(42, 33), -4 * 20},
        // No rook or queen on the board: the knight counts 3.
        {"takes the knight on it", PackMove(42, 28), -4 * 3},
        {"takes the pawn off it", PackMove(42, 24), -4 * (1 + 20)},
        {"another man", PackMove(55, 47), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QuickScoreChange("k7/7p/2b5/8/P3N3/8/8/6K1 b - - 0 1", 6, c.reply,
                                   [](TChessboard& node, TSearchProblem&) {
                                       node.m_specialHeuristics = SH_DONTLEAVEMAINDIAGONAL;
                                       SolveStateOf(node).m_sqMainDiagonal = 42;
                                   }),
                  c.term);
    }
}

TEST(ReplyOrdering, TermsOfTheKingPawnAndBishopRepliesUnderTheNodesWords)
{
    // The score with the node's word or the problem's field set less the
    // score without it.
    using TSetUp = void (*)(TChessboard&, TSearchProblem&);
    struct TCase {
        const char* what;
        const char* fen;
        TMove reply;
        TSetUp setUp;
        int term;
    };
    const TCase cases[] = {
        // The black king's distance score to White's last pawn (e4): 8 from
        // a8, 6 from b8.
        {"king nearer the last white pawn", "k7/8/8/8/4P3/8/8/7K b - - 0 1", PackMove(56, 57),
         [](TChessboard& n, TSearchProblem&) { n.m_kingFlags |= KF_WRONG_BISHOP; }, -4 * 2},
        // In safe mode a double step earns nothing.
        {"double step in safe mode", "k7/p7/8/8/8/8/8/7K b - - 0 1", PackMove(48, 32),
         [](TChessboard&, TSearchProblem& p) { p.m_bSafeMode = 1; }, -2},
        {"the key diagonal without its switch", "k7/8/8/8/8/8/6b1/K7 b - - 0 1", PackMove(14, 27),
         [](TChessboard&, TSearchProblem& p) { p.m_wKeyDiagonal = 0 | (63 << 8); }, 0},
        {"bishop onto the key diagonal", "k7/8/8/8/8/8/6b1/K7 b - - 0 1", PackMove(14, 27),
         [](TChessboard& n, TSearchProblem& p) {
             n.m_specialHeuristics |= SH_KEYDIAGONAL;
             p.m_wKeyDiagonal = 0 | (63 << 8);
         },
         -4 * 3},
        // Under the ordering hint: a capture, and a new diagonal onto a
        // white pawn that cannot advance (e5 blocked by the knight).
        {"bishop captures", "k7/8/8/7R/8/8/6b1/2K2N2 b - - 0 1", PackMove(14, 5),
         [](TChessboard& n, TSearchProblem&) { n.m_nodeFlags |= NF_ORDERING_HINT; }, -4 * 2},
        {"bishop eyes a blocked pawn", "k7/8/8/4n3/4P3/8/b7/7K b - - 0 1", PackMove(8, 1),
         [](TChessboard& n, TSearchProblem&) { n.m_nodeFlags |= NF_ORDERING_HINT; }, -4 * 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QuickScoreChange(c.fen, 6, c.reply, c.setUp), c.term);
    }
}

TEST(ReplyOrdering, AReplyThatStopsThePromotingPawnComesFirst)
{
    // The pawn on b7 promotes unless Black stops it; SAVEQUEEN/ROOK weighs
    // a stop by 7 and touches nothing else here.  White still holds the
    // pawn when it takes the rook, its single guard of b8, with check, or
    // answers the rook's check with a knight's check.
    struct TCase {
        const char* what;
        const char* fen;
        TMove reply;
        int term;
    };
    const TCase cases[] = {
        {"Rb6 guards b8", "7k/1P6/3r4/8/8/8/8/K7 b - - 0 1", PackMove(43, 41), -4 * 7},
        {"Rb6 taken with check", "8/1P6/R2r3k/8/8/8/8/K7 b - - 0 1", PackMove(43, 41), 0},
        {"Rd1+ met by Nxd1+", "8/1P6/3r4/8/8/2N1k3/8/7K b - - 0 1", PackMove(43, 3), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QuickScoreDifference(c.fen, 10, c.reply, 0, SH_SAVEQUEENROOK), c.term);
    }
}

TEST(ReplyOrdering, APawnCheckWhiteTakesEnPassantInTheFinalPass)
{
    // e7-e5 checks White's king, which cannot take the guarded pawn: the
    // check waits only when a white pawn beside it may take it en passant.
    struct TCase {
        const char* what;
        const char* fen;
        int minor;
    };
    const TCase cases[] = {
        {"d5 takes", "7k/pp2p3/3p4/3P4/5K2/8/8/N5R1 b - - 0 1", 0},
        {"d5 is pinned on its file", "3r3k/p3p3/5p2/3P4/3K4/8/8/N5R1 b - - 0 1", -6},
        {"no pawn beside", "7k/pp2p3/3p4/2P5/5K2/8/8/N5R1 b - - 0 1", -6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 6);
        TChessboard& node = position.Root();
        node.m_passState = PASS_FINAL;
        TChessboard& child = CopyToChildSlot(node);
        TMove made = PackMove(52, 36);
        ASSERT_EQ(child.MakeBlackMove(made, false), 1);
        ASSERT_NE(child.m_whiteKingChecker, NO_CHECK);
        reply_ordering::TReplyScore s;
        reply_ordering::ScoreFinalPassTerms(node, child, PackMove(52, 36), s);
        EXPECT_EQ(s.major, 0);
        EXPECT_EQ(s.minor, c.minor);
    }
}

// In the last pass, with White's lone rook or queen able to give a safe
// check, a black pawn step to Black's first two ranks that takes no rook or
// queen waits one step: the check comes first.  The score in the last pass
// less the score in the pass with heuristics.
TEST(ReplyOrdering, WithALoneHeavyPieceCheckingAPawnStepDownWaitsInTheLastPass)
{
    struct TCase {
        const char* what;
        const char* fen;
        TMove reply;
        int change;
    };
    const TCase cases[] = {
        {"to the second rank", "4k3/8/8/8/8/7p/8/R1K5 b - - 0 1", PackMove(23, 15), 4},
        {"promotion", "4k3/8/8/8/8/8/7p/R1K5 b - - 0 1", TMove{15, 7, 12, 0}, 4},
        {"to the third rank", "4k3/8/8/8/7p/8/8/R1K5 b - - 0 1", PackMove(31, 23), 0},
        {"two heavy pieces", "4k3/8/8/8/8/7p/8/RRK5 b - - 0 1", PackMove(23, 15), 0},
        {"a pawn that takes the rook", "4k3/8/8/8/8/7p/6R1/2K5 b - - 0 1", PackMove(23, 14), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        int score[2] = {};
        for (const uint8_t pass : {PASS_HEURISTICS, PASS_FINAL}) {
            TSearchRoot position(c.fen, 6);
            TSearchProblem problem;
            TChessboard& node = position.Root();
            node.m_pProblem = &problem;
            node.m_passState = pass;
            TMove moves[1] = {c.reply};
            ASSERT_EQ(OrderMovesQuick(node, 1, moves), 1);
            score[pass == PASS_FINAL] = static_cast<int8_t>(moves[0].m_score);
        }
        EXPECT_EQ(score[1] - score[0], c.change);
    }
}

TEST(ReplyOrdering, AKnightUncoveringARookOnAQueenWithNoWayOut)
{
    // Nd6-f7 uncovers the rook, which the knight now holds, on White's lone
    // queen: pinned to her king on the file, she is lost unless a pawn wins
    // White a new queen.
    struct TCase {
        const char* what;
        const char* fen;
        TMove reply;
        int major;
    };
    const TCase cases[] = {
        {"queen lost", "3rk3/8/3n4/8/3Qp3/2p5/8/3K4 b - - 0 1", PackMove(43, 53), -7},
        {"a pawn queens", "3rk3/6P1/3n4/8/3Qp3/2p5/8/3K4 b - - 0 1", PackMove(43, 53), 0},
        {"a white rook is left", "3rk3/8/3n4/8/3Qp3/2p5/8/R2K4 b - - 0 1", PackMove(43, 53), 0},
        {"the queen is not pinned", "3rk3/8/3n4/8/3Qp3/2p5/8/7K b - - 0 1", PackMove(43, 53), 0},
        {"the rook is loose", "3r4/8/3n4/k7/3Qp3/2p5/8/3K4 b - - 0 1", PackMove(43, 26), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 6);
        TChessboard& node = position.Root();
        node.m_nodeFlags = 0;
        TChessboard& child = CopyToChildSlot(node);
        TMove made = c.reply;
        ASSERT_EQ(child.MakeBlackMove(made, false), 1);
        reply_ordering::TReplyScore s;
        reply_ordering::ScoreAttackOnLoneQueen(node, child, c.reply, s);
        EXPECT_EQ(s.major, c.major);
    }
}

TEST(ReplyOrdering, SecondPassPutsTheChecksOfALonePieceFirst)
{
    // Only the rook on a1 can move; it stands far from its king, so the
    // list is scored again with every check first.
    TSearchRoot position("7k/5Pp1/6PK/8/8/8/8/r7 b - - 0 1", 6);
    TChessboard& node = position.Root();
    node.m_nodeFlags = 0;
    node.m_specialHeuristics = 0;
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, moves);
    const int kept = OrderMovesQuick(node, static_cast<uint8_t>(n), moves);
    ASSERT_GT(kept, 1);
    EXPECT_EQ(moves[0], PackMove(0, 7));
    EXPECT_LE(static_cast<int8_t>(moves[0].m_score), -60);
    EXPECT_GT(ScoreOf(moves, kept, PackMove(0, 8)), -60);
}

TEST(ReplyOrdering, AReplyThatEndsWhitesChancesStandsAloneInFront)
{
    // Taking White's last piece leaves no mate: the move maker says so, and
    // the ordering hands the caller that reply alone, whatever came before.
    for (TOrdering order : kOrderings) {
        TSearchRoot position("3k4/8/8/8/8/8/6K1/r3R3 b - - 0 1", 6);
        TMove moves[3] = {PackMove(0, 8), PackMove(59, 60), PackMove(0, 4)};
        ASSERT_EQ(order(position.Root(), 3, moves), 1);
        EXPECT_EQ(moves[0], PackMove(0, 4));
    }
}

namespace {

// Orders every legal reply of the line's last node (Black to move).
int OrderLast(TSearchLine& line, TMove* moves)
{
    const int n = GenerateBlackMovesBySquare(*line.last, moves);
    return OrderMovesByHeuristics(*line.last, static_cast<uint8_t>(n), moves);
}

// The needed-depth word of the line's last node, cleared.
int16_t& ClearedNeededDepth(TSearchLine& line)
{
    int16_t& word = line.last->m_pContext->Fields().m_NeededDepth[line.last->m_shPliesLeft];
    word = 0;
    return word;
}

} // namespace

TEST(ReplyOrdering, AReplyBackToAnEarlierPositionUnderTheFinalPassRules)
{
    // White's king walks a triangle while Black's king goes out; Kd7-e8 then
    // brings back the root's position.
    struct TCase {
        int rootPlies;
        std::initializer_list<const char*> line;
        const char* back; // the reply that repeats
        int result;       // -3: the node is not settled; else the kept count
        int8_t first;     // the score of the repeating reply when it is kept
    } const cases[] = {
        // One full move back (distance 4) at 18 plies: every reply is made, then
        // the node needs the repeated node's depth.
        {21, {"g1f3", "e8d8", "f3g1"}, "d8e8", -3, 0},
        // Three moves back (distance 6) above 15 plies: the repetition is searched first.
        {21, {"e1d1", "e8d8", "d1d2", "d8d7", "d2e1"}, "d7e8", 8, -128},
        // At 14 plies a distant repetition counts only when the earlier
        // position was itself a repetition: here it was not.
        {19, {"e1d1", "e8d8", "d1d2", "d8d7", "d2e1"}, "d7e8", 8, 0},
        // Near the leaves the final pass looks for no repetition.
        {15, {"g1f3", "e8d8", "f3g1"}, "d8e8", 5, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rootPlies);
        TSearchLine line("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", c.rootPlies);
        line.position.Root().m_passState = PASS_FINAL;
        line.position.Root().m_specialHeuristics = 0;
        ASSERT_TRUE(line.Play(c.line));
        const int16_t& word = ClearedNeededDepth(line);
        TMove moves[MOVE_LIST_SIZE];
        const int kept = OrderLast(line, moves);
        if (c.result == -3) {
            EXPECT_EQ(kept, -3);
            EXPECT_EQ(word, c.rootPlies);
            continue;
        }
        EXPECT_EQ(kept, c.result);
        EXPECT_EQ(word, 0);
        const TMove back = test_support::MoveOf(c.back);
        if (c.first == -128) {
            EXPECT_EQ(moves[0], back);
            EXPECT_EQ(static_cast<int8_t>(moves[0].m_score), -128);
        } else {
            EXPECT_GT(ScoreOf(moves, kept, back), -128);
        }
    }
}

// In the passes with heuristics any reply back to an earlier position
// leaves the node unsettled, needing the earlier position's depth, near the
// leaves and from afar alike; the safe mode keeps the final-pass rules.
TEST(ReplyOrdering, AReplyBackToAnEarlierPositionInTheHeuristicPasses)
{
    struct TCase {
        int rootPlies;
        std::initializer_list<const char*> line;
        bool bSafeMode;
        int result;
    } const cases[] = {
        {21, {"g1f3", "e8d8", "f3g1"}, false, -3},
        {21, {"e1d1", "e8d8", "d1d2", "d8d7", "d2e1"}, false, -3},
        {15, {"g1f3", "e8d8", "f3g1"}, false, -3},
        {15, {"g1f3", "e8d8", "f3g1"}, true, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rootPlies << " " << c.line.size() << " " << c.bSafeMode);
        TSearchProblem problem;
        problem.m_wPlies = static_cast<uint16_t>(c.rootPlies);
        problem.m_bSafeMode = c.bSafeMode;
        TSearchLine line("4k3/8/8/8/8/8/R7/4K1N1 w - - 0 1", c.rootPlies);
        line.position.Root().m_pProblem = &problem;
        line.position.Root().m_passState = PASS_HEURISTICS;
        line.position.Root().m_specialHeuristics = 0;
        ASSERT_TRUE(line.Play(c.line));
        const int16_t& word = ClearedNeededDepth(line);
        TMove moves[MOVE_LIST_SIZE];
        EXPECT_EQ(OrderLast(line, moves), c.result);
        EXPECT_EQ(word, c.result == -3 ? c.rootPlies : 0);
    }
}

// Under the final-pass rules (safe mode) a near repetition leaves the node
// unsettled once every reply has been made and tested.  The replies after it
// are not scored, so a checking promotion against White's cramped king
// starts no refutation search of its own: with or without the pawn that
// promotes, either ordering answers that the node needs the repeated node's
// depth.
TEST(ReplyOrdering, APendingRepetitionLeavesTheCheckingPromotionUnsearched)
{
    for (TOrdering order : kOrderings)
        for (const char* fen : {"4k3/8/8/4N3/2B5/1n6/1p4PP/7K w - - 0 1", "4k3/8/8/4N3/2B5/1n6/6PP/7K w - - 0 1",
                                "4k3/8/8/4N3/8/1nQ5/1p4PP/7K w - - 0 1", "4k3/8/8/4N3/8/1nQ5/6PP/7K w - - 0 1"}) {
            SCOPED_TRACE(testing::Message() << fen << (order == &OrderMovesQuick ? " quick" : " heuristic"));
            TSearchLine line(fen, 21);
            line.problem.m_bSafeMode = 1;
            line.position.Root().m_passState = PASS_HEURISTICS;
            line.position.Root().m_specialHeuristics = 0;
            // Na1-b3 brings back the root's position.
            ASSERT_TRUE(line.Play({"e5f3", "b3a1", "f3e5"}));
            const int16_t& word = ClearedNeededDepth(line);
            TMove moves[MOVE_LIST_SIZE];
            const int n = GenerateBlackMovesBySquare(*line.last, moves);
            EXPECT_EQ(order(*line.last, static_cast<uint8_t>(n), moves), -3);
            EXPECT_EQ(word, 21);
        }
}

TEST(ReplyOrdering, TheNeededDepthIsOnlyRaised)
{
    TSearchLine line("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 21);
    line.position.Root().m_passState = PASS_FINAL;
    ASSERT_TRUE(line.Play({"g1f3", "e8d8", "f3g1"}));
    int16_t& word = line.last->m_pContext->Fields().m_NeededDepth[line.last->m_shPliesLeft];
    word = 25;
    TMove moves[MOVE_LIST_SIZE];
    EXPECT_EQ(OrderLast(line, moves), -3);
    EXPECT_EQ(word, 25);
}
