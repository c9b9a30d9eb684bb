#include "board/LangText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/Options.h"
#include "platform/SystemInfo.h"

TEST(LangText, ChoosesByLanguageId)
{
    const int32_t saved = LanguageId.load();
    const char* pl = "Tak";
    const char* en = "Yes";
    const char* uk = "Так";
    struct TCase {
        int32_t m_language;
        const char* m_expected;
    };
    for (const TCase& c : {TCase {0, pl}, TCase {1, en}, TCase {2, uk}, TCase {7, en}, TCase {-1, en}}) {
        LanguageId = c.m_language;
        EXPECT_EQ(GetLangText(pl, en, uk), c.m_expected) << c.m_language; // the same pointer, not a copy
        std::string a = "a", b = "b", d = "d";
        EXPECT_EQ(GetLangText(a, b, d).data(), (c.m_expected == pl ? a : c.m_expected == uk ? d : b).data());
    }
    LanguageId = saved;
}

TEST(LangText, ThreadsText)
{
    EXPECT_EQ(GetThreadsText(2, 8, 1), "AllSolutions, 8thrd(s)");
    EXPECT_EQ(GetThreadsText(0, 4, 2), " 4^2thrd(s)");
    EXPECT_EQ(GetThreadsText(1, 12, 3), "SnglSolution,12^3thrd(s)");
    EXPECT_EQ(GetThreadsText(5, 1, 0), "SnglSolution, 1thrd(s)");
    EXPECT_EQ(GetThreadsText(6, 100, 1), "AllSolutions,100thrd(s)");
    EXPECT_EQ(GetThreadsText(3, 2, 1), " 2thrd(s)");
}

TEST(LangText, ValidPieceCodesAreExactlyTheFourteen)
{
    const std::set<int> valid = {0x00, 0x41, 0x42, 0x44, 0x48, 0x4C, 0x50,
                                 0x81, 0x82, 0x84, 0x88, 0x8C, 0x90, 0xA2};
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(IsValidPieceCode(static_cast<uint8_t>(code)), valid.count(code) == 1) << std::hex << code;
    for (int code : {0x62, 0x40, 0xC1, 0x4E})
        EXPECT_FALSE(IsValidPieceCode(static_cast<uint8_t>(code)));
}

TEST(LangText, ProcessorCounts)
{
    const uint32_t logical = GetProcessorCoreCount(true, false);
    const uint32_t cores = GetProcessorCoreCount(false, true);
    EXPECT_EQ(logical, platform::GetLogicalProcessorCount());
    EXPECT_GE(cores, 1u);
    EXPECT_LE(cores, logical);
    if (logical == 1) {
        EXPECT_EQ(cores, 1u);
    }
    EXPECT_EQ(GetProcessorCoreCount(true, true), logical);
    EXPECT_EQ(ProcessorCoreCount.load(), cores);
    EXPECT_EQ(LogicalProcessorCount.load(), logical);
}
