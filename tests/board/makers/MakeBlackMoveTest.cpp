#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/makers/MoveMakerSteps.h"
#include "board/movegen/LegalReplies.h"
#include "board/texts/RootPosition.h"
#include "board/node/SpecialHeuristics.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

std::unique_ptr<TRootPosition> Position(const std::string& fen) { return std::make_unique<TRootPosition>(fen); }

TBlackMoveResult Answer(TChessboard& node, const std::string& move, bool bSkipLegality = false, uint8_t flags = 0)
{
    uint8_t answer = 99;
    PlayMove(node, move, &answer, bSkipLegality, flags);
    return static_cast<TBlackMoveResult>(answer);
}

TBoardSolveFields& Fields(TChessboard& node) { return node.m_pContext->Fields(); }

} // namespace

TEST(MakeBlackMove, PassChangesOnlyThePlyAndTheCheck)
{
    auto p = Position("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    TChessboard& root = p->Root();
    root.m_whiteKingChecker = 12;
    root.m_pContext->Fields().m_NeededDepth[root.m_shPliesLeft - 1] = 7;
    TChessboard& child = CopyToChildSlot(root);
    TMove pass = PackMove(60, 60);
    pass.m_score = 42;
    ASSERT_EQ(child.MakeBlackMove(pass, false), BLACK_MOVE_MADE);
    EXPECT_EQ(child.m_shPliesLeft, root.m_shPliesLeft - 1);
    EXPECT_EQ(child.m_whiteKingChecker, NO_CHECK);
    EXPECT_EQ(child.m_lastMove.m_score, 42); // a pass leaves the fourth byte alone
    EXPECT_EQ(root.m_pContext->Fields().m_NeededDepth[child.m_shPliesLeft], 0);
    EXPECT_EQ(std::memcmp(child.m_squares, root.m_squares, 64), 0);
    EXPECT_EQ(std::memcmp(&child.m_nWhiteQueens, &root.m_nWhiteQueens, 10), 0);
    EXPECT_EQ(child.m_kingFlags, root.m_kingFlags);
    EXPECT_EQ(child.m_nodeFlags, root.m_nodeFlags);
}

TEST(MakeBlackMove, EnPassant)
{
    auto p = Position("4k3/8/8/8/3Pp3/8/8/R3K3 b - d3 0 1"); // the rook keeps White able to mate
    TMove move = MoveOf("e4d3");
    TChessboard& child = CopyToChildSlot(p->Root());
    ASSERT_EQ(child.MakeBlackMove(move, false), BLACK_MOVE_MADE);
    EXPECT_EQ(move.m_score, 1);
    EXPECT_EQ(child.m_squares[SquareOf("d4")], EMPTY);
    EXPECT_EQ(child.m_squares[SquareOf("d3")], BLACK_PAWN);
    EXPECT_EQ(child.m_nWhitePawns, 0);
    EXPECT_EQ(Fields(child).m_blackCaptureSquares[0], SquareOf("d4"));
    EXPECT_EQ(Fields(child).m_blackCapturedPieces[0], WHITE_PAWN);

    // Both pawns leave the fourth rank and open it to the rook.
    auto opening = Position("8/8/8/8/k2Pp2R/8/8/4K3 b - d3 0 1");
    EXPECT_EQ(Answer(opening->Root(), "e4d3"), BLACK_MOVE_REFUSED);
}

TEST(MakeBlackMove, BlockedPawns)
{
    auto p = Position("4k3/8/8/4p3/3P4/8/8/R3K3 b - - 0 1");
    TChessboard& root = p->Root();
    root.m_squares[SquareOf("e5")] = BLOCKED_BLACK_PAWN;
    ASSERT_TRUE(root.RecountPieces(false));
    EXPECT_EQ(Answer(root, "e5e4"), BLACK_MOVE_REFUSED);
    TChessboard* took = PlayMove(root, "e5d4");
    ASSERT_NE(took, nullptr);
    EXPECT_EQ(took->m_nBlackPawns, 0); // a marked pawn is not counted
    EXPECT_EQ(took->m_nWhitePawns, 0);

    auto level = Position("4k3/8/8/4p3/3P4/8/8/4K3 b - - 0 1");
    TChessboard& node = level->Root();
    node.m_specialHeuristics = SH_USEBLOCKBLACKPAWNSLEVEL;
    node.m_pContext->Fields().m_nBlockPawnsPly = node.m_shPliesLeft;
    EXPECT_EQ(Answer(node, "e5e4"), BLACK_MOVE_REFUSED);
    EXPECT_EQ(Answer(node, "e5d4"), BLACK_MOVE_REFUSED);
    EXPECT_EQ(Answer(node, "e8d8"), BLACK_MOVE_MADE);
}

TEST(MakeBlackMove, Castling)
{
    auto p = Position("r3k2r/8/8/8/8/8/8/5K2 b kq - 0 1");
    TChessboard* castled = PlayMove(p->Root(), "e8g8");
    ASSERT_NE(castled, nullptr);
    EXPECT_EQ(castled->m_squares[SquareOf("f8")], BLACK_ROOK);
    EXPECT_EQ(castled->m_squares[SquareOf("h8")], EMPTY);
    EXPECT_EQ(castled->m_whiteKingChecker, SquareOf("f8"));

    TChessboard* n = &p->Root();
    for (const char* m : {"h8h7", "f1g1", "h7h8", "g1f1"}) {
        n = PlayMove(*n, m);
        ASSERT_NE(n, nullptr) << m;
    }
    EXPECT_EQ(Answer(*n, "e8g8"), BLACK_MOVE_REFUSED);
    EXPECT_EQ(Answer(*n, "e8c8"), BLACK_MOVE_MADE);

    auto withoutRight = Position("r3k2r/8/8/8/8/8/8/5K2 b q - 0 1");
    EXPECT_EQ(Answer(withoutRight->Root(), "e8g8"), BLACK_MOVE_REFUSED);
}

// The promoted piece counts and checks from its square; the pawn it was
// would not.
TEST(MakeBlackMove, Promotion)
{
    auto p = Position("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    TChessboard& root = p->Root();
    root.m_pContext->Fields().m_bPromotionCapture = 1;
    TChessboard* queen = PlayMove(root, "a2a1q");
    ASSERT_NE(queen, nullptr);
    EXPECT_EQ(queen->m_squares[0], BLACK_QUEEN);
    EXPECT_EQ(queen->m_nBlackPawns, 0);
    EXPECT_EQ(queen->m_nBlackQueens, 1);
    EXPECT_EQ(queen->m_whiteKingChecker, SquareOf("a1"));
    EXPECT_EQ(queen->m_kingFlags & KF_PROMOTED_BLACK_MASK, 1);
    EXPECT_EQ(root.m_pContext->Fields().m_bPromotionCapture, 0);
    root.m_kingFlags |= KF_PROMOTED_BLACK_MASK;
    TChessboard* more = PlayMove(root, "a2a1n");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->m_kingFlags & KF_PROMOTED_BLACK_MASK, 3);
    EXPECT_EQ(more->m_nBlackKnights, 1);
    EXPECT_EQ(more->m_whiteKingChecker, NO_CHECK);
}

TEST(MakeBlackMove, CaptureRecordsStopAtThree)
{
    auto p = Position("4k2r/8/8/3R4/8/8/P1P1P1P1/K7 b - - 0 1");
    TChessboard* n = &p->Root();
    for (const char* m : {"h8h2", "a1b1", "h2g2", "b1a1", "g2e2", "a1b1", "e2c2", "b1a1", "c2a2"}) {
        n = PlayMove(*n, m);
        ASSERT_NE(n, nullptr) << m;
    }
    EXPECT_EQ((n->m_moveFlags & MF_WHITE_LOST_MASK) >> MF_WHITE_LOST_SHIFT, 3);
    EXPECT_EQ(Fields(*n).m_blackCaptureSquares[0], SquareOf("g2"));
    EXPECT_EQ(Fields(*n).m_blackCaptureSquares[2], SquareOf("c2"));
    EXPECT_EQ(Fields(*n).m_blackCaptureSquares[3], 0);
    EXPECT_EQ(n->m_nWhitePawns, 0);
}

TEST(MakeBlackMove, LegalitySwitch)
{
    auto king = Position("4k3/8/8/8/8/8/8/3RK3 b - - 0 1");
    EXPECT_EQ(Answer(king->Root(), "e8d8"), BLACK_MOVE_REFUSED);
    EXPECT_EQ(Answer(king->Root(), "e8d8", true), BLACK_MOVE_MADE);
    auto pinned = Position("4k3/4n3/8/8/8/8/8/4RK2 b - - 0 1");
    EXPECT_EQ(Answer(pinned->Root(), "e7c6"), BLACK_MOVE_REFUSED);
    EXPECT_EQ(Answer(pinned->Root(), "e7c6", true), BLACK_MOVE_MADE);
    auto inCheck = Position("4k3/8/8/2n5/8/8/8/4RK2 b - - 0 1");
    EXPECT_EQ(Answer(inCheck->Root(), "c5b3"), BLACK_MOVE_REFUSED);
    EXPECT_EQ(Answer(inCheck->Root(), "c5e4"), BLACK_MOVE_MADE); // interposes
}

TEST(MakeBlackMove, ChecksGivenByTheMove)
{
    auto p = Position("4k3/8/8/b7/1n6/8/8/4K3 b - - 0 1");
    TChessboard* both = PlayMove(p->Root(), "b4d3");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->m_whiteKingChecker, DOUBLE_CHECK);
    TChessboard* discovered = PlayMove(p->Root(), "b4c6");
    ASSERT_NE(discovered, nullptr);
    EXPECT_EQ(discovered->m_whiteKingChecker, SquareOf("a5"));

    // A bishop sliding along the line towards the king checks only directly.
    auto slide = Position("4k3/8/8/8/1b6/2b5/8/4K3 b - - 0 1");
    TChessboard* direct = PlayMove(slide->Root(), "c3d2");
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->m_whiteKingChecker, SquareOf("d2"));
    EXPECT_EQ(direct->m_blackKingChecker, NO_CHECK);
}

