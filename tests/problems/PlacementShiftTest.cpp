#include <gtest/gtest.h>

#include <string>

#include "problems/PlacementShift.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

} // namespace

TEST(PlacementShift, VerticalShiftsLoseTheEdgeRank)
{
    uint8_t lost = 99;
    EXPECT_EQ(ShiftPlacementUp(kStart, lost), "pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8");
    EXPECT_EQ(lost, 8);
    EXPECT_EQ(ShiftPlacementDown(kStart, lost), "8/rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP");
    EXPECT_EQ(lost, 8);
    EXPECT_EQ(ShiftPlacementUp("8/8/8/8/8/8/8/4K3", lost), "8/8/8/8/8/8/4K3/8");
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(ShiftPlacementUp("K7", lost), "");
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(ShiftPlacementDown("", lost), "");
}

TEST(PlacementShift, HorizontalShiftsKeepEightSquaresARank)
{
    uint8_t lost = 99;
    EXPECT_EQ(ShiftPlacementRight("8/3k3R/K7/7p/8/8/8/8", lost), "8/4k3/1K6/8/8/8/8/8");
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(ShiftPlacementLeft("8/3k3R/K7/7p/8/8/8/8", lost), "8/2k3R1/8/6p1/8/8/8/8");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(ShiftPlacementRight(kStart, lost), "1rnbqkbn/1ppppppp/8/8/8/8/1PPPPPPP/1RNBQKBN");
    EXPECT_EQ(lost, 4);
    EXPECT_EQ(ShiftPlacementLeft("1K6/2k5/8/8/8/8/8/8", lost), "K7/1k6/8/8/8/8/8/8");
    EXPECT_EQ(lost, 0);
}

TEST(PlacementShift, DatabaseKeys)
{
    EXPECT_EQ(ExtractProblemDatabaseKey("Some Source 1990 P1234567"), "P1234567");
    EXPECT_EQ(ExtractProblemDatabaseKey("Yacpdb problem 123456"), "Y123456");
    EXPECT_EQ(ExtractProblemDatabaseKey("problem P"), "");
    EXPECT_EQ(ExtractProblemDatabaseKey("problem P12x"), "");
    EXPECT_EQ(ExtractProblemDatabaseKey(""), "");
    EXPECT_EQ(ExtractProblemDatabaseKey("Meson: 0123 (4k3/8/8/8/8/8/8/4K3 w - - 0 1)"), "M0123");
    EXPECT_EQ(ExtractProblemDatabaseKey("Meson: 0123 (4k3/8/8/8/8/8/8/4K4 w)"), "");
    EXPECT_EQ(ExtractWordAfterColon("Meson:   abc def"), "abc");
    EXPECT_EQ(ExtractWordAfterColon("first second"), "first");
}
