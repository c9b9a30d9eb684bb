// White's moves that attack a square, on small fixtures.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/texts/MoveText.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "support/TestMoves.h"
#include "board/nodetests/SquareReach.h"

using test_support::MoveOf;
using test_support::SquareOf;

namespace {

std::set<std::string> Listed(const char* fen, const char* target)
{
    TRootPosition p(fen, 1);
    TMove moves[MOVE_LIST_SIZE];
    const int t = SquareOf(target);
    const int n = GenerateWhiteMovesAttackingSquare(p.Root(), t & 7, t >> 3, moves);
    std::set<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.insert(MoveToCoordinates(moves[i]));
    return texts;
}

} // namespace

TEST(WhiteMovesAttackingSquare, EdgeCases)
{
    using S = std::set<std::string>;
    // A rook on the file: nothing while the file is open, the capture of one
    // black man between, nothing with two men between.
    EXPECT_EQ(Listed("k7/8/8/8/8/8/8/K3R3 w - - 0 1", "e6"), S{});
    EXPECT_EQ(Listed("k7/8/8/8/4n3/8/8/4R1K1 w - - 0 1", "e6"), (S{"e1e4"}));
    EXPECT_EQ(Listed("k7/8/8/4p3/4n3/8/8/4R1K1 w - - 0 1", "e6"), S{});
    // A black man beyond the square leaves the file open already: its
    // capture adds nothing.
    EXPECT_EQ(Listed("k3r3/8/8/8/8/8/8/K3R3 w - - 0 1", "e6"), S{});
    // A pawn's double step past the square uncovers the rook behind it,
    // although the pawn stays on the file.
    EXPECT_TRUE(Listed("k7/8/8/8/8/8/4P3/K3R3 w - - 0 1", "e3").count("e2e4"));
    EXPECT_TRUE(CanWhiteCoverSquareInOneMove(TRootPosition("k7/8/8/8/8/8/4P3/K3R3 w - - 0 1", 1).Root(), 4, 2));
    // A bishop may enter the square and pass it; a white man on the square
    // is passed over and stops the bishop.
    EXPECT_EQ(Listed("k7/8/8/8/8/8/8/K1B5 w - - 0 1", "e3"), (S{"c1d2", "c1e3", "c1f4", "c1g5", "c1h6"}));
    EXPECT_EQ(Listed("k7/8/8/8/8/4N3/8/K1B5 w - - 0 1", "e3"), (S{"c1d2"}));
    // The double step only over two empty squares.
    EXPECT_EQ(Listed("k7/8/8/8/8/8/3P4/K7 w - - 0 1", "e5"), (S{"d2d4"}));
    EXPECT_EQ(Listed("k7/8/8/8/8/3n4/3P4/K7 w - - 0 1", "e5"), S{});
    // Castling for the rook's landing square and the f-file, not elsewhere.
    EXPECT_TRUE(Listed("k7/8/8/8/8/8/8/4K2R w K - 0 1", "f1").count("e1g1"));
    EXPECT_TRUE(Listed("k7/8/8/8/8/8/8/4K2R w K - 0 1", "f5").count("e1g1"));
    EXPECT_FALSE(Listed("k7/8/8/8/8/8/8/4K2R w K - 0 1", "g5").count("e1g1"));
    // A king between a bishop and the square uncovers it by the steps off
    // the diagonal to safe squares and by taking on the square, where the
    // bishop then guards it; the step back towards the bishop still blocks
    // the line.
    EXPECT_EQ(Listed("7k/8/8/8/4r3/3K4/8/1B6 w - - 0 1", "e4"), (S{"d3c3", "d3d2", "d3e4"}));
    // A pawn that cannot push takes on the square in front of its bishop;
    // on a file the rook's man taking on the square still stands on the line.
    EXPECT_EQ(Listed("k7/8/8/8/2pn4/2P5/1B6/K7 w - - 0 1", "d4"), (S{"c3d4"}));
    EXPECT_TRUE(CanWhiteCoverSquareInOneMove(TRootPosition("k7/8/8/8/2pn4/2P5/1B6/K7 w - - 0 1", 1).Root(), 3, 3));
    EXPECT_EQ(Listed("k7/8/8/8/3n4/3K4/8/3R4 w - - 0 1", "d4"), (S{"d3c3", "d3c4", "d3e3", "d3e4"}));
}