TEST(MakeBlackMove, DrawnPawnEndingCutsTheReply)
{
    auto p = Position("8/8/8/4k3/8/4P3/8/4K3 b - - 0 1");
    TChessboard& root = p->Root();
    root.m_nodeFlags |= NF_BLACK_BARE_KING;
    TChessboard& child = CopyToChildSlot(root);
    TMove move = MoveOf("e5e4");
    EXPECT_EQ(child.MakeBlackMove(move, false), BLACK_MOVE_REFUTES);
    EXPECT_EQ(child.m_lastMove.AsWord(), root.m_lastMove.AsWord()); // cut before the move is stored
    EXPECT_EQ(Answer(root, "e5d6"), BLACK_MOVE_MADE);
}

// The wrong bishop against a rook pawn, the black king in the corner: the
// reply is cut unless Black's pawns can still open play near the pawn (a
// pawn one file off the rook file and a second one on the knight's file).
TEST(MakeBlackMove, WrongBishopCutWaitsForBlackPawnPlay)
{
    struct TCase {
        const char* fen;
        bool bPawnPlay;
    };
    const TCase cases[] = {
        {"1k6/8/8/1p6/1p6/8/P7/2K1B3 b - - 0 1", true},  // b4 and b5: play near the pawn
        {"1k6/8/8/2p5/1p6/8/P7/2K1B3 b - - 0 1", false}, // c5 is a file too far
    };
    for (const TCase& c : cases) {
        auto p = Position(c.fen);
        TChessboard& root = p->Root();
        root.m_kingFlags |= KF_WRONG_BISHOP;
        EXPECT_EQ(root.TestBlackPawnsAgainstRookPawn(SquareOf("a2")), c.bPawnPlay) << c.fen;
        EXPECT_EQ(Answer(root, "b8a8"), c.bPawnPlay ? BLACK_MOVE_MADE : BLACK_MOVE_REFUTES) << c.fen;
    }
}

