#include <gtest/gtest.h>

#include <string>

#include "NotationTestBoards.h"
#include "board/node/ChessException.h"
#include "problems/ChessProblem.h"
#include "problems/VariantLines.h"
#include "settings/Options.h"

namespace {

TVariant Line(const std::string& text, bool bTranslate = false)
{
    TVariant v;
    ParseVariantLine(v, text, bTranslate);
    return v;
}

} // namespace

TEST(VariantLines, NameMovesAndComments)
{
    const TVariant v = Line("{Main variant} e2-e4 e7-e5[the usual reply] Ng1-f3");
    EXPECT_EQ(v.m_sName, "Main variant");
    ASSERT_EQ(v.m_Moves.size(), 3u);
    EXPECT_EQ(v.m_Moves[0].m_move, PackMove(12, 28));
    EXPECT_EQ(v.m_Moves[1].m_move, PackMove(52, 36));
    EXPECT_EQ(v.m_Moves[1].m_sComment, "the usual reply");
    EXPECT_EQ(v.m_Moves[2].m_sText, "Ng1-f3");
    EXPECT_EQ(v.m_Moves[2].m_sComment, "");

    const TVariant unnamed = Line("  ,e2-e4 0-0");
    EXPECT_EQ(unnamed.m_sName, "");
    ASSERT_EQ(unnamed.m_Moves.size(), 2u);
    EXPECT_EQ(unnamed.m_Moves[0].m_sText, "e2-e4");
    EXPECT_EQ(unnamed.m_Moves[1].m_move, PackMove(60, 62)); // Black's castling
}

TEST(VariantLines, MarksAreDroppedFromTheTexts)
{
    const TVariant v = Line("{x} e7-e8Q+ Ke8-e7 Qd1-h5x");
    ASSERT_EQ(v.m_Moves.size(), 3u);
    EXPECT_EQ(v.m_Moves[0].m_sText, "e7-e8Q");
    EXPECT_EQ(v.m_Moves[0].m_move, PackMove(52, 60, KIND_QUEEN));
    EXPECT_EQ(v.m_Moves[2].m_sText, "Qd1-h5");
}

TEST(VariantLines, CommentsAndTheirBrackets)
{
    const TVariant v = Line("{a} e2-e4[with a plan, and more] e7-e5 Ng1-f3[later]");
    ASSERT_EQ(v.m_Moves.size(), 3u);
    EXPECT_EQ(v.m_Moves[0].m_sComment, "with a plan, and more");
    EXPECT_EQ(v.m_Moves[1].m_sComment, ""); // the "[" after the space belongs to the next move
    EXPECT_EQ(v.m_Moves[2].m_sComment, "later");

    const TVariant open = Line("{b} e2-e4 e7-e5[runs to the end d2-d4");
    ASSERT_EQ(open.m_Moves.size(), 2u);
    EXPECT_EQ(open.m_Moves[1].m_sComment, "runs to the end d2-d4");
}

TEST(VariantLines, BadMovesPassTheirErrors)
{
    EXPECT_THROW(Line("{a} e2-e9"), ChessException);
    EXPECT_THROW(Line("{a} Nf3"), ChessException);
    try {
        Line("{a} e2-e4 e7");
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Improper string length");
    }
}

TEST(VariantLines, MainVariantNameTranslation)
{
    const int32_t language = LanguageId.load();
    LanguageId.store(0);
    EXPECT_EQ(Line("{Main variant} e2-e4", true).m_sName, "Wariant główny");
    EXPECT_EQ(Line("{Main variant} e2-e4", false).m_sName, "Main variant");
    LanguageId.store(2);
    EXPECT_EQ(Line("{Wariant główny} e2-e4", true).m_sName, "Основний варіант");
    EXPECT_EQ(Line("{Main variant!} e2-e4", true).m_sName, "Main variant!");
    LanguageId.store(1);
    EXPECT_EQ(CurrentMainVariantName(), "Main variant");
    LanguageId.store(language);
}

TEST(VariantLines, BranchesAlongThePlayedLine)
{
    TChessProblem problem;
    TChessboard& start = *problem.GetStartBoard();
    start.m_shPliesLeft = start.m_shPliesAtRoot = 9;
    bool bRestricted = false, bEnPassant = false;
    ASSERT_TRUE(SetFromFen(start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", bRestricted, bEnPassant));
    for (const char* line : {"{A} e2-e4 e7-e5 Ng1-f3", "{B} e2-e4 e7-e5 Nb1-c3", "{C} d2-d4 d7-d5", "{D} e2-e4"}) {
        TVariant v;
        ParseVariantLine(v, line, false);
        problem.m_Variants[v.m_sName] = v;
    }
    const TVariant* a = &problem.m_Variants.at("A");
    const TVariant* b = &problem.m_Variants.at("B");
    const TVariant* c = &problem.m_Variants.at("C");
    const TVariant* d = &problem.m_Variants.at("D");

    TVariantsByBoard diverged, following;
    std::map<std::string, TVariantSet> next;
    CollectVariantBranches(problem, &start, diverged, following, next);
    EXPECT_TRUE(diverged.empty());
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next.at("e2-e4"), (TVariantSet{a, b, d}));
    EXPECT_EQ(next.at("d2-d4"), (TVariantSet{c}));

    TChessboard& afterE4 = notation_test::Play(start, "e2-e4");
    TChessboard& afterE5 = notation_test::Play(afterE4, "e7-e5");
    CollectVariantBranches(problem, &afterE5, diverged, following, next);
    EXPECT_EQ(diverged.size(), 1u);
    EXPECT_EQ(diverged.at(&start), (TVariantSet{c}));
    EXPECT_EQ(following.at(&start), (TVariantSet{a, b, c, d}));
    ASSERT_EQ(next.size(), 2u); // D has ended: it neither leaves the line nor offers a move
    EXPECT_EQ(next.at("Ng1-f3"), (TVariantSet{a}));
    EXPECT_EQ(next.at("Nb1-c3"), (TVariantSet{b}));

    TChessboard& afterNf3 = notation_test::Play(afterE5, "Ng1-f3");
    CollectVariantBranches(problem, &afterNf3, diverged, following, next);
    EXPECT_EQ(diverged.at(&afterE5), (TVariantSet{b}));
    EXPECT_EQ(following.at(&afterE5), (TVariantSet{a, b, d}));
    EXPECT_TRUE(next.empty());
}

TEST(VariantLines, WhiteMovesAreNumberedUnlessAlreadyNumbered)
{
    TVariant variant;
    for (const char* text : {"Qh5-a5", "Bc8-d7", "3. Qa5-a7", "Kd4-e5", "0-0", "Ke5-f5", "Qa7-d7"})
        variant.m_Moves.push_back({{}, text, ""});
    NumberVariantMoves(variant);
    const char* expected[] = {"1. Qh5-a5", "Bc8-d7", "3. Qa5-a7", "Kd4-e5", "2. 0-0", "Ke5-f5", "3. Qa7-d7"};
    for (size_t i = 0; i < variant.m_Moves.size(); ++i)
        EXPECT_EQ(variant.m_Moves[i].m_sText, expected[i]) << i;
}
