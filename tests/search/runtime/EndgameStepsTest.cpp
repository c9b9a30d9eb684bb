// The endgame steps of the move makers: knights-only endings and the
// relaxation of the edge heuristics after White's captures and queen
// promotions, the cuts after Black's moves, and the table probe.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

std::unique_ptr<TSearchRoot> Position(const std::string& fen, int plies = -1)
{
    return std::make_unique<TSearchRoot>(fen, plies);
}

uint8_t Answer(TChessboard& node, const std::string& move)
{
    uint8_t answer = 0;
    PlayMove(node, move, &answer);
    return answer;
}

TBoardSolveFields& State(TChessboard& node)
{
    return node.m_pContext->Fields();
}

} // namespace

TEST(WhiteCaptureSteps, KnightsAloneKeepOnlyCapturesThatMate)
{
    const struct {
        const char* m_fen;
        const char* m_move;
        int m_plies;
        uint8_t m_answer;
    } cases[] = {
        // Nd6xf7 mates: the king on the edge, checked, without a flight.
        {"7k/5n2/3N2K1/8/8/8/8/4N3 w - - 0 1", "d6f7", 9, 0},
        {"7k/4Nn2/3N2K1/8/8/8/8/8 w - - 0 1", "d6f7", 9, 1},
        // The same check with g8 free, with a single knight, and a quiet capture.
        {"7k/5n2/3N2K1/8/8/8/N7/8 w - - 0 1", "d6f7", 9, 0},
        {"7k/5n2/3N2K1/8/8/8/8/8 w - - 0 1", "d6f7", 9, 0},
        {"7k/4N3/6K1/8/8/2n5/8/1N6 w - - 0 1", "b1c3", 9, 0},
        // With one ply left nothing is pruned.
        {"7k/4N3/6K1/8/8/2n5/8/1N6 w - - 0 1", "b1c3", 1, 1},
        // Black keeps queens: in the corner any check stands, else it must be unanswerable.
        {"q6k/5r2/3N2K1/8/8/8/8/N7 w - - 0 1", "d6f7", 9, 1},
        {"q6k/1r6/3N2K1/8/8/8/8/N7 w - - 0 1", "d6b7", 9, 0},
        {"q3k3/2r5/8/1N6/8/8/8/K6N w - - 0 1", "b5c7", 9, 0},
        // A black minor piece left on the board: no pruning.
        {"n6k/5n2/6K1/4N3/8/8/8/4N3 w - - 0 1", "e5f7", 9, 1},
    };
    for (const auto& c : cases) {
        auto p = Position(c.m_fen, c.m_plies);
        EXPECT_EQ(Answer(p->Root(), c.m_move), c.m_answer) << c.m_fen << " " << c.m_move;
    }
}

TEST(WhiteCaptureSteps, WrongColouredBishopFlag)
{
    const struct {
        const char* m_fen;
        const char* m_move;
        bool m_bFlag;
    } cases[] = {
        // b3xa4: a-pawn, dark bishop, a8 light.
        {"7k/8/8/8/n2B4/1P6/8/4K3 w - - 0 1", "b3a4", true},
        {"7k/8/8/8/n1B5/1P6/8/4K3 w - - 0 1", "b3a4", false},
        // Another man captures while the only pawn stands on the h-file (h8 dark, bishop light).
        {"7k/8/8/8/4n3/3B3P/8/4K3 w - - 0 1", "d3e4", true},
        {"7k/8/8/4n3/3B4/7P/8/4K3 w - - 0 1", "d4e5", false},
        // A knight beside the bishop spoils the ending.
        {"7k/8/8/8/n2B4/1P6/8/4K1N1 w - - 0 1", "b3a4", false},
    };
    for (const auto& c : cases) {
        auto p = Position(c.m_fen);
        TChessboard* child = PlayMove(p->Root(), c.m_move);
        ASSERT_NE(child, nullptr) << c.m_fen;
        EXPECT_EQ((child->m_kingFlags & KF_WRONG_BISHOP) != 0, c.m_bFlag) << c.m_fen << " " << c.m_move;
    }
    // A pawn taking away from the rook file drops the flag.
    auto p = Position("7k/8/8/8/8/1n6/P7/4K1B1 w - - 0 1");
    p->Root().m_kingFlags |= KF_WRONG_BISHOP;
    TChessboard* kept = PlayMove(p->Root(), "a2b3");
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->m_kingFlags & KF_WRONG_BISHOP);
}

