// Variants as the window uses them: mirroring, comments, the main variant
// and how far the moves played follow a variant.
#include <gtest/gtest.h>

#include <cctype>

#include "ProblemTestSupport.h"
#include "problems/ChessProblem.h"
#include "problems/MovesFromText.h"
#include "problems/VariantLines.h"
#include "problems/VariantOperations.h"

using problem_test::Parse;

namespace {

TVariant Line(const std::string& text)
{
    TVariant v;
    ParseVariantLine(v, text, false);
    return v;
}

std::vector<std::string> Texts(const TVariant& v)
{
    std::vector<std::string> out;
    for (const TVariantMove& m : v.m_Moves)
        out.push_back(m.m_sText);
    return out;
}

} // namespace

TEST(VariantOperations, MirroringChangesFilesAndStopsAtACastling)
{
    TVariant open = Line("{A} e2-e4 d7-d5 Ng1:f3");
    const TVariant before = open;
    EXPECT_TRUE(MirrorVariant(open));
    EXPECT_EQ(Texts(open), (std::vector<std::string>{"d2-d4", "e7-e5", "Nb1:c3"}));
    EXPECT_EQ(open.m_Moves[0].m_move.m_from, 11); // d2
    EXPECT_EQ(open.m_Moves[0].m_move.m_to, 27);   // d4
    EXPECT_TRUE(MirrorVariant(open));
    EXPECT_TRUE(VariantsEqual(open, before));

    TVariant castles = Line("{B} e2-e4 e7-e5 0-0 d7-d6");
    EXPECT_FALSE(MirrorVariant(castles));
    EXPECT_EQ(castles.m_Moves.size(), 2u);
    std::map<std::string, TVariant> all{{"A", before}, {"B", Line("{B} e2-e4 e7-e5 0-0")}};
    EXPECT_FALSE(MirrorVariants(all));
    EXPECT_EQ(all["A"].m_Moves.size(), 3u);
}

// Capture marks, en-passant notes and promotion letters are not squares:
// turning every lowercase letter c into 201 - c would make "x" a "Q" and
// "e.p." a "d.Y.", so a mirrored text would no longer read as a move.
TEST(VariantOperations, MirroringKeepsLettersThatAreNotSquares)
{
    const auto everyLowercase = [](std::string text) {
        for (char& c : text)
            if (std::islower(static_cast<unsigned char>(c)))
                c = static_cast<char>(201 - c);
        return text;
    };
    struct Case {
        std::string text, mirrored;
    };
    const Case cases[] = {
        {"e4xd5", "d4xe5"},
        {"e5xd6 e.p.", "d5xe6 e.p."},
        {"Qh5xf7#", "Qa5xc7#"},
        {"b7-b8=q", "g7-g8=q"},
    };
    for (const Case& c : cases) {
        TVariant v = Line("{A} e2-e4");
        v.m_Moves[0].m_sText = c.text;
        EXPECT_TRUE(MirrorVariant(v));
        EXPECT_EQ(v.m_Moves[0].m_sText, c.mirrored) << c.text;
        EXPECT_NE(everyLowercase(c.text), c.mirrored) << c.text;
    }
    EXPECT_EQ(everyLowercase("e4xd5"), "d4Qe5");
}

TEST(VariantOperations, EqualityCommentsAndTexts)
{
    const TVariant a = Line("{A} e2-e4[good] e7-e5");
    TVariant b = a;
    b.m_Moves[0].m_sText = "e4";
    EXPECT_TRUE(VariantsEqual(a, b));
    EXPECT_FALSE(VariantTextsEqual(a, b, true));
    b = a;
    b.m_sName = "B";
    EXPECT_FALSE(VariantsEqual(a, b));
    EXPECT_TRUE(VariantTextsEqual(a, b, false));
    EXPECT_EQ(VariantComment(a, 10, 10), "good");
    EXPECT_EQ(VariantComment(a, 9, 10), "");
    EXPECT_EQ(VariantComment(a, 12, 10), "");
}

// The line played and then the redo list, last entry first; the main
// variant is the one under the current language's name; with two variants
// matching as far the first in name order is named.
TEST(VariantOperations, MatchingTheLinePlayedAndTheRedoList)
{
    auto p = Parse("1 #3 { W: Ke1, Pe2, Pd2 B: Ke8, Pe7, Pd7 }");
    TChessboard& start = *p->GetStartBoard();
    p->m_Variants[CurrentMainVariantName()] = Line("{" + CurrentMainVariantName() + "} e2-e4 e7-e5 d2-d4");
    p->m_Variants["Another"] = Line("{Another} e2-e4 e7-e5 d2-d3");
    p->m_Variants["Zeta"] = Line("{Zeta} e2-e4 d7-d5");

    const std::vector<TMove> redo{p->m_Variants["Another"].m_Moves[1].m_move, p->m_Variants["Another"].m_Moves[0].m_move};
    EXPECT_EQ(CountMatchingVariantMoves(start, redo, p->m_Variants["Another"]), 2u) << "at the start: the redo list alone";
    TChessboard* e4 = MakeMove(start, "e2-e4");
    ASSERT_NE(e4, nullptr);
    EXPECT_EQ(MatchMainVariant(*p, *e4, {}), 1u);
    EXPECT_EQ(MatchMainVariant(*p, *e4, {redo[0]}), 2u);
    std::string name = "none";
    EXPECT_EQ(FindBestMatchingVariant(*p, *e4, {redo[0]}, &name), 2u);
    EXPECT_EQ(name, "Another");

    TChessboard* e5 = MakeMove(*e4, "e7-e5");
    TChessboard* d4 = MakeMove(*e5, "d2-d4");
    ASSERT_NE(d4, nullptr);
    p->m_pCurrentBoard = d4;
    EXPECT_TRUE(IsAtMainVariantEnd(*p));
    p->m_pCurrentBoard = e5;
    EXPECT_FALSE(IsAtMainVariantEnd(*p));
}
