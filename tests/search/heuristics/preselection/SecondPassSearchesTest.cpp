#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "search/heuristics/preselection/SecondPass.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"
#include "search/heuristics/preselection/SecondPassSearches.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"

using test_support::MoveOf;
using test_support::SquareOf;

namespace {

std::vector<TMove> Listed(const TMove* moves, int n) { return std::vector<TMove>(moves, moves + n); }

bool Holds(const std::vector<TMove>& list, const char* text)
{
    return std::find(list.begin(), list.end(), MoveOf(text)) != list.end();
}

} // namespace

// Against a bare king there is nothing to win but the game: within three
// plies the stored first moves are the oracle's mates in one, and a
// stalemate is no win.
TEST(SecondPassSearches, MaterialWinningMovesCountMatesNotStalemates)
{
    TSearchRoot root("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 13);
    TChessboard& node = root.Root();
    const TChessboard before = node;
    TMove out[MOVE_LIST_SIZE];
    const uint8_t n = FindMaterialWinningMoves(node, 3, 1, 0, out);
    EXPECT_EQ(std::memcmp(&node, &before, sizeof node), 0);
    const std::vector<TMove> found = Listed(out, n);
    EXPECT_TRUE(Holds(found, "c1c8"));
    EXPECT_FALSE(Holds(found, "c1c7")); // stalemate
    std::vector<TMove> keys = test_support::OracleMatingKeys(node, 1);
    ASSERT_EQ(found.size(), keys.size());
    for (const TMove& key : keys)
        EXPECT_TRUE(std::find(found.begin(), found.end(), key) != found.end());
    EXPECT_EQ(FindMaterialWinningMoves(node, 3, 1, 0, nullptr), 1);
    // Two plies short of a mate there is nothing to find.
    TSearchRoot quiet("k7/8/8/8/8/8/8/K1Q5 w - - 0 1", 13);
    EXPECT_EQ(FindMaterialWinningMoves(quiet.Root(), 3, 1, 0, nullptr), 0);
}

// An en-passant capture wins the pawn it takes, like any other capture.
TEST(SecondPassSearches, MaterialWinByEnPassant)
{
    TSearchRoot root("k7/8/8/3pP3/8/8/8/K7 w - d6 0 1", 13);
    TMove out[MOVE_LIST_SIZE];
    const std::vector<TMove> found = Listed(out, FindMaterialWinningMoves(root.Root(), 1, 1, 0, out));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_from, SquareOf("e5"));
    EXPECT_EQ(found[0].m_to, SquareOf("d6"));
}

// The rook that blocks the seventh-rank pawn is taken with four points won
// and Black left bare: a promotion line; a king that takes back spoils it.
// A pawn that promotes at once is no line of its own: with a list nothing is
// stored, without one the answer is yes.
TEST(SecondPassSearches, PromotionLines)
{
    TMove out[MOVE_LIST_SIZE];
    TSearchRoot blocked("1r5R/1P6/8/8/8/8/6k1/K7 w - - 0 1", 15);
    const TChessboard before = blocked.Root();
    const uint8_t n = SearchPromotionLines(blocked.Root(), 9, out, 0);
    EXPECT_EQ(std::memcmp(&blocked.Root(), &before, sizeof before), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(out[0], MoveOf("h8b8"));

    TSearchRoot guarded("1r5R/1Pk5/8/8/8/8/8/K7 w - - 0 1", 15);
    EXPECT_EQ(SearchPromotionLines(guarded.Root(), 9, out, 0), 0);

    TSearchRoot free("8/1P6/8/8/8/8/6k1/K7 w - - 0 1", 15);
    EXPECT_EQ(SearchPromotionLines(free.Root(), 9, out, 0), 0);
    EXPECT_EQ(SearchPromotionLines(free.Root(), 9, nullptr, 0), 1);
}

// A check Black gives by taking en passant is a capture: it is no harmless
// check to pass over, and White, in check with one ply left, has no line.
// Without the en-passant right every reply leaves the a-pawn its step.
TEST(SecondPassSearches, PromotionLinesAnswerEnPassantCheck)
{
    TSearchRoot enPassant("8/P7/7k/8/3pP3/8/5K2/8 b - e3 0 1", 16);
    EXPECT_EQ(SearchPromotionLines(enPassant.Root(), 2, nullptr, 0), 0);
    TSearchRoot quiet("8/P7/7k/8/3pP3/8/5K2/8 b - - 0 1", 16);
    EXPECT_EQ(SearchPromotionLines(quiet.Root(), 2, nullptr, 0), 1);
}

// The man on the promotion square is taken in the order of White's moves
// onto a square, knights before line pieces, not in board order: both
// captures win the rook, the knight's is stored first.
TEST(SecondPassSearches, PromotionLinesTakeTheBlockerKnightFirst)
{
    TMove out[MOVE_LIST_SIZE];
    TSearchRoot root("1r6/1P6/N7/8/6k1/8/7B/K7 w - - 0 1", 15);
    const std::vector<TMove> found = Listed(out, SearchPromotionLines(root.Root(), 9, out, 0));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], MoveOf("a6b8"));
    EXPECT_EQ(found[1], MoveOf("h2b8"));
}