TEST(WhiteCaptureSteps, KeySquareEndsWithTheRookBesideIt)
{
    auto p = Position("7k/8/8/8/3r4/8/8/3RK3 w - - 0 1");
    TChessboard& root = p->Root();
    root.m_specialHeuristics = SH_KEYSQUARE;
    root.m_kingFlags |= KF_KEY_SQUARE_SWITCH;
    State(root).m_keySquare = static_cast<uint8_t>(SquareOf("e5"));
    TChessboard* took = PlayMove(root, "d1d4");
    ASSERT_NE(took, nullptr);
    EXPECT_FALSE(took->m_specialHeuristics & SH_KEYSQUARE);
    EXPECT_FALSE(took->m_kingFlags & KF_KEY_SQUARE_SWITCH);
    EXPECT_EQ(took->m_heurParams, ComputeHeurParams(*took));

    State(root).m_keySquare = static_cast<uint8_t>(SquareOf("g7"));
    took = PlayMove(root, "d1d4");
    ASSERT_NE(took, nullptr);
    EXPECT_TRUE(took->m_specialHeuristics & SH_KEYSQUARE);
}

namespace {

// A position for the relaxation after a capture: the queen takes Black's
// last piece with plenty of plies left.
struct TRelaxation {
    std::unique_ptr<TSearchRoot> m_position;
    TChessboard& Root() { return m_position->Root(); }

    TRelaxation(const std::string& fen, uint32_t mask) : m_position(Position(fen, 21))
    {
        Root().m_specialHeuristics = mask;
        TBoardSolveFields& bf = State(Root());
        bf.m_bAutoRelaxHeuristics = 1;
        bf.m_nRootFreeBlackPieces = 2;
        bf.m_nRootBlackMajorPieces = 1;
        State(Root()).m_bKeepKingOnTheEdgeStrict = 0;
    }
    uint32_t MaskAfter(const std::string& move)
    {
        Root().m_heurParams = ComputeHeurParams(Root());
        TChessboard* child = PlayMove(Root(), move);
        EXPECT_NE(child, nullptr) << move;
        if (!child)
            return 0;
        EXPECT_EQ(child->m_heurParams, ComputeHeurParams(*child));
        return child->m_specialHeuristics;
    }
};

} // namespace

