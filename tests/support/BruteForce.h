#pragma once
#include <cstring>

#include <gtest/gtest.h>

#include "board/Chessboard.h"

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

} // namespace test_support
