// Whether Black can stop a white pawn on the seventh rank: pushes,
// captures with and without a second pawn to take back, pins against the
// white king, and Black's en-passant reach; and whether White can take on
// a square at once.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/texts/Fen.h"
#include "search/heuristics/replyordering/PromotionStopTests.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace promotion_stop;
using namespace test_support;

TEST(PromotionStopTests, PawnOnTheSeventhRank)
{
    struct TCase {
        const char* what;
        const char* fen;
        int pawn;
        bool freely;
    };
    const TCase cases[] = {
        {"free push", "k7/6P1/8/8/8/8/8/K7 w - - 0 1", 54, true},
        {"push covered by a rook, nothing to take", "k5r1/6P1/8/8/8/8/8/K7 w - - 0 1", 54, false},
        // The rook on h8 covers g8, and no one retakes on h8.
        {"capture of a rook no one retakes", "k6r/6P1/8/8/8/8/8/K7 w - - 0 1", 54, true},
        {"capture of a rook the king retakes", "6kr/6P1/8/8/8/8/8/K7 w - - 0 1", 54, false},
        // g8 is blocked and the rook on b8 retakes on f8; the pawn on e7
        // takes back, which is enough against one attacker, not two.
        {"retake by a second pawn", "1r3bn1/4P1P1/8/7k/8/8/8/K7 w - - 0 1", 54, true},
        {"retake against two attackers", "1r3bn1/3nP1P1/8/7k/8/8/8/K7 w - - 0 1", 54, false},
        // Pinned on the diagonal to the king on d4: the push is out, the
        // capture of the pinner stays on the line.
        {"diagonal pin, the pinner taken", "k6b/6P1/8/8/3K4/8/8/8 w - - 0 1", 54, true},
        {"diagonal pin, the pinner defended", "k6b/5nP1/8/8/3K4/8/8/8 w - - 0 1", 54, false},
        {"no pin, the push is free", "k6b/5nP1/8/8/8/8/8/3K4 w - - 0 1", 54, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 5);
        const TChessboard before = position.Root();
        EXPECT_EQ(CanWhitePawnPromoteFreely(position.Root(), c.pawn), c.freely);
        EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof before), 0);
    }
}

TEST(PromotionStopTests, PromotionWithCheckAllowsNoRetake)
{
    // g8 sees the king on a8 along the rank: a checking push.
    TSearchRoot open("k7/6P1/8/8/8/8/8/K7 w - - 0 1", 5);
    EXPECT_TRUE(CanWhitePawnPromoteWithCheck(open.Root(), 54));
    // A knight between: the promotion would not check.
    TSearchRoot shut("kn6/6P1/8/8/8/8/8/K7 w - - 0 1", 5);
    EXPECT_FALSE(CanWhitePawnPromoteWithCheck(shut.Root(), 54));
    EXPECT_EQ(FindPawnPromotingWithCheck(open.Root()), 54);
    EXPECT_EQ(FindFreelyPromotingPawn(shut.Root()), 54);
}

TEST(PromotionStopTests, BlackReachesADoubleSteppedPawnEnPassant)
{
    TSearchRoot position("k7/8/8/8/3p4/8/4P3/K7 w - - 0 1", 5);
    TChessboard& child = CopyToChildSlot(position.Root());
    TMove e2e4 = PackMove(12, 28);
    ASSERT_TRUE(child.MakeWhiteMove(e2e4));
    EXPECT_TRUE(CanBlackReachSquare(child, 28));
    // A square no black man reaches and that holds no such pawn.
    EXPECT_FALSE(CanBlackReachSquare(child, 20 + 16));
    // The king reaches a neighbour White does not cover, not a covered one.
    EXPECT_TRUE(CanBlackReachSquare(child, 49));
    TSearchRoot covered("k7/8/1Q6/8/8/8/8/K7 b - - 0 1", 6);
    EXPECT_FALSE(CanBlackReachSquare(covered.Root(), 49));
}

TEST(PromotionStopTests, APawnPromotingAfterACheck)
{
    // White in check by the rook on h1: the check branch alone finds no
    // pawn, since the checker is not on the promotion rank.  The pawn still
    // counts when the black king is far from it, or when White covers b8
    // once the pawn has left.
    struct TCase {
        const char* what;
        const char* fen;
        int pawn; // -1 none
    };
    const TCase cases[] = {
        {"the black king far", "7k/1P6/8/8/8/8/8/K6r w - - 0 1", 49},
        {"the black king near", "3k4/1P6/8/8/8/8/8/K6r w - - 0 1", -1},
        {"near, b8 covered by White", "3k4/BP6/8/8/8/8/8/K6r w - - 0 1", 49},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 5);
        const TChessboard before = position.Root();
        EXPECT_EQ(FindFreelyPromotingPawn(position.Root()), -1);
        EXPECT_EQ(FindPawnPromotingAfterCheck(position.Root()), c.pawn);
        EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof before), 0);
    }
}

