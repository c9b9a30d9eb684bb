#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "endgame/OnlineTablebase.h"

namespace {

TTablebaseMove Move(uint8_t from, uint8_t to, int8_t result, int16_t dtm)
{
    TTablebaseMove m;
    m.m_from = from;
    m.m_to = to;
    m.m_result = result;
    m.m_dtm = dtm;
    m.m_dtz = 7;
    return m;
}

} // namespace

// The keys of the progress panel's groups, for either side to move.
TEST(TablebaseGroups, KeysByOutcomeAndDistance)
{
    struct {
        int8_t result;
        int16_t dtm;
        int16_t black, white;
    } cases[] = {
        {-2, INT16_MIN, INT16_MIN, INT16_MIN}, // nothing known
        {0, INT16_MIN, 0, 0},                  // a draw without distance
        {-2, 0, 0, 0},
        {-1, INT16_MIN, -32767, 32767},        // a loss without distance
        {1, 0, 32767, -32767},                 // a win without distance
        {1, 5, 5, -5},
        {-1, -4, -4, 5},                       // White: an even distance counts one more
        {-1, -3, -3, 3},
    };
    TRootPosition white("8/8/8/8/3k4/8/8/R6K w - - 0 1");
    TRootPosition black("8/8/8/8/3k4/8/8/R6K b - - 0 1");
    for (const auto& c : cases) {
        TTablebaseAnswer answer;
        answer.m_moves.push_back(Move(0, 8, c.result, c.dtm)); // Ra1-a2
        TTablebaseGroups groups;
        ASSERT_TRUE(GroupMovesByResult(&answer, groups, black.Root()));
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups.begin()->first, c.black) << int(c.result) << " " << c.dtm;
        groups.clear();
        ASSERT_TRUE(GroupMovesByResult(&answer, groups, white.Root()));
        EXPECT_EQ(groups.begin()->first, c.white) << int(c.result) << " " << c.dtm;
        EXPECT_EQ(groups.begin()->second[0].m_sText.empty(), false);
        EXPECT_EQ(groups.begin()->second[0].m_nZeroing, 7);
    }
    TTablebaseGroups groups;
    EXPECT_FALSE(GroupMovesByResult(nullptr, groups, white.Root()));
}