// Without a seventh-rank pawn the lines start with White's captures of
// Black's officers: by a rook, by the king beside an unguarded rook, and not
// by the king beside a rook that the black king guards (the pawn keeps
// White's material above the bare king).
TEST(SecondPassSearches, PromotionLinesCaptureTheLastOfficer)
{
    TMove out[MOVE_LIST_SIZE];
    TSearchRoot rook("8/8/8/8/r5k1/8/8/R6K w - - 0 1", 15);
    std::vector<TMove> found = Listed(out, SearchPromotionLines(rook.Root(), 9, out, 0));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], MoveOf("a1a4"));

    TSearchRoot king("4k3/8/8/8/8/8/1r5P/K7 w - - 0 1", 15);
    found = Listed(out, SearchPromotionLines(king.Root(), 9, out, 0));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], MoveOf("a1b2"));

    TSearchRoot guarded("8/8/8/8/8/2k5/1r5P/K7 w - - 0 1", 15);
    EXPECT_EQ(SearchPromotionLines(guarded.Root(), 9, out, 0), 0);
}

// The black bishop's moves to a square of its colour beside its king, the
// white queen lifted: one along an open diagonal, two round a corner, none
// behind its own pawn.
TEST(SecondPassSearches, BishopRace)
{
    const struct {
        const char* fen;
        const char* bishop;
        uint8_t value;
    } cases[] = {
        {"4k3/8/8/8/b7/8/8/K6Q w - - 0 1", "a4", 1},
        {"4k3/8/8/8/8/8/7b/K6Q w - - 0 1", "h2", 2},
        {"4k3/8/8/8/8/8/1p6/b3K2Q w - - 0 1", "a1", 255},
        // The queen on the way is lifted.
        {"7k/8/8/3Q4/8/8/b7/4K3 w - - 0 1", "a2", 1},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 17);
        TChessboard& node = root.Root();
        const TChessboard before = node;
        int queen = 0;
        while (queen < 64 && node.m_squares[queen] != WHITE_QUEEN)
            ++queen;
        EXPECT_EQ(GetBishopRaceValue(node, SquareOf(c.bishop), queen), c.value) << c.fen;
        EXPECT_EQ(std::memcmp(&node, &before, sizeof node), 0) << c.fen;
    }
}

// One other man reaching the square is enough; the only one standing on the
// from-square is not.
TEST(SecondPassSearches, SquareReachableByOtherWhitePiece)
{
    TSearchRoot root("7k/8/8/8/8/8/4K3/R6R w - - 0 1", 13);
    const TChessboard& node = root.Root();
    EXPECT_TRUE(IsSquareReachableByOtherWhitePiece(node, SquareOf("d1"), SquareOf("a1")));
    EXPECT_FALSE(IsSquareReachableByOtherWhitePiece(node, SquareOf("a5"), SquareOf("a1")));
    EXPECT_TRUE(IsSquareReachableByOtherWhitePiece(node, SquareOf("a5"), SquareOf("h1")));
    EXPECT_FALSE(IsSquareReachableByOtherWhitePiece(node, SquareOf("b3"), SquareOf("a1")));
}

// A move in the promotion-line list and in the bare-pawns list gets -5 and
// -2; one in the list against officers gets what it takes, less its check
// and 9.
TEST(SecondPassSearches, SearchListMoves)
{
    TSecondPassNode v;
    v.promotionLineMoves[0] = MoveOf("h8b8");
    v.nPromotionLines = 1;
    v.materialWinMovesB[0] = MoveOf("a1a2");
    v.materialWinMovesB[1] = MoveOf("h8b8");
    v.nMaterialWinsB = 2;
    v.materialWinMovesA[0] = MoveOf("c3d5");
    v.nMaterialWinsA = 1;
    TSecondPassMove both;
    both.move = MoveOf("h8b8");
    ScoreSearchListMoves(v, both);
    EXPECT_EQ(both.bonusCount, -7);
    TSecondPassMove win;
    win.move = MoveOf("c3d5");
    win.capturedValue = 5;
    win.checkClass = 2;
    ScoreSearchListMoves(v, win);
    EXPECT_EQ(win.bonusCount, 5 - 2 - 9);
    TSecondPassMove other;
    other.move = MoveOf("c3e4");
    ScoreSearchListMoves(v, other);
    EXPECT_EQ(other.bonusCount, 0);
}

