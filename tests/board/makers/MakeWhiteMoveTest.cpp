#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/makers/Perft.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/RootPosition.h"
#include "support/TestMoves.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace test_support;

namespace {

std::unique_ptr<TRootPosition> Position(const std::string& fen) { return std::make_unique<TRootPosition>(fen); }

bool Accepts(TChessboard& node, const std::string& move)
{
    return PlayMove(node, move) != nullptr;
}

TBoardSolveFields& Fields(TChessboard& node) { return node.m_pContext->Fields(); }

} // namespace

// The walk over White's moves skips the refused ones, leaves the list as it
// was and meets as many moves as perft counts at depth one.
TEST(MakeWhiteMove, TheLegalMoveWalk)
{
    auto pinned = Position("4k3/8/8/8/4r3/8/4B3/4K3 w - - 0 1");
    const TMove moves[] = {MoveOf("e2d3"), MoveOf("e1d1"), MoveOf("e2f1"), MoveOf("e1f2")};
    TMove copy[4];
    std::memcpy(copy, moves, sizeof moves);
    TLegalWhiteMoves walk(pinned->Root(), moves, 4);
    ASSERT_TRUE(walk.Next()); // the pinned bishop's move is refused
    EXPECT_EQ(walk.Index(), 1);
    EXPECT_EQ(walk.Child().m_lastMove.AsWord(), moves[1].AsWord());
    EXPECT_EQ(walk.Move().m_from, moves[1].m_from);
    ASSERT_TRUE(walk.Next());
    EXPECT_EQ(walk.Index(), 3);
    EXPECT_FALSE(walk.Next());
    EXPECT_EQ(std::memcmp(copy, moves, sizeof moves), 0);

    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        auto p = Position(fen);
        TMove list[MOVE_LIST_SIZE];
        const int n = GenerateWhiteMovesBySquare(p->Root(), list);
        int legal = 0;
        for (TLegalWhiteMoves all(p->Root(), list, n); all.Next();)
            ++legal;
        EXPECT_EQ(static_cast<uint64_t>(legal), Perft(p->Root(), 1));
    }
}

TEST(MakeWhiteMove, OneColorPlayOfModesOneAndTwo)
{
    auto p = Position("4k3/8/8/8/8/8/1P6/R3K3 w - - 0 1");
    TChessboard& root = p->Root();
    root.m_moveFlags |= 1; // White moves onto light squares only
    EXPECT_FALSE(Accepts(root, "a1a3"));
    EXPECT_TRUE(Accepts(root, "a1a2"));
    EXPECT_TRUE(Accepts(root, "b2b3"));
    EXPECT_FALSE(Accepts(root, "b2b4")); // a double step
    root.m_moveFlags = static_cast<uint8_t>((root.m_moveFlags & ~3) | 2);
    EXPECT_TRUE(Accepts(root, "a1a3"));
    EXPECT_FALSE(Accepts(root, "a1a2"));
    EXPECT_FALSE(Accepts(root, "b2b4"));
}

TEST(MakeWhiteMove, OneColorPlayOfModeThree)
{
    auto p = Position("3k4/8/8/8/8/8/8/R3K2b w - - 0 1");
    TChessboard& root = p->Root();
    root.m_moveFlags |= 3;
    TBoardSolveFields& f = Fields(root);
    f.m_oneColorForbiddenTargets[0] = static_cast<uint8_t>(SquareOf("d8"));
    f.m_oneColorForbiddenTargets[1] = static_cast<uint8_t>(SquareOf("a5"));
    f.m_nOneColorForbiddenTargets = 2;
    f.m_oneColorForbiddenSquares[0] = static_cast<uint8_t>(SquareOf("a3"));
    f.m_nOneColorForbiddenSquares = 1;

    EXPECT_FALSE(Accepts(root, "a1a5")); // a forbidden target
    EXPECT_FALSE(Accepts(root, "a1a3")); // a forbidden square
    EXPECT_FALSE(Accepts(root, "a1a4")); // crossing it
    TChessboard* child = PlayMove(root, "a1a2");
    ASSERT_NE(child, nullptr);
    // The first move from the root takes the black bishop off the board.
    EXPECT_EQ(child->m_squares[SquareOf("h1")], EMPTY);
    EXPECT_EQ(child->m_nBlackBishops, 0);
    // Black's move from a forbidden target makes every White reply refused.
    TChessboard* black = PlayMove(*child, "d8e8");
    ASSERT_NE(black, nullptr);
    EXPECT_FALSE(Accepts(*black, "e1f1"));
}

