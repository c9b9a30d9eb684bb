// Node tests of the searches and the exact tests over Black's replies.

#include <gtest/gtest.h>

#include <memory>

#include "board/texts/MoveText.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolvers.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

using namespace test_support;

namespace {

std::unique_ptr<TSearchRoot> Position(const std::string& fen, int plies = -1)
{
    return std::make_unique<TSearchRoot>(fen, plies);
}

TChessboard* Line(TChessboard& root, std::initializer_list<const char*> moves) { return test_support::PlayLine(root, moves); }

// The slow way to AllBlackRepliesAllowMateInOne: every reply the maker
// accepts (the pass too when Black may pass and is not in check) is met by a
// mate in one of the plain exhaustive search.
bool SlowAllRepliesAllowMateInOne(TChessboard& node)
{
    const bool bInCheck = IsSquareAttackedByWhite(node, node.m_blackKingFile, node.m_blackKingRank);
    TMove replies[1024];
    const int n = GeneratePseudoLegalMoves(node, replies);
    bool bMade = false;
    for (int i = 0; i < n; ++i) {
        if (bInCheck && replies[i].m_from == replies[i].m_to)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        const TBlackMoveResult answer = child.MakeBlackMove(replies[i], false);
        if (answer == BLACK_MOVE_REFUSED)
            continue;
        // The mate itself is judged without passes: a king in check cannot pass.
        child.m_moveFlags = static_cast<uint8_t>(child.m_moveFlags & ~MF_ONE_COLOR_MASK);
        if (answer != BLACK_MOVE_MADE || !OracleMatesWithin(child, 1))
            return false;
        bMade = true;
    }
    return bMade || bInCheck;
}

} // namespace

TEST(NodePredicates, MateInOneAfterABlackPass)
{
    auto threat = Position("7k/8/6K1/8/8/8/Q7/8 b - - 0 1");
    EXPECT_TRUE(Unchanged(threat->Root(), [&] { return IsMateInOneAfterBlackPass(threat->Root()); }));
    auto none = Position("7k/8/8/8/8/8/Q7/4K3 b - - 0 1");
    EXPECT_FALSE(IsMateInOneAfterBlackPass(none->Root()));
    // In check: no copy is made.
    auto check = Position("Q6k/8/6K1/8/8/8/8/8 b - - 0 1");
    TChessboard& slot = check->Context().Slot(check->Root().m_shPliesLeft);
    slot.m_shPliesLeft = 12345;
    EXPECT_FALSE(IsMateInOneAfterBlackPass(check->Root()));
    EXPECT_EQ(slot.m_shPliesLeft, 12345);
}