// A bishop's steps onto inner squares: never onto the edge, never onto its
// own men, and a pinned bishop only along its pin.
TEST(SecondPassSearches, InnerDiagonalStep)
{
    const struct {
        const char* fen;
        const char* bishop;
        bool bStep;
    } cases[] = {
        {"7k/8/8/8/8/8/1B6/6K1 w - - 0 1", "b2", true},          // c3
        {"7k/8/8/8/8/2P5/1B6/6K1 w - - 0 1", "b2", false},       // c3 taken, a1, a3, c1 on the edge
        {"7k/8/8/8/8/8/8/B5K1 w - - 0 1", "a1", true},           // b2
        {"7k/8/8/8/8/2r5/2B5/2K5 w - - 0 1", "c2", false},       // pinned on the file
        {"7k/8/8/8/3b4/8/1B6/K7 w - - 0 1", "b2", true},         // pinned on the diagonal: c3 along it
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 13);
        EXPECT_EQ(HasInnerDiagonalStep(root.Root(), SquareOf(c.bishop)), c.bStep) << c.fen;
    }
}

// A white queen only the black king attacks, protected: not hanging; one a
// black knight attacks: hanging, protected or not; a rook a black rook
// attacks only where nothing defends it.
TEST(SecondPassSearches, HangingWhiteOfficer)
{
    const struct {
        const char* fen;
        uint8_t square;
    } cases[] = {
        {"8/8/3k4/4Q3/8/8/8/4R1K1 b - - 0 1", NO_SQUARE},
        {"8/8/3k4/4Q3/8/8/8/6K1 b - - 0 1", static_cast<uint8_t>(SquareOf("e5"))},
        {"7k/8/8/4Q3/2n5/8/8/4R1K1 b - - 0 1", static_cast<uint8_t>(SquareOf("e5"))},
        {"7k/8/8/r3R3/8/8/8/4R1K1 b - - 0 1", NO_SQUARE},
        {"7k/8/8/r3R3/8/8/8/6K1 b - - 0 1", static_cast<uint8_t>(SquareOf("e5"))},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 12);
        EXPECT_EQ(FindHangingWhiteOfficer(root.Root()), c.square) << c.fen;
    }
}

// The new queen on b8 guards the hanging rook b4 through Black's only
// officer, the rook b6, and Black's only way back onto b8 is that rook,
// which White then takes: the promotion wins the rook back.  Not when a
// pawn can take on b4 as well, nor for a move that promotes nothing.
TEST(SecondPassSearches, PromotionCoversHangingOfficer)
{
    const struct {
        const char* fen;
        const char* move;
        bool bCovers;
    } cases[] = {
        {"8/1P6/1r5k/8/1R6/8/8/K7 w - - 0 1", "b7b8q", true},
        {"8/1P6/1r5k/p7/1R6/8/8/K7 w - - 0 1", "b7b8q", false},
        {"8/1P6/1r5k/8/1R6/8/8/K7 w - - 0 1", "a1a2", false},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 13);
        TChessboard* child = test_support::PlayMove(root.Root(), c.move);
        ASSERT_NE(child, nullptr) << c.fen;
        EXPECT_EQ(DoesPromotionCoverHangingOfficer(*child, MoveOf(c.move), SquareOf("b4"), 5), c.bCovers)
            << c.fen << " " << c.move;
    }
}

// White may take Black's lone knight with the queen or the rook, and the
// pawn's target d5 then stays White's: the black pawn there can only step to
// d4 or take on e4, squares no white man reaches, and nothing else of
// Black's comes near d5.  A black pawn on c6 keeps d5 contested.  A bishop
// behind the queen counts as the second man on g5; the queen alone is too
// few.
TEST(SecondPassSearches, LoneOfficerWonWhenBlackCannotContestTheTarget)
{
    struct TCase {
        const char* fen;
        bool won;
    } const cases[] = {
        {"k7/8/8/3p2n1/4P3/8/3Q4/6RK w - - 0 1", true},
        {"k7/8/2p5/3p2n1/4P3/8/3Q4/6RK w - - 0 1", false},
        {"k7/8/8/3p2n1/4P3/8/3Q4/2B4K w - - 0 1", true},
        {"k7/8/8/3p2n1/4P3/8/3Q4/7K w - - 0 1", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot root(c.fen, 13);
        EXPECT_EQ(CanWinLoneBlackOfficerAfterPawnCapture(root.Root(), MoveOf("e4d5")), c.won);
    }
}

// Taking the pushed b4 pawn with the king on b3: the checked black king on
// h7 keeps no square when the rook on h1 still guards h8 and h6 beyond it
// (the king leaves its square, so it shields nothing), and the rook on g1
// holds the g-file.  Without that rook the g-file is free.
TEST(SecondPassSearches, StalemateTrapCountsFlightsWithTheKingLifted)
{
    struct TCase {
        const char* fen;
        bool bTrap;
    } const cases[] = {
        {"8/7k/8/8/1p6/8/K7/6RR b - - 0 1", true},
        {"8/7k/8/8/1p6/8/K7/7R b - - 0 1", false},
    };
    const uint8_t capturers[1] = {static_cast<uint8_t>(SquareOf("a2"))};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot root(c.fen, 8);
        const std::string before(reinterpret_cast<const char*>(root.Root().m_squares), 64);
        EXPECT_EQ(IsStalemateTrapOnPushSquare(root.Root(), 1, 3, capturers, 1), c.bTrap);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(root.Root().m_squares), 64), before);
    }
}
