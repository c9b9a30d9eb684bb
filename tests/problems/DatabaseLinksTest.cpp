// Descriptions split into plain text and links to problem databases.
#include <gtest/gtest.h>

#include "problems/DatabaseLinks.h"

namespace {

TDatabaseAddresses Addresses()
{
    TDatabaseAddresses a;
    a.m_sYacpdb = "https://y.example";
    a.m_sPdb = "https://p.example";
    return a;
}

std::vector<std::pair<std::string, std::string>> Split(const std::string& text)
{
    std::vector<TDescriptionSegment> segments;
    BuildProblemDatabaseUrl(text, segments, Addresses());
    std::vector<std::pair<std::string, std::string>> out;
    for (const TDescriptionSegment& s : segments)
        out.emplace_back(s.m_sText, s.m_sAddress);
    return out;
}

using TSplit = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(DatabaseLinks, KeysAndAddressesBecomeLinks)
{
    EXPECT_EQ(Split("Source Y123 here"),
              (TSplit{{"Source ", ""}, {"Y123", "https://y.example/?id=123"}, {" here", ""}}));
    EXPECT_TRUE(Split("Source y123").empty());
    EXPECT_EQ(Split("yacpdb=77"), (TSplit{{"yacpdb=77", "https://y.example/?id=77"}}));
    EXPECT_TRUE(Split("YACPDB=x1").empty());
    EXPECT_TRUE(Split("X1P2").empty());
    EXPECT_TRUE(Split("PX").empty());
    EXPECT_EQ(Split("a P12 b Y3"), (TSplit{{"a ", ""},
                                          {"P12", "https://p.example/search.jsp?expression=PROBID='P12'"},
                                          {" b ", ""},
                                          {"Y3", "https://y.example/?id=3"}}));
    // A letter of any script before the key's letter makes it part of a word;
    // a sign or a blank does not.
    EXPECT_TRUE(Split("ÄP123").empty());
    EXPECT_TRUE(Split("żY5 and ЖP7").empty());
    EXPECT_EQ(Split("«P12»"), (TSplit{{"«", ""},
                                     {"P12", "https://p.example/search.jsp?expression=PROBID='P12'"},
                                     {"»", ""}}));
    // A service without an address stays plain text.
    EXPECT_TRUE(Split("Meson M55").empty());
    // A web address ends at a comma here, at the blank for the first-link split.
    EXPECT_EQ(Split("see http://a.example/x,y"), (TSplit{{"see ", ""}, {"http://a.example/x", "http://a.example/x"}, {",y", ""}}));
    std::vector<TDescriptionSegment> first;
    ASSERT_TRUE(OpenProblemDatabaseLink("see http://a.example/x,y z", first));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1].m_sAddress, "http://a.example/x,y");
    EXPECT_FALSE(OpenProblemDatabaseLink("no address", first));
}

TEST(DatabaseLinks, ShorteningKeepsWhatStillShows)
{
    std::vector<TDescriptionSegment> s;
    ASSERT_TRUE(BuildProblemDatabaseUrl("Y123 long description text", s, Addresses()));
    std::vector<TDescriptionSegment> inPlain = s;
    EXPECT_TRUE(UpdateDescriptionSegments(inPlain, "Y123 long...", false));
    ASSERT_EQ(inPlain.size(), 2u);
    EXPECT_EQ(inPlain[1].m_sText, " long...");
    EXPECT_FALSE(inPlain[0].m_sAddress.empty());

    std::vector<TDescriptionSegment> inLink = s;
    EXPECT_TRUE(UpdateDescriptionSegments(inLink, "Y1...", false));
    ASSERT_EQ(inLink.size(), 1u);
    EXPECT_EQ(inLink[0].m_sText, "Y1...");
    EXPECT_EQ(inLink[0].m_sAddress, "https://y.example/?id=123");

    std::vector<TDescriptionSegment> before;
    ASSERT_TRUE(BuildProblemDatabaseUrl("Some text Y123", before, Addresses()));
    std::vector<TDescriptionSegment> kept = before;
    EXPECT_FALSE(UpdateDescriptionSegments(kept, "Some...", false));
    EXPECT_EQ(kept.size(), before.size());
    EXPECT_TRUE(UpdateDescriptionSegments(kept, "Some...", true));
    EXPECT_EQ(kept.size(), 1u);
}