TEST(MakeWhiteMove, CastlingFollowsTheRootAndTheLine)
{
    auto withoutRight = Position("r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1");
    EXPECT_FALSE(Accepts(withoutRight->Root(), "e1g1")); // h1 is not as at the start
    EXPECT_TRUE(Accepts(withoutRight->Root(), "e1c1"));

    auto p = Position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    TChessboard* n = &p->Root();
    for (const char* m : {"h1h2", "a8b8", "h2h1", "b8a8"}) {
        n = PlayMove(*n, m);
        ASSERT_NE(n, nullptr) << m;
    }
    EXPECT_FALSE(Accepts(*n, "e1g1")); // a move of the line ended on h1
    TChessboard* castled = PlayMove(*n, "e1c1");
    ASSERT_NE(castled, nullptr);
    EXPECT_EQ(castled->m_squares[SquareOf("d1")], WHITE_ROOK);
    EXPECT_EQ(castled->m_squares[SquareOf("a1")], EMPTY);
    EXPECT_EQ(castled->WhiteKingSquare(), SquareOf("c1"));
    TMove moves[16];
    int k = n->GenerateWhiteKingMoves(4, 0, moves);
    for (int i = 0; i < k; ++i)
        EXPECT_NE(moves[i].m_to, SquareOf("g1"));
}

TEST(MakeWhiteMove, SingleQueenMateHoldsTheKing)
{
    auto p = Position("4k3/8/8/8/8/8/Q7/4K3 w - - 0 1");
    TChessboard& root = p->Root();
    root.m_specialHeuristics = SH_SINGLEQUEENMATE;
    TSquareList64& held = root.m_pContext->Fields().m_SingleQueenForbiddenSquares;
    held.m_squares[0] = static_cast<uint8_t>(SquareOf("e1"));
    held.m_nCount = 1;
    EXPECT_FALSE(Accepts(root, "e1e2"));
    EXPECT_TRUE(Accepts(root, "a2a3"));
    TMove moves[16];
    int n = root.GenerateWhiteKingMoves(4, 0, moves);
    EXPECT_EQ(FilterLegalWhiteMoves(root, moves, static_cast<uint8_t>(n)), 0);
}

