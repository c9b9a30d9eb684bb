#include <gtest/gtest.h>

#include <string>

#include "ProblemTestSupport.h"
#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "problems/SolutionTexts.h"
#include "search/runtime/SearchRoot.h"
#include "settings/Options.h"
#include "support/TestMoves.h"

using problem_test::TScopedSetting;

namespace {

TVariantMove VM(int from, int to, const char* text, const char* comment = "")
{
    return TVariantMove{PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to)), text, comment};
}

TVariant Opening(const char* name = "V", const char* comment = "")
{
    return TVariant{name, {VM(12, 28, "e2-e4", comment), VM(52, 36, "e7-e5"), VM(6, 21, "Ng1-f3")}};
}

} // namespace

TEST(SolutionTexts, HeadersNumbersAndComments)
{
    const TVariant main = Opening("Wariant główny");
    EXPECT_EQ(FormatSolutionText(main, true, NAME_ENGLISH_MAIN, false, nullptr, nullptr, nullptr, false),
              "{Main variant} e2-e4 e7-e5 Ng1-f3");
    EXPECT_EQ(FormatSolutionText(main, true, NAME_AS_STORED, false, nullptr, nullptr, nullptr, false),
              "{Wariant główny} e2-e4 e7-e5 Ng1-f3");
    EXPECT_EQ(FormatSolutionText(main, true, 255, true, nullptr, nullptr, nullptr, false), "1.e2-e4 e7-e5 2.Ng1-f3");

    const TVariant commented = Opening("V", "comment");
    EXPECT_EQ(FormatSolutionText(commented, true, 255, true, nullptr, nullptr, nullptr, false),
              "1.e2-e4(comment) 1. ...e7-e5 2.Ng1-f3");
    EXPECT_EQ(FormatSolutionText(commented, true, 255, false, nullptr, nullptr, nullptr, false),
              "e2-e4[comment] e7-e5 Ng1-f3");
    EXPECT_EQ(FormatSolutionText(commented, false, 255, false, nullptr, nullptr, nullptr, false), "e2-e4 e7-e5 Ng1-f3");
}

TEST(SolutionTexts, ComparedVariantsStartWhereTheyLeaveTheMainLine)
{
    const TVariant main{"Main variant", {VM(12, 28, "e2-e4"), VM(52, 36, "e7-e5"), VM(6, 21, "Ng1-f3"), VM(57, 42, "Nb8-c6")}};
    const TVariant side{"Side", {VM(12, 28, "e2-e4"), VM(52, 36, "e7-e5"), VM(6, 21, "Ng1-f3"), VM(51, 43, "d7-d6"),
                                 VM(11, 27, "d2-d4")}};
    EXPECT_EQ(FormatSolutionText(side, true, 255, true, &main, nullptr, nullptr, false), "2. ...d7-d6 3.d2-d4");
    EXPECT_EQ(FormatSolutionText(side, true, 255, true, nullptr, &main, nullptr, false), "2. ...d7-d6 3.d2-d4");
}

