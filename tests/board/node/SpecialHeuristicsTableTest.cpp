#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/texts/HeuristicTextPieces.h"
#include "board/node/SpecialHeuristics.h"

// Every named switch reads back through the parser, and every value that is
// not exactly one named bit is "...", which names the lowest unnamed bit.
TEST(SpecialHeuristicsTable, NamesAndParserAgree)
{
    int named = 0;
    for (int i = 0; i < 32; ++i) {
        const uint32_t bit = 1u << i;
        const std::string name = GetSpecialHeuristicName(bit);
        if (name == "...") {
            EXPECT_EQ(FindSpecialHeuristicByName(name), 0x100) << "the lowest bit without a name of its own";
            continue;
        }
        ++named;
        EXPECT_EQ(name.rfind("SH_", 0), 0u) << name;
        EXPECT_EQ(static_cast<uint32_t>(FindSpecialHeuristicByName(name)), bit) << name;
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        EXPECT_EQ(static_cast<uint32_t>(FindSpecialHeuristicByName(lower)), bit) << name;
    }
    EXPECT_EQ(named, 29);
    for (uint32_t value : {0x100u, 0x10000000u, 0x20000000u, 0u, 3u, 0x80000001u})
        EXPECT_STREQ(GetSpecialHeuristicName(value), "...") << value;
    EXPECT_STREQ(GetSpecialHeuristicName(SH_SAVEQUEENROOK), "SH_SAVEQUEEN/ROOK");
    EXPECT_STREQ(GetSpecialHeuristicName(0x80000000u), "SH_ZUGZWANG");
    EXPECT_EQ(FindSpecialHeuristicByName("SH_NOTHING"), -1);
    EXPECT_EQ(FindSpecialHeuristicByName("SH_KEEPKINGONTHEEDG"), -1);
}

TEST(SpecialHeuristicsTable, SquareTextsAndBitSets)
{
    EXPECT_EQ(SquareToText(0), "A1");
    EXPECT_EQ(SquareToText(63), "H8");
    EXPECT_EQ(SquareToText(12), "E2");
    EXPECT_EQ(SquareToText(64), "");
    EXPECT_EQ(SquareToText(255, "none"), "none");

    std::set<uint32_t> bits = {7};
    CollectSpecialHeuristicBits(0x80000201u, bits);
    EXPECT_EQ(bits, (std::set<uint32_t> {0x1, 0x200, 0x80000000u}));
    EXPECT_EQ(*bits.rbegin(), 0x80000000u);
    CollectSpecialHeuristicBits(0, bits);
    EXPECT_TRUE(bits.empty());
}
