#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/node/ChessException.h"
#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/PastedSourceText.h"
#include "problems/ThemeTerms.h"

TEST(ThemeTerms, TablesAfterStartUp)
{
    CompleteThemeTerms();
    ASSERT_EQ(ThemeTerms.size(), 52u);
    for (const TThemeTerm& term : ThemeTerms)
        EXPECT_EQ(term.m_sTexts[2], term.m_sTexts[1]);
    EXPECT_EQ(KnownTermsByLanguage[0].size(), 51u);
    EXPECT_EQ(KnownTermsByLanguage[1].size(), 50u);
    EXPECT_EQ(KnownTermsByLanguage[2], KnownTermsByLanguage[1]);
    EXPECT_EQ(ThemeTerms[22].m_sTexts[0], "mat idealny");
    EXPECT_EQ(ThemeTerms[51].m_sTexts[1], "decastling");
    CompleteThemeTerms(); // a second call changes nothing
    EXPECT_EQ(KnownTermsByLanguage[0].size(), 51u);
}

TEST(PastedSourceText, AwardSourceYearStipulationAndPosition)
{
    const TImportedSource r = ParsePastedSourceText("1st Prize\nSome Tourney 1985\n#3\n4k3/8/8/8/8/8/8/4K2R w K - 0 1\n");
    EXPECT_EQ(r.m_bRecognised, 1);
    EXPECT_EQ(r.m_Fields.m_shPlace, 1);
    EXPECT_EQ(r.m_Fields.m_nYear, 1985);
    EXPECT_EQ(r.m_Fields.m_nMateMoves, 3);
    EXPECT_EQ(r.m_Fields.m_sFen, "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_EQ(r.m_Fields.m_sSource, "");

    TChessProblem problem;
    TChessboard& board = *problem.GetStartBoard();
    ApplyImportedSource(board, r.m_Fields);
    EXPECT_EQ(problem.m_wPlies, 5);
    EXPECT_EQ(problem.m_wSearchPlies, 5);
    EXPECT_EQ(board.m_shPliesLeft, 5);
    EXPECT_EQ(board.m_shPliesAtRoot, 5);
    EXPECT_EQ(problem.GetDescription(), "1985");
    EXPECT_EQ(problem.m_Tags.count("1st prize"), 1u);
    EXPECT_EQ(ToFen(board, true), "4k3/8/8/8/8/8/8/4K2R");
}

TEST(PastedSourceText, RefusedPositionChangesNothing)
{
    TChessProblem problem;
    TChessboard& board = *problem.GetStartBoard();
    bool bRestricted = false, bEnPassant = false;
    ASSERT_TRUE(SetFromFen(board, "4k3/8/8/8/8/8/8/4K3", bRestricted, bEnPassant));
    problem.SetDescription("kept");
    const TChessboard before = board;

    TImportedSourceFields fields;
    fields.m_nMateMoves = 4;
    fields.m_nYear = 1999;
    fields.m_shPlace = 2;
    fields.m_sFen = "4k3/8/8/8/8/8/8/4KK2"; // two white kings
    try {
        ApplyImportedSource(board, fields);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Improper FEN code");
    }
    EXPECT_EQ(0, std::memcmp(&before, &board, sizeof before));
    EXPECT_EQ(problem.GetDescription(), "kept");
    EXPECT_TRUE(problem.m_Tags.empty());
    EXPECT_EQ(problem.m_wPlies, 3);

    fields.m_sFen.clear();
    fields.m_nMateMoves = 100000;
    EXPECT_THROW(ApplyImportedSource(board, fields), ChessException);
    fields.m_nMateMoves = -2;
    EXPECT_THROW(ApplyImportedSource(board, fields), ChessException);
    EXPECT_EQ(0, std::memcmp(&before, &board, sizeof before));
    EXPECT_EQ(problem.GetDescription(), "kept");
}

TEST(PastedSourceText, AwardLines)
{
    const auto place = [](const char* line) { return ParsePastedSourceText(line).m_Fields.m_shPlace; };
    EXPECT_EQ(place("1st-2nd Prize ex aequo"), 1);
    EXPECT_EQ(place("12. Preis"), 2);
    EXPECT_EQ(place("Turnier, 13. Platz"), 3);
    EXPECT_EQ(place("2.-3. Preis"), 2);
    EXPECT_EQ(place("\t 1st Prize"), 0); // the blank left after the tab is not trimmed again
    EXPECT_EQ(place(" \t1st Prize"), 1);
    EXPECT_EQ(place("> 1st Prize"), 0);
    EXPECT_EQ(place(">1st Prize"), 1);
    EXPECT_EQ(place("1st prize"), 0);
}

TEST(PastedSourceText, Years)
{
    // A first line of its own: on the first line a last word of digits is a database key.
    const auto year = [](const char* line) {
        return ParsePastedSourceText(std::string("Source\n") + line).m_Fields.m_nYear;
    };
    EXPECT_EQ(ParsePastedSourceText("1985").m_Fields.m_sKeys, "Y1985");
    EXPECT_EQ(year("1985"), 1985);
    EXPECT_EQ(year("3000"), 0);
    EXPECT_EQ(year("Problem (1960) reprinted 1975"), 1960);
    EXPECT_EQ(year("Source 1960, later 1975"), 1960);
    EXPECT_EQ(year("Source no. 1960, later 1975"), 1975);
    EXPECT_EQ(year("Tourney.  1960 then 1975"), 1975);
    EXPECT_EQ(year("Tourney - 1960 then 1975"), 1975);
    EXPECT_EQ(year("no year 12345"), 0);
    EXPECT_EQ(year("in 0985 and 2011"), 2011);
    EXPECT_EQ(year("x/1999"), 1999);
    EXPECT_EQ(FindYearPosition(L"ab 1999", 0), 2);
    EXPECT_EQ(FindYearPosition(L"ab 1999", 3), -1);
    EXPECT_EQ(FindYearPosition(L"\u00a01999", 0), 0);
}

TEST(PastedSourceText, KeysAndSources)
{
    const TImportedSource pdb =
        ParsePastedSourceText("Problem P1000123\nPDB: more\nJohn Smith The Problemist\nIssue 12 of 1990\n");
    EXPECT_EQ(pdb.m_Fields.m_sKeys, "P1000123, more");
    EXPECT_EQ(pdb.m_Fields.m_sSource, "PDB: more, John Smith The Problemist");
    EXPECT_EQ(pdb.m_Fields.m_nYear, 1990);

    const TImportedSource names = ParsePastedSourceText("Smith, John\nBrown, 2nd\nx: y, z\n");
    EXPECT_EQ(names.m_Fields.m_sSource, "John Smith");
    EXPECT_EQ(names.m_bRecognised, 1);

    const TImportedSource nothing = ParsePastedSourceText("hello\n\nworld");
    EXPECT_EQ(nothing.m_bRecognised, 0);

    std::string id;
    EXPECT_TRUE(ExtractSourceId("Albrecht: 77", id));
    EXPECT_EQ(id, "A77");
    EXPECT_TRUE(ExtractSourceId("Meson: 9", id));
    EXPECT_EQ(id, "M9");
    EXPECT_FALSE(ExtractSourceId("PDB: ", id));
}

TEST(PastedSourceText, FenPlacementShape)
{
    EXPECT_TRUE(IsFenPlacement("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    EXPECT_FALSE(IsFenPlacement("4k3/8/8/8/8/8/8/4KK2"));
    EXPECT_FALSE(IsFenPlacement("4k3/8/8/8/8/8/8/4K2"));
    EXPECT_FALSE(IsFenPlacement(""));
}
