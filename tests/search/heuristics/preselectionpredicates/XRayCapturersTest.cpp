#include <gtest/gtest.h>

#include <vector>

#include "search/heuristics/preselectionpredicates/XRayCapturers.h"
#include "support/BoardFixtures.h"

namespace {

uint8_t Sq(const char* name) { return static_cast<uint8_t>(name[0] - 'a' + 8 * (name[1] - '1')); }

std::vector<int> Capturers(const char* fen, const char* square)
{
    const TChessboard board = test_support::BoardFromFen(fen, 15);
    uint8_t out[64];
    const uint8_t n = ListWhiteCapturersWithXRay(board, Sq(square) & 7, Sq(square) >> 3, out);
    return std::vector<int>(out, out + n);
}

} // namespace

TEST(XRayCapturers, OrderMarksAndPins)
{
    // A pawn with a queen behind it, a knight, a bishop with a queen behind
    // it, a rook: the pieces behind the front ones carry bit 7.
    EXPECT_EQ(Capturers("7k/8/8/8/4n3/3P4/2Q2N2/K3R3 w - - 0 1", "e4"),
              (std::vector<int>{Sq("d3"), Sq("c2") | 0x80, Sq("f2"), Sq("e1")}));
    EXPECT_EQ(Capturers("7k/8/8/5n2/8/3B4/2Q5/K7 w - - 0 1", "f5"),
              (std::vector<int>{Sq("d3"), Sq("c2") | 0x80}));
    // A bishop pinned on the king's file is left out yet screens the queen
    // behind it, which is marked.
    EXPECT_EQ(Capturers("4r2k/8/8/8/8/3n4/4B3/4KQ2 w - - 0 1", "d3"),
              (std::vector<int>{Sq("f1") | 0x80}));
    // The king is never listed.
    EXPECT_TRUE(Capturers("7k/8/8/8/8/8/1n6/K7 w - - 0 1", "b2").empty());
}