TEST(MakeWhiteMove, KingSafety)
{
    auto rook = Position("4k3/8/8/8/8/8/3r4/4K3 w - - 0 1");
    EXPECT_FALSE(Accepts(rook->Root(), "e1e2"));
    EXPECT_TRUE(Accepts(rook->Root(), "e1f1"));

    // A step away along the checking line stays attacked through the old square.
    auto xray = Position("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    EXPECT_FALSE(Accepts(xray->Root(), "e1f1"));
    EXPECT_TRUE(Accepts(xray->Root(), "e1e2"));

    auto pinnedKnight = Position("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
    EXPECT_FALSE(Accepts(pinnedKnight->Root(), "e2c3"));

    auto pinnedRook = Position("4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1");
    EXPECT_TRUE(Accepts(pinnedRook->Root(), "e2e5"));
    EXPECT_TRUE(Accepts(pinnedRook->Root(), "e2e7"));
    EXPECT_FALSE(Accepts(pinnedRook->Root(), "e2d2"));

    auto stillInCheck = Position("4k3/8/8/8/8/8/7P/r3K3 w - - 0 1");
    EXPECT_FALSE(Accepts(stillInCheck->Root(), "h2h3"));
    EXPECT_TRUE(Accepts(stillInCheck->Root(), "e1e2"));

    auto doubleCheck = Position("4k3/8/8/Q7/1b6/8/8/r3K3 w - - 0 1");
    EXPECT_EQ(doubleCheck->Root().m_whiteKingChecker, DOUBLE_CHECK);
    EXPECT_FALSE(Accepts(doubleCheck->Root(), "a5a1"));
    EXPECT_FALSE(Accepts(doubleCheck->Root(), "a5b4"));
    EXPECT_TRUE(Accepts(doubleCheck->Root(), "e1e2"));
}

TEST(MakeWhiteMove, EnPassant)
{
    // Both pawns leave the fifth rank and open it to the rook.
    auto opening = Position("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1");
    EXPECT_FALSE(Accepts(opening->Root(), "e5d6"));

    auto p = Position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    TMove move = MoveOf("e5d6");
    move.m_score = 77;
    TChessboard& child = CopyToChildSlot(p->Root());
    ASSERT_TRUE(child.MakeWhiteMove(move));
    EXPECT_EQ(move.m_score, 1);
    EXPECT_EQ(child.m_lastMove.m_score, 1);
    EXPECT_EQ(child.m_squares[SquareOf("d5")], EMPTY);
    EXPECT_EQ(child.m_squares[SquareOf("d6")], WHITE_PAWN);
    EXPECT_EQ(child.m_nBlackPawns, 0);
    EXPECT_EQ(Fields(child).m_whiteCaptureSquares[0], SquareOf("d5"));
    EXPECT_EQ(Fields(child).m_whiteCapturedPieces[0], BLACK_PAWN);

    TMove push = MoveOf("e1e2");
    push.m_score = 77;
    TChessboard& other = CopyToChildSlot(p->Root());
    ASSERT_TRUE(other.MakeWhiteMove(push));
    EXPECT_EQ(push.m_score, 0);
}

TEST(MakeWhiteMove, TooLittleMaterialAgainstABareKing)
{
    auto lone = Position("8/8/8/8/8/2b5/1B6/4K2k w - - 0 1");
    EXPECT_FALSE(Accepts(lone->Root(), "b2c3"));
    auto sameColour = Position("8/8/8/8/8/2b5/1B6/B3K2k w - - 0 1");
    EXPECT_FALSE(Accepts(sameColour->Root(), "b2c3"));
    auto bothColours = Position("8/8/8/8/8/2b5/1B6/3BK2k w - - 0 1");
    TChessboard* child = PlayMove(bothColours->Root(), "b2c3");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->m_nodeFlags & NF_BLACK_BARE_KING);
}

TEST(MakeWhiteMove, ChecksGivenByTheMove)
{
    auto p = Position("7k/8/8/8/3N4/8/8/B3K3 w - - 0 1");
    TChessboard* discovered = PlayMove(p->Root(), "d4e6");
    ASSERT_NE(discovered, nullptr);
    EXPECT_EQ(discovered->m_blackKingChecker, SquareOf("a1"));
    TChessboard* both = PlayMove(p->Root(), "d4f7");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->m_blackKingChecker, DOUBLE_CHECK);

    auto castling = Position("5k2/8/8/8/8/8/8/4K2R w K - 0 1");
    TChessboard* castled = PlayMove(castling->Root(), "e1g1");
    ASSERT_NE(castled, nullptr);
    EXPECT_EQ(castled->m_blackKingChecker, SquareOf("f1"));
}

// An en-passant capture uncovers the enemy king through the square of the
// pawn it takes as well as through its own from-square; a slider found
// through both is one checker.  Either side moves, the other side's checker
// is read.
TEST(MakeWhiteMove, EnPassantChecksThroughTheTakenPawn)
{
    struct TCase {
        const char *fen, *move, *checker;
    };
    const TCase cases[] = {
        {"k7/8/8/3pP3/8/8/6B1/4K3 w - d6 0 1", "e5d6", "g2"},        // the diagonal through d5 only
        {"8/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1", "e5d6", "a5"},         // the rank through e5 and d5
        {"4k3/6b1/8/8/3Pp3/8/8/K6R b - d3 0 1", "e4d3", "g7"},       // the diagonal through d4 only
        {"4k3/8/8/8/r2Pp2K/8/7R/8 b - d3 0 1", "e4d3", "a4"},        // the rank through e4 and d4
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        auto p = Position(c.fen);
        const bool bWhite = p->Root().IsWhiteToMove();
        TChessboard* child = PlayMove(p->Root(), c.move);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(bWhite ? child->m_blackKingChecker : child->m_whiteKingChecker, SquareOf(c.checker));
    }
}