TEST(WhiteMovesAttackingSquare, SingleMovesAndCaptures)
{
    // The king steps back along the bishop's diagonal: it still blocks.
    TRootPosition p("7k/8/8/8/4r3/3K4/8/1B6 w - - 0 1", 1);
    TChessboard& b = p.Root();
    EXPECT_FALSE(DoesWhiteMoveCoverSquare(b, MoveOf("d3c2"), SquareOf("e4")));
    EXPECT_TRUE(DoesWhiteMoveCoverSquare(b, MoveOf("d3d2"), SquareOf("e4")));
    // Promotions: a knight a jump away, queen and rook along the file.
    TMove promotions[2];
    EXPECT_EQ(AddPromotionsAttackingSquare(b, 0, 6, 0, 7, 2, 6, promotions), 1);
    EXPECT_EQ(promotions[0].PromotionKind(), KIND_KNIGHT);
    EXPECT_EQ(AddPromotionsAttackingSquare(b, 0, 6, 0, 7, 0, 6, promotions), 2) << "the pawn's own square counts as empty";
    // The moved man taken back on its destination, judged with it lifted
    // from its origin: by the king beside it, not by a man it left behind.
    TRootPosition near("8/8/8/8/8/3k4/4P3/K7 w - - 0 1", 1);
    EXPECT_TRUE(IsBlackMoveLegal(near.Root(), 4, 2, SquareOf("e2")));
    TRootPosition free("k7/8/8/8/8/8/4P3/K7 w - - 0 1", 1);
    EXPECT_FALSE(IsBlackMoveLegal(free.Root(), 4, 3, SquareOf("e2")));
}

namespace {

std::set<std::string> BlackCovers(const char* fen, const char* from, const char* target)
{
    TRootPosition p(fen, 2);
    TMove moves[MOVE_LIST_SIZE];
    const int n = ListBlackMovesToCoverSquare(p.Root(), SquareOf(from), SquareOf(target), moves);
    std::set<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.insert(MoveToCoordinates(moves[i]));
    return texts;
}

} // namespace

TEST(MovesCoveringSquare, BlackCovers)
{
    using S = std::set<std::string>;
    // The rook on the file: the capture of one white man between only.
    EXPECT_EQ(BlackCovers("4k3/8/8/8/4r3/8/8/K7 b - - 0 1", "e4", "e1"), S{});
    EXPECT_EQ(BlackCovers("4k3/8/8/8/4r3/8/4N3/K7 b - - 0 1", "e4", "e1"), (S{"e4e2"}));
    EXPECT_EQ(BlackCovers("4k3/8/8/8/4r3/8/4p3/K7 b - - 0 1", "e4", "e1"), S{});
    // Promotions whose new man attacks a far square, none onto the square.
    EXPECT_EQ(BlackCovers("k7/8/8/8/8/8/1p6/7K b - - 0 1", "b2", "h7"), (S{"b2b1b", "b2b1q"}));
    EXPECT_EQ(BlackCovers("k7/8/8/8/8/8/1p6/7K b - - 0 1", "b2", "b1"), S{});
    // A queen already attacking lists every square it still attacks from.
    const S queen = BlackCovers("k7/8/8/8/q7/8/8/7K b - - 0 1", "a4", "e4");
    for (const char* m : {"a4b4", "a4c4", "a4d4", "a4e4", "a4f4", "a4h4", "a4c6"})
        EXPECT_TRUE(queen.count(m)) << m;
    // The safe list leaves the queen out and drops a knight's cover that a
    // white pawn takes.
    {
        TRootPosition p("k7/8/8/8/q7/8/8/7K b - - 0 1", 2);
        TMove moves[MOVE_LIST_SIZE];
        EXPECT_EQ(ListSafeBlackMovesToCoverSquare(p.Root(), 4, 3, moves, 255), 0);
    }
    {
        TRootPosition p("4k1n1/8/8/4P3/8/8/8/K7 b - - 0 1", 2);
        TMove moves[MOVE_LIST_SIZE];
        const int n = ListSafeBlackMovesToCoverSquare(p.Root(), 3, 4, moves, 255);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(MoveToCoordinates(moves[0]), "g8e7");
    }
}

TEST(MovesCoveringSquare, PinnedPawnsAndTheKingsDiagonal)
{
    auto all = [](const char* fen, const char* target) {
        TRootPosition p(fen, 2);
        TMove moves[MOVE_LIST_SIZE];
        const int t = SquareOf(target);
        const int n = ListAllBlackMovesToCoverSquare(p.Root(), t & 7, t >> 3, moves);
        std::set<std::string> texts;
        for (int i = 0; i < n; ++i)
            texts.insert(MoveToCoordinates(moves[i]));
        return texts;
    };
    // d6 is pinned along the sixth rank by Rh6: d6-d5 is no cover of c4;
    // the king's step to b5 is.
    const auto pinned = all("8/8/k2p3R/8/8/8/8/7K b - - 0 1", "c4");
    EXPECT_FALSE(pinned.count("d6d5"));
    EXPECT_TRUE(pinned.count("a6b5"));
    // Unpinned, the pawn's step covers c4.
    EXPECT_TRUE(all("8/8/k2p4/8/8/8/8/7K b - - 0 1", "c4").count("d6d5"));
    // A pawn below-left of its king with a white man to take on the diagonal
    // is not asked about its pin: exd5 covers c4.
    EXPECT_TRUE(all("8/5k2/4p3/3B4/8/8/8/7K b - - 0 1", "c4").count("e6d5"));
}