// The reply walk skips a refused reply, hands on a made one and ends on a
// refuting one before the loop sees it; the list stays as given.
TEST(LegalBlackReplies, SkipsRefusedRepliesAndEndsOnARefutingOne)
{
    auto p = Position("8/8/8/4k3/8/4P3/8/4K3 b - - 0 1");
    TChessboard& root = p->Root();
    root.m_nodeFlags |= NF_BLACK_BARE_KING;
    const TMove replies[] = {MoveOf("e5d4"), MoveOf("e5d6"), MoveOf("e5e4"), MoveOf("e5f6")};
    TLegalBlackReplies walk(root, replies, 4);
    ASSERT_TRUE(walk.Next());
    EXPECT_EQ(walk.Index(), 1);
    EXPECT_EQ(walk.Child().m_lastMove.AsWord(), replies[1].AsWord());
    EXPECT_FALSE(walk.Next());
    EXPECT_TRUE(walk.Refuted());
    EXPECT_EQ(walk.Reply().AsWord(), MoveOf("e5e4").AsWord());
    EXPECT_TRUE(walk.AnyMade());
    EXPECT_EQ(replies[1].m_score, MoveOf("e5d6").m_score);

    const TMove refused[] = {MoveOf("e5d4"), MoveOf("e5f4")};
    TLegalBlackReplies none(root, refused, 2);
    EXPECT_FALSE(none.Next());
    EXPECT_FALSE(none.Refuted());
    EXPECT_FALSE(none.AnyMade());
}

