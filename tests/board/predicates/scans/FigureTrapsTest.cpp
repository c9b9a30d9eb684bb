#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/texts/RootPosition.h"
#include "board/texts/SquareNames.h"
#include "board/predicates/scans/FigureTraps.h"
#include "support/RandomPlay.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

bool QueenTrapped(TChessboard& b, const char* square, TSquareList* pEscapes = nullptr)
{
    TSquareList escapes, guards;
    const int s = Sq(square);
    const bool bTrapped = IsBlackQueenTrapped(b, s & 7, s >> 3, escapes, guards) != 0;
    if (pEscapes)
        *pEscapes = escapes;
    return bTrapped;
}

bool RookTrapped(TChessboard& b, const char* square)
{
    TSquareList guards;
    uint8_t nSafe = 0;
    const int s = Sq(square);
    return IsBlackRookTrapped(b, s & 7, s >> 3, nSafe, guards) != 0;
}

bool BishopTrapped(TChessboard& b, const char* square)
{
    TSquareList guards;
    uint8_t nSafe = 0;
    const int s = Sq(square);
    return IsBlackBishopTrapped(b, s & 7, s >> 3, nSafe, guards, true) != 0;
}

} // namespace

TEST(FigureTraps, QueenBoxedInItsCornerIsTrapped)
{
    TRootPosition p("qb5k/pp6/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(QueenTrapped(p.Root(), "a8"));
    EXPECT_TRUE(IsGuardedQueenConfined(p.Root(), Sq("a8")));
}

// A white knight the queen may take where nothing retakes is an escape like
// an empty square: Qxb7 stands safe, and from there b6 frees the queen.
TEST(FigureTraps, AWhiteKnightTheQueenTakesSafelyIsAnEscape)
{
    TRootPosition p("qn6/pN6/8/8/3k4/8/8/7K w - - 0 1");
    TSquareList escapes;
    EXPECT_FALSE(QueenTrapped(p.Root(), "a8", &escapes));
    EXPECT_TRUE(escapes.Holds(static_cast<uint8_t>(Sq("b7"))));
}

TEST(FigureTraps, QueenWithAFarSafeSquareIsFreeAndListsIt)
{
    // The queen on a8 can only go along the 8th rank: the knight takes on
    // b8, the rook on c8, d8 is the first safe square.
    TRootPosition p("q6k/pp1N4/8/8/8/8/8/K1R5 w - - 0 1");
    TSquareList escapes;
    EXPECT_FALSE(QueenTrapped(p.Root(), "a8", &escapes));
    EXPECT_TRUE(escapes.Holds(static_cast<uint8_t>(Sq("a8"))));
    EXPECT_TRUE(escapes.Holds(static_cast<uint8_t>(Sq("d8"))));
    EXPECT_FALSE(escapes.Holds(static_cast<uint8_t>(Sq("b8"))));
    EXPECT_FALSE(escapes.Holds(static_cast<uint8_t>(Sq("c8"))));
}

TEST(FigureTraps, QueenThatTakesAWhiteRookIsFree)
{
    TRootPosition p("qb5k/pp6/8/8/8/8/8/R6K w - - 0 1");
    // The a7 pawn stands between: still trapped.
    EXPECT_TRUE(QueenTrapped(p.Root(), "a8"));
    TRootPosition open("qb5k/1p6/8/8/8/8/8/R6K w - - 0 1");
    EXPECT_FALSE(QueenTrapped(open.Root(), "a8"));
}

TEST(FigureTraps, SquareCoveredByAWhitePawnIsUnsafeEvenWhenDefendedTwice)
{
    // d5 is covered by the pawn on e4 and defended by the black rook and knight.
    TRootPosition p("3r3k/8/4n3/8/4P3/8/8/K7 w - - 0 1");
    TSquareList guards;
    uint8_t bSingle = 7;
    EXPECT_EQ(IsSquareSafeForBlackFigure(p.Root(), 3, 4, 3, 7, bSingle, guards), 0);
    EXPECT_EQ(bSingle, 0);
    EXPECT_TRUE(guards.Holds(static_cast<uint8_t>(Sq("e4"))));
    // A square nothing white reaches is safe.
    EXPECT_EQ(IsSquareSafeForBlackFigure(p.Root(), 0, 4, 3, 7, bSingle, guards), 1);
}

TEST(FigureTraps, GuardPinnedByTheFigureTakesOnceItLeaves)
{
    // The rook on e4 is pinned by the queen itself: once the queen leaves
    // e8 for a4 the rook takes it there, so a4 is no safe square for it.
    TRootPosition pinner("4q2k/8/8/8/4R3/8/8/4K3 w - - 0 1");
    TSquareList guards;
    uint8_t bSingle = 7;
    EXPECT_EQ(IsSquareSafeForBlackFigure(pinner.Root(), 0, 3, 4, 7, bSingle, guards), 0);
}

TEST(FigureTraps, RookThatCanTakeAWhiteFigureIsFree)
{
    // A rook hemmed in on h8's corner by its own men: trapped.
    TRootPosition boxed("6nr/6kp/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(RookTrapped(boxed.Root(), "h8"));
    TRootPosition capture("6Nr/6kp/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(RookTrapped(capture.Root(), "h8"));
}

TEST(FigureTraps, BishopShutInByItsPawns)
{
    TRootPosition boxed("5bk1/4p1p1/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(BishopTrapped(boxed.Root(), "f8"));
    TRootPosition open("5bk1/6p1/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(BishopTrapped(open.Root(), "f8"));
}

// Every test leaves the node byte for byte as it found it, on every path
// (the bare stack answers "mate" to the queen's short search, so the path
// that moves the queen and puts it back runs too).
TEST(FigureTraps, NodesAreLeftByteIdentical)
{
    int tested = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 6, 40, 17, [&](TChessboard& node) {
            for (int s = 0; s < 64; ++s) {
                const TPieceCode code = node.m_squares[s];
                if (code != BLACK_QUEEN && code != BLACK_ROOK && code != BLACK_BISHOP)
                    continue;
                TChessboard before = node;
                IsGuardedQueenConfined(node, s);
                IsGuardedRookConfined(node, s);
                IsGuardedBishopConfined(node, s);
                ASSERT_EQ(std::memcmp(&before, &node, sizeof node), 0) << s;
                ++tested;
            }
        });
    }
    EXPECT_GT(tested, 100);
}