TEST(WhiteCaptureSteps, EdgeHeuristicsLapseWhenBlackIsStripped)
{
    const std::string fen = "7k/8/8/3n4/8/8/8/3QK3 w - - 0 1";
    {
        TRelaxation r(fen, SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(r.MaskAfter("d1d5"), SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK);
    }
    {
        TRelaxation r(fen, SH_KEEPKINGONTHEEDGE);
        State(r.Root()).m_bAutoRelaxHeuristics = 0;
        EXPECT_EQ(r.MaskAfter("d1d5"), SH_KEEPKINGONTHEEDGE);
    }
    {
        // STRICT keeps the king on the edge.
        TRelaxation r(fen, SH_KEEPKINGONTHEEDGE);
        State(r.Root()).m_bKeepKingOnTheEdgeStrict = 1;
        EXPECT_EQ(r.MaskAfter("d1d5"), SH_KEEPKINGONTHEEDGE);
    }
    {
        // A black pawn on its second rank may still queen.
        TRelaxation r("7k/8/8/3n4/8/8/p7/3QK3 w - - 0 1", SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(r.MaskAfter("d1d5"), SH_KEEPKINGONTHEEDGE);
    }
    {
        // Black keeps a rook; and a pawn taken relaxes nothing.
        TRelaxation r("r6k/8/8/3n4/8/8/8/3QK3 w - - 0 1", SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(r.MaskAfter("d1d5"), SH_KEEPKINGONTHEEDGE);
        TRelaxation pawn("7k/8/8/3p4/8/8/8/3QK3 w - - 0 1", SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(pawn.MaskAfter("d1d5"), SH_KEEPKINGONTHEEDGE);
    }
    {
        // SH_ASSERTBLACKKINGSURROUNDED wants the kings close when the queen is alone.
        TRelaxation r(fen, SH_ASSERTBLACKKINGSURROUNDED);
        EXPECT_EQ(r.MaskAfter("d1d5"), SH_ASSERTBLACKKINGSURROUNDED);
        TRelaxation close("7k/8/5K2/3n4/8/8/8/3Q4 w - - 0 1", SH_ASSERTBLACKKINGSURROUNDED);
        EXPECT_EQ(close.MaskAfter("d1d5"), SH_SAVEQUEENROOK);
        TRelaxation both("7k/8/5K2/3n4/8/8/8/3Q4 w - - 0 1", SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(both.MaskAfter("d1d5"), SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK);
    }
}

TEST(WhiteCaptureSteps, CapturedKnightEndsItsHeuristic)
{
    // Black keeps a rook, so the edge heuristics stay; the knight's own goes.
    const std::string fen = "r6k/8/8/3n4/8/8/8/3QK3 w - - 0 1";
    {
        TRelaxation r(fen, SH_KEEPKINGONTHEEDGE | SH_CAPTUREKNIGHT);
        EXPECT_EQ(r.MaskAfter("d1d5"), SH_KEEPKINGWITHINEXTEDGE);
    }
    {
        TRelaxation r(fen, SH_KEEPKINGONTHEEDGE | SH_CAPTUREKNIGHT);
        State(r.Root()).m_bKeepKingOnTheEdgeStrict = 1;
        EXPECT_EQ(r.MaskAfter("d1d5"), SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(State(r.Root()).m_bKeepKingOnTheEdgeStrict, 0);
    }
    {
        TRelaxation r(fen, SH_KEEPKINGWITHINEXTEDGE | SH_CAPTUREKNIGHT);
        EXPECT_EQ(r.MaskAfter("d1d5"), 0u);
    }
}

TEST(WhitePromotionSteps, CheckingNewQueenEndsTheEdgeHeuristics)
{
    constexpr uint32_t kEdge = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    auto maskAfter = [&](const std::string& fen, const std::string& move, uint32_t mask, uint8_t strict) {
        auto p = Position(fen, 21);
        p->Root().m_specialHeuristics = mask;
        State(p->Root()).m_bKeepKingOnTheEdgeStrict = strict;
        TChessboard* child = PlayMove(p->Root(), move);
        EXPECT_NE(child, nullptr);
        return child ? child->m_specialHeuristics : 0xFFFFFFFFu;
    };
    // e8=Q checks along the eighth rank and nothing can take it.
    EXPECT_EQ(maskAfter("7k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "e7e8q", SH_KEEPKINGONTHEEDGE, 0) & kEdge, 0u);
    // With STRICT the mask must hold more than SH_KEEPKINGONTHEEDGE.
    EXPECT_EQ(maskAfter("7k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "e7e8q", SH_KEEPKINGONTHEEDGE, 1), SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(maskAfter("7k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "e7e8q", SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE, 1) & kEdge, 0u);
    // A rook can take the queen; a lone queen; a check along a diagonal.
    EXPECT_EQ(maskAfter("3r3k/4P3/8/8/8/8/8/R3K3 w - - 0 1", "e7e8q", SH_KEEPKINGONTHEEDGE, 0), SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(maskAfter("7k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", SH_KEEPKINGONTHEEDGE, 0), SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(maskAfter("8/4P3/8/7k/8/8/8/R3K3 w - - 0 1", "e7e8q", SH_KEEPKINGONTHEEDGE, 0), SH_KEEPKINGONTHEEDGE);
}

TEST(BlackEndgameSteps, TwoKnightsAgainstABareKing)
{
    // Flagged ending: a quiet reply off the edge, and on the edge, is cut.
    auto p = Position("8/8/3k4/8/8/2N1N3/8/K7 b - - 0 1", 10);
    p->Root().m_kingFlags |= KF_KNIGHTS_ENDING;
    EXPECT_EQ(Answer(p->Root(), "d6c6"), 255);
    auto edge = Position("3k4/8/8/8/8/2N1N3/8/K7 b - - 0 1", 10);
    edge->Root().m_kingFlags |= KF_KNIGHTS_ENDING;
    EXPECT_EQ(Answer(edge->Root(), "d8e8"), 255);
    // A reply that takes White's last other man survives on the edge.
    auto capture = Position("3kB3/8/8/8/8/2N1N3/8/K7 b - - 0 1", 10);
    TChessboard* took = PlayMove(capture->Root(), "d8e8");
    ASSERT_NE(took, nullptr);
    EXPECT_TRUE(took->m_kingFlags & KF_KNIGHTS_ENDING);
    // So does a reply to White's capture of Black's last man (Nb1xc3 here);
    // off the edge it is cut.
    auto after = Position("3k4/8/8/8/8/2N1N3/8/K7 b - - 0 1", 10);
    TChessboard before = after->Root();
    before.m_squares[SquareOf("c3")] = BLACK_BISHOP;
    before.m_squares[SquareOf("b1")] = WHITE_KNIGHT;
    before.m_shPliesLeft = static_cast<uint16_t>(after->Root().m_shPliesLeft + 1);
    after->Root().m_pParent = &before;
    after->Root().m_kingFlags |= KF_KNIGHTS_ENDING;
    after->Root().m_lastMove = PackMove(static_cast<uint8_t>(SquareOf("b1")), static_cast<uint8_t>(SquareOf("c3")));
    EXPECT_EQ(Answer(after->Root(), "d8e8"), 1);
    EXPECT_EQ(Answer(after->Root(), "d8d7"), 255);
    // Unflagged, a quiet reply is not judged at all.
    auto quiet = Position("8/8/3k4/8/8/2N1N3/8/K7 b - - 0 1", 10);
    EXPECT_EQ(Answer(quiet->Root(), "d6c6"), 1);
    // A king that walks into a mate is not cut (Nc7 mates after Ka6).
    auto blunder = Position("K7/8/8/kN6/2N5/8/8/8 b - - 0 1", 4);
    blunder->Root().m_kingFlags |= KF_KNIGHTS_ENDING;
    EXPECT_EQ(Answer(blunder->Root(), "a5a6"), 1);
}

TEST(BlackEndgameSteps, TwoKnightsAgainstMajorPieces)
{
    // Queens only: on the edge the reply survives when White mates at once.
    // Nf7 mates unless the queen watches f7.
    auto q = Position("7k/8/5NK1/4N3/8/8/8/q7 b - - 0 1", 10);
    q->Root().m_kingFlags |= KF_KNIGHTS_ENDING;
    EXPECT_EQ(Answer(q->Root(), "a1a3"), 1);
    EXPECT_EQ(Answer(q->Root(), "a1a2"), 255);
    // A black minor piece: only flagged.
    auto minor = Position("7k/8/5NK1/8/8/8/4N3/b7 b - - 0 1", 10);
    minor->Root().m_kingFlags |= KF_KNIGHTS_ENDING;
    EXPECT_EQ(Answer(minor->Root(), "a1b2"), 1);
}

TEST(BlackEndgameSteps, LoneMinorPieces)
{
    const struct {
        const char* m_fen;
        const char* m_move;
        uint8_t m_answer;
    } cases[] = {
        // K + B against men: no black man beside the king after the reply is cut.
        {"6k1/8/8/8/8/p7/2B5/4K3 b - - 0 1", "g8f8", 255},
        // One man beside the king: only in a corner or on g8 or b8.
        {"6k1/6p1/8/8/8/8/2B5/4K3 b - - 0 1", "g8f8", 255},
        {"6k1/5pp1/8/8/8/8/2B5/4K3 b - - 0 1", "g8h8", 1},  // corner
        {"5k2/6p1/8/8/8/8/2B5/4K3 b - - 0 1", "f8g8", 1},   // g8 with one neighbour
        {"6k1/6p1/8/8/8/8/2B5/4K3 b - - 0 1", "g8f7", 255}, // one neighbour off g8 and b8
        {"6k1/5rp1/8/8/8/8/2B5/4K3 b - - 0 1", "g8f8", 1},  // two neighbours
        // K + N against a single pawn: cut.
        {"7k/8/8/8/8/p7/1N6/4K3 b - - 0 1", "h8h7", 255},
        // A single black piece can block the king's last flight: not cut
        // (Kh8, Bg8 against Kh6, Ng6 is mate).
        {"6bk/8/7K/8/8/8/1N6/8 b - - 0 1", "g8h7", 1},
        // K + N: a king boxed in on the edge by its own men survives.
        {"4k3/3r4/8/8/8/8/1N6/4K2b b - - 0 1", "h1g2", 255},
        {"3bkb2/3rr3/8/8/8/8/1N6/4K3 b - - 0 1", "d8c7", 1},
        // With a white pawn nothing is judged.
        {"6k1/6p1/8/8/8/8/2B4P/4K3 b - - 0 1", "g8f8", 1},
    };
    for (const auto& c : cases) {
        auto p = Position(c.m_fen, 10);
        p->Root().m_kingFlags |= KF_KNIGHTS_ENDING;
        EXPECT_EQ(Answer(p->Root(), c.m_move), c.m_answer) << c.m_fen << " " << c.m_move;
    }
}

TEST(BlackEndgameSteps, WrongColouredBishopFortress)
{
    const struct {
        const char* m_fen;
        const char* m_move;
        uint8_t m_answer;
    } cases[] = {
        // a-pawn, dark bishop: the king in front on the seventh rank.
        {"8/1k6/8/P7/7B/8/8/4K3 b - - 0 1", "b7a7", 255},
        {"8/k7/8/P7/7B/8/8/4K3 b - - 0 1", "a7b7", 255},
        // On the eighth rank with at most one black pawn.
        {"k7/8/8/P6p/7B/8/8/4K3 b - - 0 1", "a8b8", 255},
        // The king too far from the file, or a black man beside it.
        {"8/2k5/8/P7/7B/8/8/4K3 b - - 0 1", "c7d7", 1},
        {"8/kp6/8/P7/7B/8/8/4K3 b - - 0 1", "a7a8", 1},
        // White's pawn can take.
        {"8/1k6/1p6/P7/7B/8/8/4K3 b - - 0 1", "b7a7", 1},
    };
    for (const auto& c : cases) {
        auto p = Position(c.m_fen, 10);
        p->Root().m_kingFlags |= KF_WRONG_BISHOP;
        EXPECT_EQ(Answer(p->Root(), c.m_move), c.m_answer) << c.m_fen << " " << c.m_move;
    }
    // Unflagged, the capture that makes the ending raises the flag, but only
    // for a bishop that does not cover a8.
    auto dark = Position("8/1k6/8/P7/7B/8/8/4K1Nr b - - 0 1", 10);
    EXPECT_EQ(Answer(dark->Root(), "h1g1"), 255);
    auto light = Position("8/1k6/8/P7/8/3B4/8/4K1Nr b - - 0 1", 10);
    TChessboard* child = PlayMove(light->Root(), "h1g1");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->m_kingFlags & KF_WRONG_BISHOP);
}

TEST(BlackEndgameSteps, QuietRepliesJudgedOnlyInKnownEndings)
{
    // A bare white king: judged after a capture, not after a quiet reply.
    auto p = Position("4k3/8/8/8/8/8/4p3/3NK3 b - - 0 1", 10);
    EXPECT_EQ(Answer(p->Root(), "e8d7"), 1);
    EXPECT_EQ(Answer(p->Root(), "e2d1q"), 255);
    // Right after a promotion to a knight every reply is judged.
    auto under = Position("7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 11);
    TChessboard* knight = PlayMove(under->Root(), "e7e8n");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(Answer(*knight, "h8h7"), 255);
}

TEST(PrecalculatedTableProbe, FindsNoTableWithoutTheTables)
{
    auto p = Position("7k/8/8/8/3r4/8/8/3QK3 w - - 0 1", 21);
    p->Root().m_nodeFlags |= NF_PRECALCULATED;
    TChessboard* took = PlayMove(p->Root(), "d1d4");
    ASSERT_NE(took, nullptr);
    EXPECT_FALSE(took->m_nodeFlags & NF_PRECALCULATED);
    // A quiet move leaves the flag as it was.
    TChessboard* quiet = PlayMove(p->Root(), "e1e2");
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(quiet->m_nodeFlags & NF_PRECALCULATED);
}

TEST(BlackEndgameSteps, SingleQueenStepPutsTheMinorPieceBack)
{
    // Black takes White's rook: a queen ending with a bishop; the bishop is
    // lifted for the pattern test and stands on its square again after it.
    auto p = Position("4k3/8/8/8/8/2B5/r7/R3K2Q b - - 0 1", 20);
    p->Root().m_passState = PASS_HEURISTICS;
    TChessboard* child = PlayMove(p->Root(), "a2a1");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_squares[SquareOf("c3")], WHITE_BISHOP);
    EXPECT_EQ(child->m_nWhiteBishops, 1);
    EXPECT_EQ(child->m_nWhiteQueens, 1);
    TChessboard recount = *child;
    ASSERT_TRUE(recount.RecountPieces(false));
    EXPECT_EQ(std::memcmp(&recount.m_nWhiteQueens, &child->m_nWhiteQueens, 10), 0);
}