TEST(MakeBlackMove, KingLeavingTheEdgeUnderTheEdgeHeuristic)
{
    auto p = Position("7k/8/8/8/8/8/8/K7 b - - 0 1");
    TChessboard& root = p->Root();
    root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
    TChessboard* inside = PlayMove(root, "h8g7", nullptr, false, MOVE_MARK_POSITION_TEST);
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(inside->m_kingFlags & KF_KING_OUTSIDE_ZONE);
    TChessboard* unmarked = PlayMove(root, "h8g7");
    ASSERT_NE(unmarked, nullptr);
    EXPECT_FALSE(unmarked->m_kingFlags & KF_KING_OUTSIDE_ZONE);

    root.m_pContext->Fields().m_bKeepKingOnTheEdgeStrict = 1;
    TChessboard* edge = PlayMove(root, "h8g8", nullptr, false, MOVE_MARK_POSITION_TEST);
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->m_kingFlags & KF_KING_OUTSIDE_ZONE);
    auto corner = Position("6k1/8/8/8/8/8/8/K7 b - - 0 1");
    corner->Root().m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
    corner->Root().m_pContext->Fields().m_bKeepKingOnTheEdgeStrict = 1;
    TChessboard* inCorner = PlayMove(corner->Root(), "g8h8", nullptr, false, MOVE_MARK_POSITION_TEST);
    ASSERT_NE(inCorner, nullptr);
    EXPECT_FALSE(inCorner->m_kingFlags & KF_KING_OUTSIDE_ZONE);
}

TEST(MakeBlackMove, SavedQueenOrRookMarks)
{
    auto p = Position("k7/8/8/8/8/7K/2B1R2P/3q4 b - - 0 1");
    TChessboard& root = p->Root();
    root.m_specialHeuristics = SH_SAVEQUEENROOK;
    TChessboard* bishop = PlayMove(root, "d1c2", nullptr, false, MOVE_MARK_POSITION_TEST);
    ASSERT_NE(bishop, nullptr);
    EXPECT_EQ(bishop->m_kingFlags & (KF_SAVED_PIECE_LOST | KF_SAVED_PIECE_LOST_COUNTED), 0);
    TChessboard* rook = PlayMove(root, "d1e2", nullptr, false, MOVE_MARK_POSITION_TEST);
    ASSERT_NE(rook, nullptr);
    EXPECT_EQ(rook->m_kingFlags & (KF_SAVED_PIECE_LOST | KF_SAVED_PIECE_LOST_COUNTED), KF_SAVED_PIECE_LOST);
    EXPECT_EQ(rook->m_heurParams, ComputeHeurParams(*rook));
    TChessboard* unmarked = PlayMove(root, "d1e2");
    ASSERT_NE(unmarked, nullptr);
    EXPECT_EQ(unmarked->m_kingFlags & (KF_SAVED_PIECE_LOST | KF_SAVED_PIECE_LOST_COUNTED), 0);
}

TEST(MakeBlackMove, TrackedWhiteSquaresFollowCaptures)
{
    auto p = Position("4k3/8/8/8/8/q7/8/R3K2R b - - 0 1");
    TChessboard* took = PlayMove(p->Root(), "a3a1");
    ASSERT_NE(took, nullptr);
    EXPECT_TRUE(took->m_bWhitePieceSquaresValid);
    EXPECT_EQ(took->m_nWhiteRooks, 1);
    EXPECT_EQ(took->m_whiteRookSquares[0], SquareOf("h1"));
    EXPECT_EQ(took->m_whiteKingChecker, SquareOf("a1"));

    // Three rooks cannot be tracked; after one is taken they can again.
    auto three = Position("4k3/8/8/8/8/q7/8/R2RK2R b - - 0 1");
    ASSERT_FALSE(three->Root().m_bWhitePieceSquaresValid);
    TChessboard* two = PlayMove(three->Root(), "a3a1");
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->m_bWhitePieceSquaresValid);
    EXPECT_EQ(two->m_whiteRookSquares[0], SquareOf("d1"));
    EXPECT_EQ(two->m_whiteRookSquares[1], SquareOf("h1"));
}

