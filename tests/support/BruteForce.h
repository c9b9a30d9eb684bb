#pragma once
#include <cstring>

#include <gtest/gtest.h>

#include "board/node/Chessboard.h"

namespace test_support {

// Runs the call and fails when it changed the node.
template <class F>
auto Unchanged(TChessboard& node, F&& call)
{
    unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, &node, sizeof node);
    auto result = call();
    EXPECT_EQ(std::memcmp(before, &node, sizeof node), 0) << "the node changed";
    return result;
}

// Whether a man of one colour (its king only when withKing) attacks the
// square, found from the moves its men would have if an enemy man stood there.
bool AttackedByMoves(const TChessboard& node, int s, bool byWhite, bool withKing = true);
// The squares of all the men of that colour that attack s, found the same way.
uint64_t AttackersByMoves(const TChessboard& node, int s, bool byWhite);

// White's captures that the maker refuses for the material they leave make
// the legal moves of a node differ from the maker's; such endings are left
// out of the comparisons: bishops against a last black man, and knights
// alone against queens and rooks once no pawn is left.
bool MayRefuseForMaterial(const TChessboard& node);

} // namespace test_support
