#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "problems/TextUtilities.h"

TEST(TextUtilities, TrimAndSplit)
{
    EXPECT_EQ(TrimLeadingSpaces("   "), "");
    EXPECT_EQ(TrimLeadingSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimLeadingSpaces("\ta "), "\ta");
    EXPECT_EQ(TrimLeadingCharW(">>x>>", '>'), "x");
    EXPECT_EQ(TrimLeadingCharW(">żółw>", '>'), "żółw");

    std::vector<std::string> pieces;
    SplitByChar("a;;b;", ';', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", ""}));
    pieces.clear();
    SplitByChar("abc", ';', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"abc"}));

    // Fields at any of several delimiters: a leading one gives an empty first
    // field, a trailing one none; the vector is emptied first, unlike the
    // single-character split, which appends and keeps a trailing empty piece.
    for (const auto& [text, fields] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {",a;;b,", {"", "a", "", "b"}}, {"abc", {"abc"}}, {"", {}}, {";", {""}}, {"a;b", {"a", "b"}}}) {
        pieces = {"stale"};
        SplitString(text, pieces, ",;");
        EXPECT_EQ(pieces, fields) << text;
    }
    pieces.clear();
    SplitByChar(",a;", ';', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{",a", ""}));

    SplitAtSpaces("one  two ", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"one", "", "two"}));
    SplitAtSpaces("", pieces);
    EXPECT_TRUE(pieces.empty());

    std::string w = "a-ą-c";
    RemoveCharW(w, '-');
    EXPECT_EQ(w, "aąc");
    EXPECT_EQ(CountLetters("a1B2 ą"), 2);
}

TEST(TextUtilities, Numbers)
{
    EXPECT_EQ(FormatNumberZeroPadded(7, 3), "007");
    EXPECT_EQ(FormatNumberZeroPadded(7, 0), "7");
    EXPECT_EQ(FormatNumberZeroPadded(1234, 2), "1234");
    EXPECT_EQ(FormatNumberW(42), L"42");
    EXPECT_EQ(PadToTwoDigits(""), "00");
    EXPECT_EQ(PadToTwoDigits("5"), "05");
    EXPECT_EQ(PadToTwoDigits("123"), "123");
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(AtoiText("  -12ab"), -12);
    EXPECT_EQ(AtoiText("x"), 0);
    EXPECT_EQ(AtoiText("99999999999999999999"), INT32_MAX);
    EXPECT_EQ(AtoiText("-99999999999999999999"), INT32_MIN);
    EXPECT_EQ(FormatDisplayedHeuristicsMask(0x204), "204h");
    EXPECT_EQ(FormatDisplayedHeuristicsMask(0), "0h");
}

TEST(TextUtilities, BlankSeparatedTokens)
{
    const auto all = [](std::string_view text) {
        std::vector<std::string> tokens;
        size_t cursor = std::string::npos;
        for (int guard = 0; guard < 20; ++guard) {
            std::string t = NextBlankSeparatedToken(text, cursor);
            if (t.empty())
                break;
            tokens.push_back(t);
        }
        return tokens;
    };
    EXPECT_EQ(all("  first   second"), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(all("a b  c "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(all("").empty());
    EXPECT_TRUE(all("    ").empty());
    size_t cursor = std::string::npos;
    EXPECT_EQ(NextBlankSeparatedToken("x", cursor), "x");
    EXPECT_EQ(NextBlankSeparatedToken("x", cursor), "");
    EXPECT_EQ(NextBlankSeparatedToken("x", cursor), "");
}

TEST(TextUtilities, Alphanum5AndRegisterFileNames)
{
    const uint8_t one[] = {0x01};
    EXPECT_EQ(ToAlphanum5(one, 1), "1");
    const uint8_t five[] = {0x1F};
    EXPECT_EQ(ToAlphanum5(five, 5), "v");
    const uint8_t six[] = {0x3F};
    EXPECT_EQ(ToAlphanum5(six, 6), "v1"); // the bits past the array count as 0
    const uint8_t across[] = {0x00, 0x02};
    EXPECT_EQ(ToAlphanum5(across, 10), "0g"); // bit 9 is the top bit of the second group
    EXPECT_EQ(MakeRegisterFileName("Kk"), "1");
    EXPECT_EQ(MakeRegisterFileName("12/8"), "");
    EXPECT_NE(MakeRegisterFileName("8/8/8/8/8/8/8/Kk6"), MakeRegisterFileName("8/8/8/8/8/8/8/kK6"));
}

TEST(TextUtilities, Utf8AndWindows1250)
{
    const std::string polish = "Zając żółw Ąę";
    EXPECT_EQ(WideToAnsi(AnsiToWide(polish)), polish);
    EXPECT_EQ(AnsiToWide("ą").size(), 1u);
    EXPECT_EQ(WideToAnsi(AnsiToWide("Основний варіант")), "Основний варіант");
    // Bytes that are no UTF-8 become U+FFFD, an overlong "/" too.
    EXPECT_EQ(AnsiToWide("\xb9"), L"\xFFFD");
    EXPECT_EQ(AnsiToWide("\xc0\xaf").find(L'/'), std::wstring::npos);
    EXPECT_NE(AnsiToWide("\xc0\xaf").find(L'\xFFFD'), std::wstring::npos);
    EXPECT_EQ(AnsiToWide("a\xff"), L"a\xFFFD");
    EXPECT_EQ(AnsiCStringToWide(nullptr), L"");
    EXPECT_EQ(WideCStringToAnsi(L"abc"), "abc");

    EXPECT_EQ(DecodeWindows1250("Zaj\xb9" "c \x9c\xbf\xb3\xea"), "Zając śżłę");
    EXPECT_EQ(DecodeWindows1250("a\x81" "b"), "a\xEF\xBF\xBD" "b"); // 0x81 has no character
    EXPECT_EQ(DecodeFreeText("Zaj\xb9" "c", false), "Zając");
    EXPECT_EQ(DecodeFreeText("Zając", true), "Zając");
    EXPECT_EQ(DecodeWindows1250(std::string(5000, '\xb9')).size(), 10000u);
}

TEST(TextUtilities, ProblemFileHelpers)
{
    std::string name = "a.cp";
    SetCompatibilitySuffix(name, true);
    EXPECT_EQ(name, "a.cpx");
    SetCompatibilitySuffix(name, true);
    EXPECT_EQ(name, "a.cpx");
    SetCompatibilitySuffix(name, false);
    EXPECT_EQ(name, "a.cp");
    SetCompatibilitySuffix(name, false);
    EXPECT_EQ(name, "a.cp");
    std::string empty;
    SetCompatibilitySuffix(empty, false);
    EXPECT_EQ(empty, "");
    std::filesystem::path path = "dir/b.cp";
    SetCompatibilitySuffix(path, true);
    EXPECT_EQ(path, std::filesystem::path("dir/b.cpx"));
}

// What reaches a terminal: UTF-8 letters kept, control characters of every
// range and stray bytes replaced.
TEST(TextUtilities, TerminalSafeText)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"Ostrze\xC5\xBC" "enie", "Ostrze\xC5\xBC" "enie"},
        {"a\x1B[31mb", "a?[31mb"},
        {"a\xC2\x9B" "31mb", "a?31mb"},
        {"a\xC2\x85" "b\xC2\xA0" "c", "a?b\xC2\xA0" "c"},
        {"a\x85\x9B" "b", "a??b"},
        {"line\nnext\x7F", "line next?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalSafeText(c.in), c.out) << c.in;
}