TEST(MakeBlackMove, KeyWhiteFigureLapsesWhenTheKingLeavesItsLine)
{
    // Two plies: too few for White's checking sequences to keep the
    // heuristic alive, so the lapse is decided by the line alone.
    auto p = std::make_unique<TRootPosition>("4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 2);
    TChessboard& root = p->Root();
    TBoardSolveFields& st = root.m_pContext->Fields();
    root.m_specialHeuristics = SH_KEYWHITEFIGURE;
    st.m_keyFigure.m_sqKey = static_cast<uint8_t>(SquareOf("a8"));
    st.m_keyFigure.m_bRook = 1; // a rook: the king keeps to its rank or file
    root.m_heurParams = ComputeHeurParams(root);
    TChessboard* along = PlayMove(root, "e8d8");
    ASSERT_NE(along, nullptr);
    EXPECT_TRUE(along->m_specialHeuristics & SH_KEYWHITEFIGURE);
    TChessboard* away = PlayMove(root, "e8d7");
    ASSERT_NE(away, nullptr);
    EXPECT_FALSE(away->m_specialHeuristics & SH_KEYWHITEFIGURE);
    EXPECT_EQ(away->m_heurParams, 0u);
    EXPECT_EQ(away->m_lastMove.m_to, SquareOf("d7"));
    EXPECT_EQ(away->m_shPliesLeft, root.m_shPliesLeft - 1);
    EXPECT_EQ(st.m_bKeyWhiteFigureTestActive, 0);
}

TEST(MakeBlackMove, GuardedFigureMovesAndKeySquareLapses)
{
    auto p = Position("4k3/8/8/8/8/3r4/8/4K3 b - - 0 1");
    TChessboard& root = p->Root();
    TBoardSolveFields& st = root.m_pContext->Fields();
    ASSERT_EQ(AddDontLetFigureUnblockSquare(root, static_cast<uint8_t>(SquareOf("d3"))), 0);
    root.m_specialHeuristics |= SH_KEYSQUARE;
    root.m_kingFlags |= KF_KEY_SQUARE_SWITCH;
    st.m_keySquare = static_cast<uint8_t>(SquareOf("c4"));
    TChessboard* moved = PlayMove(root, "d3d6");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->m_dontLetFigureUnblockSquares[0], SquareOf("d6"));
    EXPECT_FALSE(moved->m_specialHeuristics & SH_KEYSQUARE);
    EXPECT_FALSE(moved->m_kingFlags & KF_KEY_SQUARE_SWITCH);
    EXPECT_EQ(moved->m_heurParams, ComputeHeurParams(*moved));
}

