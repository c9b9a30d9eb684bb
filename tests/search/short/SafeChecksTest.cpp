// The safe-check probes: hand-built cases for their rules, and a twin that
// makes every move of White's men with the makers, keeps the checks and asks
// Black's own accepted replies whether one takes the checking man.

#include <gtest/gtest.h>

#include "search/ShortTestSupport.h"
#include "board/node/SquareList.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/SafeChecks.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/checks/NodeSafeChecks.h"

using namespace test_support;

namespace {

// After White's checking move: Black has an accepted reply that removes the
// man that moved, where removing it can answer the check (a single check by
// that man, or the king taking it).
bool BlackTakesMovedMan(TChessboard& child)
{
    const int t = child.m_lastMove.m_to;
    const bool byMover = child.m_blackKingChecker == t;
    for (const TMove& reply : MovesAcceptedByMaker(child)) {
        const bool takes =
            reply.m_to == t || (child.m_squares[reply.m_from] == BLACK_PAWN && t == reply.m_to + 8 &&
                                ((reply.m_from ^ reply.m_to) & 7) && child.m_squares[reply.m_to] == EMPTY);
        if (takes && (byMover || reply.m_from == child.BlackKingSquare()))
            return true;
    }
    return false;
}

// The slow answer: some move of White's men on `square` (every man when < 0)
// accepted by the maker checks and survives.
bool BruteSafeCheck(TChessboard& node, int square)
{
    TChessboard* white = &node;
    if (!node.IsWhiteToMove()) {
        if (node.m_blackKingChecker >= 0)
            return false;
        TChessboard& pass = CopyToChildSlot(node);
        TMove m = PackMove(static_cast<uint8_t>(node.BlackKingSquare()), static_cast<uint8_t>(node.BlackKingSquare()));
        pass.MakeBlackMove(m, true);
        white = &pass;
    }
    for (const TMove& m : MovesAcceptedByMaker(*white)) {
        if (square >= 0 && m.m_from != square)
            continue;
        TChessboard& child = CopyToChildSlot(*white);
        TMove made = m;
        if (!child.MakeWhiteMove(made) || child.m_blackKingChecker < 0)
            continue;
        if (!BlackTakesMovedMan(child))
            return true;
    }
    return false;
}

} // namespace