TEST(PromotionStopTests, AReplyThatStopsThePromotingPawn)
{
    // The child after a reply that keeps the b7 pawn from promoting freely.
    // White still holds it when it takes the single guard of b8 with check,
    // or answers a check with a check after which the pawn promotes.
    struct TCase {
        const char* what;
        const char* fen;
        int replyTo;
        bool stopped;
    };
    const TCase cases[] = {
        {"Rb6 guards b8", "7k/1P6/1r6/8/8/8/8/K7 w - - 0 1", 41, true},
        {"Rb6 taken with check", "8/1P6/Rr5k/8/8/8/8/K7 w - - 0 1", 41, false},
        {"Rd1+ met by Nxd1+", "8/1P6/8/8/8/2N1k3/8/3r3K w - - 0 1", 3, false},
        {"Rd1+ with no checking answer", "8/1P6/8/8/8/4k3/8/3r3K w - - 0 1", 3, true},
        {"a free pawn left", "7k/1P6/8/8/8/8/8/K7 w - - 0 1", 41, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 5);
        const TChessboard before = position.Root();
        EXPECT_EQ(IsPromotingPawnStopped(position.Root(), 49, c.replyTo), c.stopped);
        EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof before), 0);
    }
}

TEST(PromotionStopTests, WhiteTakesOnASquare)
{
    struct TCase {
        const char* what;
        const char* fen;
        const char* square;
        bool takes;
    } cases[] = {
        // The king stands beside e1, but the rook covers it.
        {"covered beside the king", "7k/8/8/8/8/8/4K3/r3n3 w - - 0 1", "e1", false},
        {"another man takes", "7k/8/8/8/8/8/4K3/r3n2R w - - 0 1", "e1", true},
        {"the king takes an unguarded man", "7k/8/8/8/8/8/4K3/4n3 w - - 0 1", "e1", true},
        // The bishop is pinned by the queen: it takes along the pin line only.
        {"pinned off the line", "7k/8/8/8/1q3n2/8/3B4/4K3 w - - 0 1", "f4", false},
        {"pinned along the line", "7k/8/8/8/1q3n2/8/3B4/4K3 w - - 0 1", "b4", true},
        // Double check by rook and knight: only a king capture.
        {"double check, the king takes", "7k/8/8/8/8/R2n4/4r3/4K3 w - - 0 1", "e2", true},
        {"double check, the rook may not", "7k/8/8/8/8/R2n4/4r3/4K3 w - - 0 1", "d3", false},
        // In check, only the checker may be taken by another man.
        {"check from elsewhere", "4r2k/8/8/8/8/8/n5R1/4K3 w - - 0 1", "a2", false},
        {"the checker", "k3r2R/8/8/8/8/8/8/4K3 w - - 0 1", "e8", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 5);
        TChessboard& b = position.Root();
        EXPECT_EQ(Unchanged(b, [&] { return CanWhiteReachSquare(b, SquareOf(c.square)); }), c.takes);
    }
}

TEST(PromotionStopTests, EnPassantOnlyRightAfterTheDoubleStep)
{
    TSearchRoot root("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", 20);
    TChessboard* afterDouble = PlayLine(root.Root(), {"d7d5"});
    ASSERT_NE(afterDouble, nullptr);
    EXPECT_TRUE(CanWhiteReachSquare(*afterDouble, SquareOf("d5")));
    TSearchRoot later("4k3/8/8/3pP3/8/8/8/4K2R b - - 0 1", 20);
    TChessboard* afterKing = PlayLine(later.Root(), {"e8d8"});
    ASSERT_NE(afterKing, nullptr);
    EXPECT_FALSE(CanWhiteReachSquare(*afterKing, SquareOf("d5")));
    // The pawn on e5 is pinned on its file: leaving it would expose its king.
    TSearchRoot pinned("4r1k1/3p4/8/4P3/8/8/8/4K3 b - - 0 1", 20);
    TChessboard* afterPinned = PlayLine(pinned.Root(), {"d7d5"});
    ASSERT_NE(afterPinned, nullptr);
    EXPECT_FALSE(CanWhiteReachSquare(*afterPinned, SquareOf("d5")));
}

// On every square holding a black man other than the king, the test answers
// whether one of White's legal moves takes that man.
TEST(PromotionStopTests, WhiteTakesExactlyWhereALegalMoveCaptures)
{
    uint32_t seed = 5;
    int squares = 0;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 8, 60, seed++, [&](TChessboard& node) {
            if (node.m_shPliesLeft % 2 == 0 || MayRefuseForMaterial(node))
                return;
            const std::vector<TMove> moves = MovesAcceptedByMaker(node);
            for (int s = 0; s < 64; ++s) {
                if (!IsBlackPiece(node.m_squares[s]) || s == node.BlackKingSquare())
                    continue;
                bool bLegal = false;
                for (const TMove& m : moves) {
                    const bool bEnPassant = node.m_squares[m.m_from] == WHITE_PAWN && m.m_to == s + 8 &&
                                            (m.m_from & 7) != (m.m_to & 7) && node.m_squares[m.m_to] == EMPTY;
                    bLegal |= m.m_to == s || bEnPassant;
                }
                const bool bTakes = Unchanged(node, [&] { return CanWhiteReachSquare(node, s); });
                ASSERT_EQ(bTakes, bLegal) << ToFen(node, true) << " square " << s;
                ++squares;
            }
        });
    EXPECT_GT(squares, 10000);
}