// Pins told from the board before the move, each case against the maker: a
// pinned man off its line, along it and taking its pinner; the pinner the
// last white slider of its kind; a pawn taken en passant that opens the rank.
TEST(MakeBlackMove, PinnedRepliesAreRefusedBeforeTheMove)
{
    struct TCase {
        const char* fen;
        const char* move;
        bool bRefused;
    };
    const TCase cases[] = {
        {"R5bk/8/8/8/8/8/8/4K3 b - - 0 1", "g8f7", true},     // a bishop pinned on the rank
        {"R4rk1/8/8/8/8/8/8/4K3 b - - 0 1", "f8c8", false},   // a rook along its pin
        {"R4rk1/8/8/8/8/8/8/4K3 b - - 0 1", "f8a8", false},   // ... taking the last white rook
        {"R4rk1/8/8/8/8/8/8/4K3 b - - 0 1", "f8f1", true},    // ... leaving the line
        {"6k1/8/4b3/8/8/1B6/8/4K3 b - - 0 1", "e6b3", false}, // a bishop taking its pinner
        {"6k1/8/4n3/8/8/1Q6/8/4K3 b - - 0 1", "e6c5", true},  // a knight before the king
        {"6k1/5p2/8/8/8/1B6/8/4K3 b - - 0 1", "f7f6", true},  // a pawn pinned on the diagonal
        {"8/8/8/8/R2pP1k1/8/8/4K3 b - e3 0 1", "d4e3", true}, // the rank opened en passant
        {"8/8/8/8/R2pP2k/8/8/4K3 b - e3 0 1", "d4e3", true},
        {"8/8/8/8/R1PpP1k1/8/8/4K3 b - e3 0 1", "d4e3", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        auto p = Position(c.fen);
        TChessboard& root = p->Root();
        const TMove move = MoveOf(c.move);
        EXPECT_EQ(move_maker::TBlackRefusalTest(root).Refuses(move), c.bRefused);
        EXPECT_EQ(Answer(root, c.move) == BLACK_MOVE_REFUSED, c.bRefused);
    }

    // One test for a node's replies, which come man by man: a pinned man's
    // pin is not lent to a man off its line, on no line or back again.
    auto p = Position("R5bk/8/8/8/7r/8/n7/4K3 b - - 0 1");
    TChessboard& root = p->Root();
    move_maker::TBlackRefusalTest refusals(root);
    const TCase sequence[] = {
        {nullptr, "g8f7", true}, {nullptr, "h4a4", false}, {nullptr, "a2c3", false},
        {nullptr, "g8h7", true}, {nullptr, "a2c1", false}, {nullptr, "h4h1", false},
    };
    for (const TCase& c : sequence) {
        SCOPED_TRACE(c.move);
        EXPECT_EQ(refusals.Refuses(MoveOf(c.move)), c.bRefused);
        EXPECT_EQ(Answer(root, c.move) == BLACK_MOVE_REFUSED, c.bRefused);
    }
}

// A man frozen by its pin, passed over without its moves: the predicate on
// the man's square against the maker on each of its moves.  A pin along a
// line the man cannot move on freezes it; a man that moves along its pin, a
// line shielded by a second man, or a white man behind it that does not move
// along the line leaves it free.  Where Black may pass no man is frozen.
TEST(MakeBlackMove, FrozenMenAreThoseWithOnlyRefusedMoves)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool bFrozen;
    };
    const TCase cases[] = {
        {"R5bk/8/8/8/8/8/8/4K3 b - - 0 1", "g8", true},       // a bishop pinned on the rank
        {"Q5bk/8/8/8/8/8/8/4K3 b - - 0 1", "g8", true},       // ... by the queen
        {"7k/7b/8/8/8/8/8/4K2R b - - 0 1", "h7", true},       // ... on the file
        {"6k1/8/4n3/8/8/1Q6/8/4K3 b - - 0 1", "e6", true},    // a knight, pinned on a diagonal
        {"6k1/8/8/6n1/8/6R1/8/4K3 b - - 0 1", "g5", true},    // ... on a file
        {"6k1/8/4r3/8/8/1B6/8/4K3 b - - 0 1", "e6", true},    // a rook pinned on a diagonal
        {"R4rk1/8/8/8/8/8/8/4K3 b - - 0 1", "f8", false},     // a rook along its pin
        {"6k1/8/4b3/8/8/1B6/8/4K3 b - - 0 1", "e6", false},   // a bishop along its pin
        {"6k1/8/4q3/8/8/1B6/8/4K3 b - - 0 1", "e6", false},   // a queen
        {"6k1/5b2/4n3/8/8/1B6/8/4K3 b - - 0 1", "e6", false}, // shielded by a second man
        {"B5bk/8/8/8/8/8/8/4K3 b - - 0 1", "g8", false},      // a white bishop behind on the rank
        {"R4nbk/8/8/8/8/8/8/4K3 b - - 0 1", "g8", false},     // ... on the rank
        {"6bk/8/8/8/8/8/8/4K3 b - - 0 1", "g8", false},       // nothing behind
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        auto p = Position(c.fen);
        TChessboard& root = p->Root();
        const int s = SquareOf(c.square);
        EXPECT_EQ(move_maker::TBlackRefusalTest(root).IsFrozenByPin(s), c.bFrozen);
        TMove moves[MOVE_LIST_SIZE];
        const int n = root.GenerateBlackMovesFromSquare(s, moves);
        ASSERT_GT(n, 0);
        bool bAnyMade = false;
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyToChildSlot(root);
            TMove m = moves[i];
            bAnyMade = bAnyMade || child.MakeBlackMove(m, false) != BLACK_MOVE_REFUSED;
        }
        EXPECT_EQ(bAnyMade, !c.bFrozen);
    }

    auto p = Position("R5bk/8/8/8/8/8/8/4K3 b - - 0 1");
    p->Root().m_moveFlags |= 1;
    EXPECT_FALSE(move_maker::TBlackRefusalTest(p->Root()).IsFrozenByPin(SquareOf("g8")));
}