TEST(MakeWhiteMove, CaptureRecordsStopAtThree)
{
    auto p = Position("k7/8/8/p1p1p1p1/8/8/8/R3K3 w - - 0 1");
    TChessboard* n = &p->Root();
    for (const char* m : {"a1a5", "a8b8", "a5c5", "b8a8", "c5e5", "a8b8", "e5g5"}) {
        n = PlayMove(*n, m);
        ASSERT_NE(n, nullptr) << m;
    }
    EXPECT_EQ((n->m_moveFlags & MF_BLACK_LOST_MASK) >> MF_BLACK_LOST_SHIFT, 3);
    const TBoardSolveFields& f = Fields(*n);
    EXPECT_EQ(f.m_whiteCaptureSquares[0], SquareOf("a5"));
    EXPECT_EQ(f.m_whiteCaptureSquares[1], SquareOf("c5"));
    EXPECT_EQ(f.m_whiteCaptureSquares[2], SquareOf("e5"));
    EXPECT_EQ(f.m_whiteCaptureSquares[3], 0);
}

TEST(MakeWhiteMove, PromotionFlags)
{
    auto p = Position("8/1P4k1/8/8/8/8/6P1/4K3 w - - 0 1");
    p->Root().m_nodeFlags |= NF_BLACK_KING_NOT_HEMMED;
    TChessboard* bishop = PlayMove(p->Root(), "b7b8b");
    ASSERT_NE(bishop, nullptr);
    EXPECT_TRUE(bishop->m_nodeFlags & NF_BLACK_KING_NOT_HEMMED); // the black king is still free
    EXPECT_EQ(bishop->m_squares[SquareOf("b8")], WHITE_BISHOP);
    EXPECT_EQ(bishop->m_nWhitePawns, 1);
    EXPECT_EQ(bishop->m_nWhiteBishops, 1);
    TChessboard* queen = PlayMove(p->Root(), "b7b8q");
    ASSERT_NE(queen, nullptr);
    EXPECT_FALSE(queen->m_nodeFlags & NF_BLACK_KING_NOT_HEMMED);
    EXPECT_TRUE(queen->m_kingFlags & KF_WHITE_PROMOTED_QUEEN);

    auto hemmed = Position("8/1P3pkp/8/8/8/8/6P1/4K3 w - - 0 1");
    hemmed->Root().m_nodeFlags |= NF_BLACK_KING_NOT_HEMMED;
    TChessboard* knight = PlayMove(hemmed->Root(), "b7b8n");
    ASSERT_NE(knight, nullptr);
    EXPECT_FALSE(knight->m_nodeFlags & NF_BLACK_KING_NOT_HEMMED);
}

TEST(MakeWhiteMove, PassLeavesTheBoard)
{
    auto p = Position("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    TChessboard& root = p->Root();
    TChessboard& child = CopyToChildSlot(root);
    root.m_blackKingChecker = 5; // what the pass copies from its parent
    ASSERT_TRUE(child.MakeWhitePassMove());
    EXPECT_EQ(std::memcmp(child.m_squares, root.m_squares, 64), 0);
    EXPECT_EQ(child.m_lastMove.m_from, 4);
    EXPECT_EQ(child.m_lastMove.m_to, 4);
    EXPECT_EQ(child.m_shPliesLeft, root.m_shPliesLeft - 1);
    EXPECT_EQ(child.m_blackKingChecker, 5);
}

TEST(MakeWhiteMove, NeverTakesAKing)
{
    // Black in check with White to move: a broken position.
    auto p = Position("4k3/8/8/8/8/8/8/4RK2 w - - 0 1");
    EXPECT_FALSE(Accepts(p->Root(), "e1e8"));
}