TEST(NodePredicates, BlackSafeMoveAfterAPass)
{
    // After a White pass out of check Black takes the king.
    auto inCheck = Position("7k/8/8/8/8/8/6q1/7K w - - 0 1");
    EXPECT_TRUE(Unchanged(inCheck->Root(), [&] { return HasBlackSafeMoveAfterPass(inCheck->Root()); }));
    // A free black king.
    auto free = Position("7k/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(HasBlackSafeMoveAfterPass(free->Root()));
    // Black stalemated after the pass: no move at all.
    auto boxed = Position("k7/2Q5/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(HasBlackSafeMoveAfterPass(boxed->Root()));
}

TEST(NodePredicates, CaptureValue)
{
    // A black rook that took a white queen is not worth taking back.
    auto rook = Position("4k3/8/8/8/3Q4/8/4P3/3rK3 b - - 0 1");
    TChessboard* n = PlayMove(rook->Root(), "d1d4");
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(Unchanged(*n, [&] { return CompareCaptureValue(*n); }));
    // A knight stepping next to a white pawn's capture: a cheaper capturer.
    auto knight = Position("4k3/8/2n5/8/8/4P3/8/4K3 b - - 0 1");
    n = PlayMove(knight->Root(), "c6d4");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(CompareCaptureValue(*n));
    // A knight defended by a pawn, attacked by one knight: no gain.
    auto defended = Position("4k3/8/8/1n2p3/8/5N2/8/4K3 b - - 0 1");
    n = PlayMove(defended->Root(), "b5d4");
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(CompareCaptureValue(*n));
    // The same knight without a defender.
    auto bare = Position("4k3/8/8/1n6/8/5N2/8/4K3 b - - 0 1");
    n = PlayMove(bare->Root(), "b5d4");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(CompareCaptureValue(*n));
}

TEST(NodePredicates, RepetitionWithoutACapturedPawn)
{
    auto p = Position("7k/8/8/8/8/8/1p6/R2K4 w - - 0 1");
    p->Context().m_state.m_pRootBoard = &p->Root(); // the test position's own root, corners included
    TChessboard* n = Line(p->Root(), {"d1c2", "h8g8", "c2b2", "g8h8", "b2c1", "h8g8", "c1d1", "g8h8"});
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(Unchanged(*n, [&] { return RepeatsEarlierPositionExceptCapturedPawn(*n); }));
    // Not yet back: the white king still on c1.
    TChessboard* early = Line(p->Root(), {"d1c2", "h8g8", "c2b2", "g8h8", "b2c1", "h8g8"});
    ASSERT_NE(early, nullptr);
    EXPECT_FALSE(RepeatsEarlierPositionExceptCapturedPawn(*early));
    // White has also lost a man on the line.
    n->m_moveFlags = static_cast<uint8_t>(n->m_moveFlags | (1 << MF_WHITE_LOST_SHIFT));
    EXPECT_FALSE(RepeatsEarlierPositionExceptCapturedPawn(*n));

    // Only White-to-move boards of the line count: after a lost tempo the
    // node's men stand as after 1.Kc2 (Black to move), which is no return;
    // standing as after 1.Kc2 Kg8 is one.
    TChessboard* tempo = Line(p->Root(), {"d1c2", "h8g8", "c2b2", "g8h7", "b2c2", "h7h8"});
    ASSERT_NE(tempo, nullptr);
    EXPECT_FALSE(RepeatsEarlierPositionExceptCapturedPawn(*tempo));
    TChessboard* back = Line(p->Root(), {"d1c2", "h8g8", "c2b2", "g8h7", "b2c2", "h7g8"});
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(RepeatsEarlierPositionExceptCapturedPawn(*back));
}

TEST(NodePredicates, InnerBlackOfficers)
{
    auto p = Position("7k/1q6/8/3r4/8/8/6n1/b6K w - - 0 1");
    TChessboard& root = p->Root();
    EXPECT_EQ(CountUnguardedInnerBlackOfficers(root), 3); // a1 is on the edge
    const uint8_t d5 = static_cast<uint8_t>(SquareOf("d5"));
    root.m_dontLetFigureUnblockSquares[0] = d5;
    root.m_dontLetFigureUnblockSquares[1] = d5;
    p->Context().m_state.m_guardedFigures.m_nCount = 2;
    EXPECT_EQ(CountUnguardedInnerBlackOfficers(root), 1);
    p->Context().m_state.m_guardedFigures.m_nCount = 1;
    EXPECT_EQ(CountUnguardedInnerBlackOfficers(root), 2);
}

TEST(NodePredicates, AfterABlackPieceIsTaken)
{
    auto p = Position("4k3/8/8/3n4/8/8/3p4/3R3K w - - 0 1");
    TChessboard* quiet = PlayMove(p->Root(), "d1c1");
    ASSERT_NE(quiet, nullptr);
    EXPECT_FALSE(TestAfterBlackPieceCapture(*quiet));
    TChessboard* pawn = PlayMove(p->Root(), "d1d2");
    ASSERT_NE(pawn, nullptr);
    EXPECT_FALSE(TestAfterBlackPieceCapture(*pawn));
    auto last = Position("4k3/8/8/3n4/8/8/8/3R3K w - - 0 1");
    TChessboard* officer = PlayMove(last->Root(), "d1d5");
    ASSERT_NE(officer, nullptr);
    EXPECT_TRUE(TestAfterBlackPieceCapture(*officer));
}

TEST(NodePredicates, MobilityOfBlackPieces)
{
    // A bishop with black men on its four diagonal neighbours cannot step.
    auto boxed = Position("4k3/8/2p1p3/3b4/2p1p3/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(CanBlackPieceMoveAt(boxed->Root(), 3, 4));
    // One empty diagonal neighbour is enough, whatever White attacks.
    auto open = Position("4k3/8/2p1p3/3b4/2p5/8/8/4KQ2 w - - 0 1");
    EXPECT_TRUE(CanBlackPieceMoveAt(open->Root(), 3, 4));
    EXPECT_TRUE(HasMovableBlackPiece(open->Root()));
    EXPECT_FALSE(HasMovableBlackPiece(boxed->Root()));
    // A pawn after White's double step beside it.
    auto ep = Position("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_TRUE(CanBlackPieceMoveAt(ep->Root(), 3, 3));
    auto blocked = Position("4k3/8/8/8/3p4/3P4/8/4K3 b - - 0 1");
    EXPECT_FALSE(CanBlackPieceMoveAt(blocked->Root(), 3, 3));
    // Rooks boxing each other in the corner are immobile, without looping.
    auto rooks = Position("rrb1k3/pp6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(IsBlackPieceImmobile(rooks->Root(), 0, 7));
    EXPECT_TRUE(IsBlackPieceImmobile(rooks->Root(), 1, 7));
    auto freeRook = Position("rr2k3/pp6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(IsBlackPieceImmobile(freeRook->Root(), 0, 7));
}

TEST(NodePredicates, CapturableWhitePieces)
{
    EXPECT_EQ(FindCapturableWhitePiece(Position("4k3/8/8/8/8/8/PPP5/4K3 b - - 0 1")->Root()), 255);
    // A queen attacked by a pawn goes at once, even defended.
    EXPECT_EQ(FindCapturableWhitePiece(Position("4k3/8/8/2p5/3Q4/4P3/8/4K3 b - - 0 1")->Root()), SquareOf("d4"));
    // A rook attacked by a rook: only when undefended.
    EXPECT_EQ(FindCapturableWhitePiece(Position("4k3/8/8/3r4/8/8/3R4/7K b - - 0 1")->Root()), SquareOf("d2"));
    EXPECT_EQ(FindCapturableWhitePiece(Position("4k3/8/8/3r4/8/8/3R4/3R3K b - - 0 1")->Root()), 255);
    EXPECT_EQ(FindCapturableWhitePiece(Position("4k3/8/8/3r4/8/8/3R4/4K3 b - - 0 1")->Root()), 255);
    // Guarded by the king alone against two takers.
    EXPECT_EQ(FindCapturableWhitePiece(Position("4k3/8/8/3r4/8/8/3R3r/4K3 b - - 0 1")->Root()), SquareOf("d2"));
}

TEST(RepliesAllowingMate, Cases)
{
    // Mated, stalemated.
    auto mated = Position("R6k/8/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_TRUE(AllBlackRepliesAllowMateInOne(mated->Root()));
    auto stalemated = Position("7k/8/6QK/8/8/8/8/8 b - - 0 1");
    EXPECT_FALSE(AllBlackRepliesAllowMateInOne(stalemated->Root()));
    // Kh8-h7 is the only reply, and Rh1 mates.
    auto one = Position("7k/5K2/8/8/8/8/8/6R1 b - - 0 1");
    EXPECT_TRUE(Unchanged(one->Root(), [&] { return AllBlackRepliesAllowMateInOne(one->Root()); }));
    // Bg7-f8 would block but is pinned: every reply refused while in check is mate.
    auto refused = Position("R6k/6b1/6K1/8/8/8/8/B7 b - - 0 1");
    EXPECT_TRUE(AllBlackRepliesAllowMateInOne(refused->Root()));
    // A reply that the maker cuts refutes, even if others allow mate.
    auto cut = Position("7k/8/5NK1/4N3/8/8/8/q7 b - - 0 1", 10);
    cut->Root().m_kingFlags |= KF_KNIGHTS_ENDING;
    EXPECT_FALSE(AllBlackRepliesAllowMateInOne(cut->Root()));
    // No White move reaches the square of White's own king.
    EXPECT_FALSE(CanWhiteMateInTwoByMoveTo(one->Root(), SquareOf("f7")));
}

TEST(RepliesAllowingMate, AgreeWithTheOracleOverTheCorpus)
{
    int positions = 0, agreed = 0;
    for (const std::string& fen : CorpusFens()) {
        SCOPED_TRACE(fen);
        ++positions;
        TSearchRoot position(fen, 3);
        TChessboard& root = position.Root();
        bool byTarget[64] = {};
        // An en-passant capture also counts for the square of the pawn it takes.
        for (const TMove& key : OracleMatingKeys(root, 2)) {
            byTarget[key.m_to] = true;
            if (root.m_squares[key.m_from] == WHITE_PAWN && ((key.m_from ^ key.m_to) & 7) && root.m_squares[key.m_to] == EMPTY)
                byTarget[key.m_to - 8] = true;
        }
        for (int s = 0; s < 64; ++s)
            ASSERT_EQ(Unchanged(root, [&] { return CanWhiteMateInTwoByMoveTo(root, s); }), byTarget[s]) << s;
        // Every White move, and every White move after which Black may pass
        // (one-colour play of the kind that restricts no White move here).
        TMove moves[1024];
        const int n = GeneratePseudoLegalMoves(root, moves);
        for (int i = 0; i < n; ++i) {
            for (uint8_t pass : {0, 3}) {
                TChessboard& child = CopyToChildSlot(root);
                TMove m = moves[i];
                if (!child.MakeWhiteMove(m))
                    continue;
                child.m_moveFlags = static_cast<uint8_t>(child.m_moveFlags | pass);
                const bool expected = SlowAllRepliesAllowMateInOne(child);
                if (!pass) {
                    ASSERT_EQ(OracleAllRepliesMated(child, 2), expected);
                }
                ASSERT_EQ(Unchanged(child, [&] { return AllBlackRepliesAllowMateInOne(child); }), expected)
                    << MoveToCoordinates(moves[i]) << " pass " << int(pass);
                ++agreed;
            }
        }
    }
    EXPECT_GT(positions, 100);
    EXPECT_GT(agreed, 5000);
}
