// The problem's working sort indications as the search receives them.
#include <gtest/gtest.h>

#include "problems/ChessProblem.h"
#include "problems/SearchSortIndications.h"

namespace {

TSortIndicationEntry Entry(const char* text)
{
    TSortIndicationEntry e;
    TSortIndications::ParseEntry(e, text);
    return e;
}

} // namespace

TEST(SearchSortIndications, EveryEntryReachesThePreselectionOnlyNamedOnesTheForcedMateSearch)
{
    TChessProblem problem;
    TVariant line;
    line.m_sName = "main";
    line.m_Moves = {TVariantMove{TMove{12, 28, 0, 0}, "e4", ""}, TVariantMove{TMove{52, 36, 0, 0}, "e5", ""}};
    problem.m_Variants["main"] = line;

    TSortIndicationEntry labelled = Entry("1.Kd4-e5");
    labelled.m_sLabel = "8/8/8/8/3K4/8/8/k7";
    TSortIndicationEntry fromLine = Entry("2.e4");
    fromLine.m_bFromText = false;
    fromLine.m_sVariantName = "main";
    TSortIndicationEntry again = Entry("3.e5");
    again.m_bFromText = false;
    again.m_sVariantName = "main";
    TSortIndications& given = problem.m_PredefinedSortIndications;
    for (const TSortIndicationEntry& e : {labelled, Entry("~1.Ra1-a8"), fromLine, again, Entry("Qh5+")})
        given.AddEntry(e);

    problem.m_SearchSortIndications.m_Rules[7].push_back({}); // replaced, not added to
    HandSortIndicationsToSearch(problem);
    const TSearchSortIndications& si = problem.m_SearchSortIndications;
    EXPECT_EQ(si.m_byMaxLetters, 2);
    ASSERT_EQ(si.m_Rules.size(), 4u);
    ASSERT_EQ(si.m_Rules.at(1).size(), 2u);
    const TSortIndication& king = si.m_Rules.at(1)[0];
    EXPECT_EQ(king.m_sqFrom, 27);
    EXPECT_EQ(king.m_sqTo, 36);
    EXPECT_EQ(king.m_strPattern, labelled.m_sLabel);
    EXPECT_EQ(king.m_byPatternLetters, 2);
    EXPECT_TRUE(si.m_Rules.at(1)[1].m_bTilde);
    EXPECT_EQ(si.m_Rules.at(0).at(0).m_byChecks, 1);
    // Both entries of the variant share one copy of its line.
    const TSortVariant* pLine = si.m_Rules.at(2).at(0).m_pVariant;
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(si.m_Rules.at(3).at(0).m_pVariant, pLine);
    ASSERT_EQ(pLine->size(), 2u);
    EXPECT_EQ((*pLine)[1], (TMove{52, 36, 0, 0}));
    EXPECT_EQ(si.m_RuleVariants.size(), 1u);
    EXPECT_EQ(si.m_Rules.at(0).at(0).m_pVariant, nullptr);

}
