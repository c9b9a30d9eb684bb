#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProblemTestSupport.h"
#include "problems/ProblemLexer.h"

using problem_test::ErrorOf;

namespace {

// Every token up to the end of the text.
std::vector<std::string> Tokens(const std::string& text, bool bSpecialLines = false)
{
    std::vector<std::string> tokens;
    const char* p = text.c_str();
    for (std::string t = TProblemLexer::NextToken(p, false, bSpecialLines); !t.empty();
         t = TProblemLexer::NextToken(p, false, bSpecialLines))
        tokens.push_back(t);
    return tokens;
}

using V = std::vector<std::string>;

} // namespace

TEST(ProblemLexer, SplitsIdentifiersAndSingleCharacters)
{
    EXPECT_EQ(Tokens("e2-e4"), (V{"e2", "-", "e4"}));
    EXPECT_EQ(Tokens("s#3"), (V{"s", "#", "3"}));
    EXPECT_EQ(Tokens("THREADS 4^2 SH_KEEPKINGONTHEEDGE"), (V{"THREADS", "4^2", "SH_KEEPKINGONTHEEDGE"}));
    EXPECT_EQ(Tokens("Ke1,Qd1"), (V{"Ke1", ",", "Qd1"}));
    EXPECT_EQ(Tokens("_x ^y"), (V{"_", "x", "^", "y"}));
    // Blanks: tab, line feed, carriage return, space and 0xA0.
    EXPECT_EQ(Tokens("\ta\r\n b\xA0" "c"), (V{"a", "b", "c"}));
    // A UTF-8 letter is one token per byte, never part of an identifier.
    EXPECT_EQ(Tokens("a\xC5\x82z"), (V{"a", "\xC5", "\x82", "z"}));
}

TEST(ProblemLexer, CommentsAndSpecialLines)
{
    const std::string text = "a /* x */ b // c\n//#TAGS\n//!VARIANTS\n//@SortIndications: 1.e4\n//@other\nz";
    EXPECT_EQ(Tokens(text), (V{"a", "b", "z"}));
    EXPECT_EQ(Tokens(text, true), (V{"a", "b", "//#TAGS", "//!VARIANTS", "//@SortIndications: 1.e4", "z"}));
    // The marker is compared without regard to case; the rest of the line comes along.
    EXPECT_EQ(Tokens("//@sortindicationsXYZ", true), (V{"//@sortindicationsXYZ"}));
    // A special line on the last line without a line feed.
    EXPECT_EQ(Tokens("//!END", true), (V{"//!END"}));
    // Trimmed tokens lose a carriage return and what follows.
    const char* p = "//#tag\r\nx";
    EXPECT_EQ(TProblemLexer::NextTokenTrimmed(p, true, true), "//#tag");
}

TEST(ProblemLexer, EndOfTextAndErrors)
{
    struct Case {
        const char* text;
        bool bEndIsError;
        const char* expected; // the message, or the token when no error
    } cases[] = {
        {"  ", true, "Unexpected end of file."},
        {"  ", false, ""},
        {"/* open", true, "Unexpected end of file before comment closed."},
        {"/* open", false, ""},
        {"// last line", true, "Unexpected end of file before comment closed."},
        {"// last line", false, ""},
        {"/x", false, "Unexpected lexem (slash)."},
        {"a/", false, "a"},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        std::string token;
        const std::string error = ErrorOf([&] { token = TProblemLexer::NextToken(p, c.bEndIsError, false); });
        EXPECT_EQ(error.empty() ? token : error, c.expected) << c.text;
    }
    const char* p = "/";
    EXPECT_EQ(ErrorOf([&] { TProblemLexer::NextToken(p, false, false); }), "Unexpected lexem (slash).");
    p = ":";
    EXPECT_EQ(ErrorOf([&] { TProblemLexer::ReadIdentifier(p); }), "Alphanumeric identifier expected. Found: :");
    p = "";
    EXPECT_EQ(ErrorOf([&] { TProblemLexer::ReadIdentifier(p); }), "Unexpected end of file.");
}

TEST(ProblemLexer, WordReaders)
{
    const char* p = "  rnbqkbnr/pppppppp/8  w";
    EXPECT_EQ(TProblemLexer::ReadPlacementWord(p), "rnbqkbnr/pppppppp/8");
    EXPECT_EQ(*p, 'w');
    p = "   ";
    EXPECT_EQ(ErrorOf([&] { TProblemLexer::ReadPlacementWord(p); }), "Unexpected end of file.");
    p = " 8/8  ";
    EXPECT_EQ(ErrorOf([&] { TProblemLexer::ReadPlacementWord(p); }), "Unexpected end of file.");
    p = " - x";
    EXPECT_EQ(TProblemLexer::ReadPlacementWord(p), "");

    p = " \t4k3/8 w";
    EXPECT_EQ(TProblemLexer::ReadFenWord(p), "4k3/8");
    EXPECT_EQ(*p, ' ');
    p = "  \n4k3";
    EXPECT_EQ(TProblemLexer::ReadFenWord(p), "");

    EXPECT_TRUE(TProblemLexer::IsCloseBraceNext(" \t\n }"));
    EXPECT_FALSE(TProblemLexer::IsCloseBraceNext("\r}"));
    EXPECT_FALSE(TProblemLexer::IsCloseBraceNext(" K"));
}