TEST(SafeChecks, HandBuiltCases)
{
    struct TCase {
        const char* fen;
        const char* square; // nullptr: every man
        bool expected;
    };
    const TCase cases[] = {
        // No checking move at all.
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", nullptr, false},
        // Empty square and a black man: false.
        {"7k/8/8/8/8/8/8/K6R w - - 0 1", "b2", false},
        {"7k/8/8/8/8/8/1r6/K6R w - - 0 1", "b2", false},
        // A rook check the king can only step away from counts as safe.
        {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", "g1", true},
        // The only check (Rh7+) is met by the king taking the rook.
        {"3r3k/R7/8/8/8/8/8/K7 w - - 0 1", "a7", false},
        // A discovered check whose moving man lands en prise is still safe.
        {"6rk/8/8/8/8/8/7B/K6R w - - 0 1", "h2", true},
        // ... and so is one whose unmasked rook Black can take after every
        // bishop move: only the man that moved is looked at.
        {"7k/8/8/3b4/8/K7/7B/7R w - - 0 1", "h2", true},
        // A queen that masks a rook gets no discovered checks: its own checks
        // only.
        {"k7/8/8/8/8/8/8/QK6 w - - 0 1", "a1", true},
        // A pawn's double step that checks is taken en passant.
        {"8/8/8/5k2/8/8/4P3/K3R3 w - - 0 1", "e2", true},
        {"8/8/8/5k2/3p4/8/4P3/K3R3 w - - 0 1", "e2", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot position(c.fen, 9);
        TChessboard& root = position.Root();
        const bool got = c.square ? CanWhitePieceGiveSafeCheck(root, SquareOf(c.square)) : CanWhiteGiveSafeCheck(root);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(got, BruteSafeCheck(root, c.square ? SquareOf(c.square) : -1));
    }
}

TEST(SafeChecks, EnPassantByTheSecondNeighbourWhenTheFirstIsPinned)
{
    // e2-e4+ against the king on d5; the d4 pawn is pinned on the d-file.
    TSearchRoot first("8/8/8/3k4/3p4/6N1/4P3/K2R4 w - - 0 1", 9);
    EXPECT_TRUE(CanWhitePieceGiveSafeCheck(first.Root(), SquareOf("e2"))) << "the only taker exposes its king";
    TSearchRoot both("8/8/8/3k4/3p1p2/6N1/4P3/K2R4 w - - 0 1", 9);
    EXPECT_FALSE(CanWhitePieceGiveSafeCheck(both.Root(), SquareOf("e2"))) << "f4 takes en passant";
    EXPECT_FALSE(BruteSafeCheck(both.Root(), SquareOf("e2")));
}

TEST(SafeChecks, RepeatingCheckIsSkippedOnlyWithinTheSearchLength)
{
    // Rh2+ Kg8 Rg2+ Kh8: the rook's only check now, Rh2+, brings back the
    // position after the first move.
    TSearchProblem problem;
    problem.m_wPlies = 21;
    TSearchRoot position("7k/8/8/8/8/8/6R1/K7 w - - 0 1", 21);
    position.Root().m_pProblem = &problem;
    TChessboard* node = &position.Root();
    for (const char* m : {"g2h2", "h8g8", "h2g2", "g8h8"})
        node = PlayMove(*node, m);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(CanWhitePieceGiveSafeCheck(*node, SquareOf("g2")));
    EXPECT_TRUE(CanWhitePieceGiveSafeCheck(*node, SquareOf("g2"), 0)) << "without the rule";
    // The repeated node has 20 plies: beyond a search length of 19 it does not
    // count.
    problem.m_wPlies = 19;
    EXPECT_TRUE(CanWhitePieceGiveSafeCheck(*node, SquareOf("g2")));
}

TEST(SafeChecks, BlackToMoveAsksAfterAPassAndNeverRecursesInCheck)
{
    TSearchRoot quiet("7k/8/8/8/8/8/8/K5R1 b - - 0 1", 10);
    EXPECT_TRUE(CanWhitePieceGiveSafeCheck(quiet.Root(), SquareOf("g1")));
    EXPECT_TRUE(CanWhiteGiveSafeCheck(quiet.Root()));
    TSearchRoot checked("7k/8/8/8/8/8/8/K6R b - - 0 1", 10);
    EXPECT_FALSE(CanWhiteGiveSafeCheck(checked.Root()));
    EXPECT_FALSE(CanWhitePieceGiveSafeCheckStatic(checked.Root(), SquareOf("h1")));
}

TEST(SafeChecks, StaticProbeAndCollection)
{
    // The double step is never refuted by en passant here.
    TSearchRoot pawn("8/8/8/5k2/3p4/8/4P3/K3R3 w - - 0 1", 9);
    EXPECT_TRUE(CanWhitePieceGiveSafeCheckStatic(pawn.Root(), SquareOf("e2")));
    // Kings and pawns are never probed; listed squares stay.
    TSearchRoot many("7k/8/8/8/8/8/6P1/KQ4R1 w - - 0 1", 9);
    TSquareList list;
    list.m_squares[0] = SquareOf("b1");
    list.m_nCount = 1;
    EXPECT_EQ(CollectSafeCheckingPieces(many.Root(), list), 2);
    EXPECT_EQ(list.m_squares[1], SquareOf("g1"));
    // A knight that bears on the king's squares but has no check is not
    // listed, nor is a rook whose only check Black takes back.
    TSearchRoot near("7k/8/8/5N2/8/6n1/8/K5R1 w - - 0 1", 9);
    TSquareList none;
    EXPECT_EQ(CollectSafeCheckingPieces(near.Root(), none), 0);
}

TEST(SafeChecks, AgreeWithTheMakersOnRandomNodes)
{
    int nodes = 0;
    uint32_t seed = 3;
    for (const std::string& fen : RandomPlayStartPositions()) {
        SCOPED_TRACE(fen);
        PlayRandomGames(
            fen, 14, 50, seed++,
            [&](TChessboard& node) {
                if (node.m_shPliesLeft < 3 || (!node.IsWhiteToMove() && node.m_blackKingChecker >= 0))
                    return;
                ++nodes;
                ASSERT_EQ(Unchanged(node, [&] { return CanWhiteGiveSafeCheck(node, 0); }), BruteSafeCheck(node, -1));
                for (int s = 0; s < 64; ++s)
                    if (node.m_squares[s] & COLOR_WHITE) {
                        ASSERT_EQ(Unchanged(node, [&] { return CanWhitePieceGiveSafeCheck(node, s, 0); }),
                                  BruteSafeCheck(node, s))
                            << "man on " << s;
                    }
            },
            short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 3000);
}
