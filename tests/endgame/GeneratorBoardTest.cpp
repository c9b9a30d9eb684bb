// The table generator's own board: its mate in one against a bare reading
// of the position.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "endgame/GeneratorBoard.h"

using namespace generator_board;

namespace {

TGenBoard Board(std::initializer_list<std::pair<int, uint8_t>> men)
{
    TGenBoard b;
    std::memset(b.sq, 0, sizeof b.sq);
    for (const auto& [square, code] : men) {
        b.sq[square] = code;
        if (code == WHITE_KING)
            b.wk = square;
        if (code == BLACK_KING)
            b.bk = square;
    }
    return b;
}

} // namespace

// 1.a2-a4+ against the king on b5: with a black pawn on b4, bxa3 en passant
// answers the check, so there is no mate in one; with the pawn on c4 instead
// and b4 covered by a knight, a4 mates.
TEST(GeneratorBoard, AnEnPassantCaptureEscapesTheMateInOne)
{
    const int a2 = 8, a7 = 48, b4 = 25, b5 = 33, c4 = 26, d3 = 19, d5 = 35;
    TGenBoard taken = Board({{d5, WHITE_KING}, {a7, WHITE_QUEEN}, {a2, WHITE_PAWN}, {b5, BLACK_KING}, {b4, BLACK_PAWN}});
    EXPECT_FALSE(MateInOne(taken));
    TGenBoard mated = Board({{d5, WHITE_KING}, {a7, WHITE_QUEEN}, {a2, WHITE_PAWN}, {d3, WHITE_KNIGHT}, {b5, BLACK_KING},
                             {c4, BLACK_PAWN}});
    EXPECT_TRUE(MateInOne(mated));
    // The boards are as they were.
    EXPECT_EQ(taken.sq[a2], WHITE_PAWN);
    EXPECT_EQ(taken.sq[b4], BLACK_PAWN);
}

// The check test of the fixed-square filling: a queen that checks from
// between a rook and the king gives no discovered check, though the rook
// would check were the queen lifted; a knight leaving the rook's line does,
// and so does a knight that checks as well.
TEST(GeneratorBoard, ACheckByAnotherManIsOnlyARealDiscoveredOne)
{
    const int a1 = 0, a4 = 24, c3 = 18, e4 = 28, f3 = 21, f5 = 37, g6 = 46, h4 = 31;
    TGenBoard between = Board({{a1, WHITE_KING}, {a4, WHITE_ROOK}, {e4, WHITE_QUEEN}, {h4, BLACK_KING}});
    EXPECT_FALSE(IsCheckByAnotherMan(between, e4));
    EXPECT_EQ(between.sq[e4], WHITE_QUEEN);
    TGenBoard uncovered = Board({{a1, WHITE_KING}, {a4, WHITE_ROOK}, {c3, WHITE_KNIGHT}, {h4, BLACK_KING}});
    EXPECT_TRUE(IsCheckByAnotherMan(uncovered, c3));
    TGenBoard twice = Board({{a1, WHITE_KING}, {a4, WHITE_ROOK}, {f5, WHITE_KNIGHT}, {h4, BLACK_KING}});
    EXPECT_TRUE(IsCheckByAnotherMan(twice, f5));
    TGenBoard direct = Board({{a1, WHITE_KING}, {g6, WHITE_KNIGHT}, {f3, WHITE_ROOK}, {h4, BLACK_KING}});
    EXPECT_FALSE(IsCheckByAnotherMan(direct, g6));
}