TEST(SolutionTexts, MarksFromTheBoard)
{
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    TSearchRoot model("7k/8/6K1/8/8/8/1P6/R7 w - - 0 1", 3);
    const TVariant mate{"", {VM(0, 56, "Ra1-a8")}};
    EXPECT_EQ(FormatSolutionText(mate, true, 255, false, nullptr, nullptr, &model.Root(), false), "Ra1-a8x model mate");
    TSearchRoot ideal("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    EXPECT_EQ(FormatSolutionText(mate, true, 255, false, nullptr, nullptr, &ideal.Root(), false), "Ra1-a8x ideal mate");
    {
        TScopedSetting<int32_t, int> polish(LanguageId, 0);
        EXPECT_EQ(FormatSolutionText(mate, true, 255, false, nullptr, nullptr, &ideal.Root(), false),
                  "Ra1-a8x mat idealny");
    }

    TSearchRoot discovered("7k/8/7N/8/8/8/8/4K2R w - - 0 1", 3);
    const TVariant twice{"", {VM(47, 53, "Nh6-f7"), VM(63, 62, "Kh8-g8")}};
    EXPECT_EQ(FormatSolutionText(twice, true, 255, true, nullptr, nullptr, &discovered.Root(), false),
              "1.Nh6-f7++ Kh8-g8");

    TSearchRoot stalemate("k7/8/1Q6/8/8/8/8/4K3 w - - 0 1", 3);
    const TVariant quiet{"", {VM(4, 12, "Ke1-e2")}};
    EXPECT_EQ(FormatSolutionText(quiet, true, 255, false, nullptr, nullptr, &stalemate.Root(), false), "Ke1-e2=");

    // Recomputed short notation; a move that cannot be made ends the marks.
    TSearchRoot start("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 9);
    const TVariant line{"", {VM(12, 28, "e2-e4"), VM(52, 36, "e7-e5"), VM(6, 21, "Ng1-f3")}};
    EXPECT_EQ(FormatSolutionText(line, true, 255, true, nullptr, nullptr, &start.Root(), true), "1.e4 e5 2.Nf3");
    const TVariant broken{"", {VM(12, 28, "e2-e4"), VM(52, 28, "e7-e4"), VM(6, 21, "Ng1-f3")}};
    EXPECT_EQ(FormatSolutionText(broken, true, 255, false, nullptr, nullptr, &start.Root(), false), "e2-e4 e7-e4 Ng1-f3");
}

TEST(SolutionTexts, SolutionTextOfFirstMoves)
{
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    // Mate, double check and stalemate marks; a move that cannot be made keeps its text.
    TSearchRoot mate("7k/8/6K1/8/8/8/1P6/R7 w - - 0 1", 3);
    const std::vector<TMove> keys{PackMove(0, 56), PackMove(9, 17)};
    EXPECT_EQ(SolutionText(keys, nullptr, mate.Root(), false), "Ra1-a8x, b2-b3");
    const std::vector<uint8_t> quality{2, 0};
    EXPECT_EQ(SolutionText(keys, &quality, mate.Root(), false), "Ra1-a8x model mate, b2-b3");
    const std::vector<uint8_t> shortQuality{3};
    EXPECT_THROW(SolutionText(keys, &shortQuality, mate.Root(), false), std::out_of_range);
    TSearchRoot discovered("7k/8/7N/8/8/8/8/4K2R w - - 0 1", 3);
    EXPECT_EQ(SolutionText({PackMove(47, 53), PackMove(4, 3)}, nullptr, discovered.Root(), false),
              "Nh6-f7++, Ke1-d1");
    TSearchRoot stalemate("k7/8/1Q6/8/8/8/8/4K3 w - - 0 1", 3);
    EXPECT_EQ(SolutionText({PackMove(4, 12), PackMove(4, 20)}, nullptr, stalemate.Root(), false),
              "Ke1-e2=, Ke1-e3");
    // In one-colour play Black may pass: the same move stalemates nobody.
    stalemate.Root().m_moveFlags = static_cast<uint8_t>(stalemate.Root().m_moveFlags | 1);
    EXPECT_EQ(SolutionText({PackMove(4, 12)}, nullptr, stalemate.Root(), false), "Ke1-e2");
    EXPECT_EQ(SolutionText({}, nullptr, mate.Root(), true), "no solution");
    EXPECT_EQ(SolutionText({}, nullptr, mate.Root(), false), "");
    // The board is left as it was: the texts do not depend on the order.
    EXPECT_EQ(SolutionText({PackMove(9, 17), PackMove(0, 56)}, nullptr, mate.Root(), false), "b2-b3, Ra1-a8x");
}

namespace {

std::string g_sFoundText;

void KeepFoundText(uint32_t, const char* pszMoveText, int32_t, const char*, int64_t)
{
    g_sFoundText = pszMoveText != nullptr ? pszMoveText : "";
}

} // namespace

// A move the engine found in a position marks a capture only when its target
// is occupied there, so an en-passant key reads as a plain move (in the
// solution text and in the text the search reports it with); a move of a
// line of play marks en passant too.
TEST(SolutionTexts, AnEnPassantKeyIsNotMarkedAsACapture)
{
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    TSearchRoot root("4k3/8/8/3pP3/8/7n/8/4K2R w - d6 0 1", 3);
    const TMove ep = PackMove(36, 43), capture = PackMove(7, 23);
    EXPECT_EQ(SolutionText({ep, capture}, nullptr, root.Root(), false), "e5-d6, Rh1:h3");
    EXPECT_EQ(MoveToStringOnBoard(root.Root(), ep, TCaptureMark::OccupiedTarget), "e5-d6");
    EXPECT_EQ(MoveToStringOnBoard(root.Root(), ep), "e5:d6");
    TChessProblem problem;
    problem.m_pfnFoundMove = KeepFoundText;
    problem.OnSolutionFound(ep, root.Root(), TKeyAnnouncement::WithDescription);
    EXPECT_EQ(g_sFoundText, "e5-d6");
}

TEST(SolutionTexts, VariationTextAtTheEndOfALine)
{
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    TSearchRoot going("7k/8/6K1/8/8/8/8/7R b - - 0 1", 2);
    EXPECT_EQ(VariationText(going.Root()), "");
    TSearchRoot one("7k/8/6K1/8/8/8/8/7R b - - 0 1", 0);
    EXPECT_EQ(VariationText(one.Root()), "Last move, no mate. Defence: Kh8-g8");
    TSearchRoot two("7k/8/8/8/8/8/8/K6R b - - 0 1", 0);
    EXPECT_EQ(VariationText(two.Root()), "Last move, no mate. Defences: Kh8-g7, Kh8-g8");
    TSearchRoot calm("7k/8/8/8/8/8/8/K7 b - - 0 1", 0);
    EXPECT_EQ(VariationText(calm.Root()), "Last move, no mate. ");
}

TEST(SolutionTexts, ProblemTextAfterMoves)
{
    TChessProblem p;
    bool r = false, e = false;
    ASSERT_TRUE(SetFromFen(*p.GetStartBoard(), "4k3/8/8/8/8/8/8/4K2R", r, e));
    TChessboard& start = *p.GetStartBoard();
    start.m_shPliesAtRoot = start.m_shPliesLeft = 9;
    p.SetDescription("Author 1900");
    p.m_Tags = {"t"};
    p.m_Variants["V"] = TVariant{"V", {VM(7, 63, "Rh1-h8")}};
    p.m_SortIndications.Parse("1.Rh1-h8");
    EXPECT_EQ(UpdateAfterMovesNote(start, true, 1, true),
              "#5\n//#TAGS\n//#t\n//!VARIANTS\n//!{V} Rh1-h8\n//!ENDVARIANTS\n//@SortIndications: 1.Rh1-h8\n"
              "{  Description: Author 1900\n  FEN: 4k3/8/8/8/8/8/8/4K2R\n}");

    TChessboard after = start;
    after.m_shPliesLeft = 6; // three plies made: no variants, a note
    EXPECT_EQ(UpdateAfterMovesNote(after, true, 1, false),
              "#4\n{  Description: After 2* move(s): Author 1900\n  FEN: 4k3/8/8/8/8/8/8/4K2R\n}");

    p.SetDescription("x After 2* moves: Study");
    after.m_shPliesLeft = 7;
    EXPECT_NE(UpdateAfterMovesNote(after, false, 1, false).find("Description: After 3* move(s): Study\n"), std::string::npos);
    p.SetDescription("After 4 move(s): Study");
    EXPECT_NE(UpdateAfterMovesNote(after, false, 1, false).find("Description: After 5 move(s): Study\n"), std::string::npos);

    p.SetDescription(std::string(600, 'd'));
    const std::string text = UpdateAfterMovesNote(start, false, 1, false);
    EXPECT_NE(text.find("Description: " + std::string(512, 'd') + "\n"), std::string::npos);
    p.SetDescription("ł" + std::string(600, 'd') + "ł");
    const std::string cut = UpdateAfterMovesNote(start, false, 1, false);
    EXPECT_NE(cut.find("Description: ł" + std::string(511, 'd') + "\n"), std::string::npos);
}

TEST(SolutionTexts, PeekedPosition)
{
    TPieceCode squares[64] = {};
    squares[4] = WHITE_KING;
    squares[60] = BLACK_KING;
    EXPECT_EQ(PeekedPositionProblemText(squares, 3, 6, "Desc"),
              "#4\n{  Description: After 2* move(s): Desc\n  FEN: 4k3/8/8/8/8/8/8/4K3\n}");
}

TEST(SolutionTexts, SortIndicationsFromAVariant)
{
    TSortIndications s;
    const TVariant v{"Main variant", {VM(12, 28, "e2-e4"), VM(52, 36, "e7-e5"), VM(6, 21, "Ng1-f3"), VM(57, 42, "Nb8-c6"),
                                      VM(4, 6, "0-0")}};
    AddSortIndicationsFromVariant(s, v);
    EXPECT_EQ(s.ToText(), "1.e2-e4; 2.Ng1-f3; 3.e1>g1");
    EXPECT_EQ(s.m_VariantNames, (std::set<std::string>{"Main variant"}));
    EXPECT_EQ(s.m_Entries.at(1)[0].m_sVariantName, "Main variant");
    EXPECT_FALSE(s.m_Entries.at(1)[0].m_bFromText);
}
