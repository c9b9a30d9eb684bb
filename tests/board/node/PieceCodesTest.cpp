#include "board/node/PieceCodes.h"

#include <gtest/gtest.h>

#include <set>

TEST(PieceCodes, ValidPieceCodesAreExactlyTheFourteen)
{
    const std::set<int> valid = {0x00, 0x41, 0x42, 0x44, 0x48, 0x4C, 0x50,
                                 0x81, 0x82, 0x84, 0x88, 0x8C, 0x90, 0xA2};
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(IsValidPieceCode(static_cast<uint8_t>(code)), valid.count(code) == 1) << std::hex << code;
    for (int code : {0x62, 0x40, 0xC1, 0x4E})
        EXPECT_FALSE(IsValidPieceCode(static_cast<uint8_t>(code)));
}
