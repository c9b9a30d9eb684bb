#include <gtest/gtest.h>

#include <string>

#include "ProblemTestSupport.h"
#include "board/node/ChessException.h"
#include "board/node/PieceCodes.h"
#include "problems/SortIndications.h"
#include "settings/Options.h"

namespace {

std::string ErrorOf(TSortIndications& s, const std::string& text)
{
    try {
        s.Parse(text);
    } catch (const ChessException& e) {
        return e.what();
    }
    return "(accepted)";
}

TSortIndicationEntry Entry(const std::string& text)
{
    TSortIndicationEntry e;
    TSortIndications::ParseEntry(e, text);
    return e;
}

} // namespace

TEST(SortIndications, HelpTextListReadsAndPrintsBack)
{
    TSortIndications s;
    s.Parse("1.Kd4-e5; 2.Nf6-g8; 3.Ng8-h6");
    ASSERT_EQ(problem_test::CountEntries(s), 3u);
    const TSortIndicationEntry& first = s.m_Entries.at(1).at(0);
    EXPECT_EQ(first.m_byPiece, WHITE_KING);
    EXPECT_EQ(first.m_byFrom, 27); // d4
    EXPECT_EQ(first.m_byTo, 36);   // e5
    EXPECT_EQ(first.m_byCaptureMark, 255);
    EXPECT_EQ(s.m_Entries.at(2).at(0).m_byPiece, WHITE_KNIGHT);
    EXPECT_EQ(s.m_Entries.at(3).at(0).m_byTo, 47); // h6
    EXPECT_FALSE(s.HasUnnumberedEntry());
    EXPECT_EQ(s.ToText(), "1.Kd4-e5; 2.Nf6-g8; 3.Ng8-h6");
    s.Parse("1.KD4-E5");
    EXPECT_EQ(s.ToText(), "1.Kd4-e5");
}

TEST(SortIndications, EntryFields)
{
    const TSortIndicationEntry e4 = Entry("e4");
    EXPECT_EQ(e4.m_byPiece, 0);
    EXPECT_EQ(e4.m_byFrom, 255);
    EXPECT_EQ(e4.m_byTo, 28);
    EXPECT_EQ(e4.m_byCaptureMark, 255);
    EXPECT_EQ(TSortIndications::EntryToText(e4), "e4");

    const TSortIndicationEntry pawn = Entry("Pe4");
    EXPECT_EQ(pawn.m_byPiece, WHITE_PAWN);
    EXPECT_EQ(TSortIndications::EntryToText(pawn), "pe4");

    const TSortIndicationEntry capture = Entry("Nf3:e5+");
    EXPECT_EQ(capture.m_byCaptureMark, 1);
    EXPECT_EQ(capture.m_byChecks, 1);
    EXPECT_EQ(TSortIndications::EntryToText(capture), "Nf3:e5+");

    const TSortIndicationEntry full = Entry("~2.Qd1-h5*++");
    EXPECT_TRUE(full.m_bNegation);
    EXPECT_EQ(full.m_shMoveNumber, 2);
    EXPECT_TRUE(full.m_bStar);
    EXPECT_EQ(full.m_byChecks, 2);
    EXPECT_EQ(TSortIndications::EntryToText(full), "~2.Qd1-h5++");

    const TSortIndicationEntry promotion = Entry("3.e7>e8N");
    EXPECT_EQ(promotion.m_byCaptureMark, 0);
    EXPECT_EQ(promotion.m_byPromotion, KIND_KNIGHT);
    EXPECT_EQ(TSortIndications::EntryToText(promotion), "3.e7>e8N");
    // Every letter the reader takes is written so that it reads again.
    for (const char* text : {"e8P", "e8K", "e8H", "e8S"}) {
        const std::string printed = TSortIndications::EntryToText(Entry(text));
        EXPECT_EQ(Entry(printed).m_byPromotion, Entry(text).m_byPromotion) << text << " -> " << printed;
    }

    const TSortIndicationEntry shortCastling = Entry("0-0");
    EXPECT_EQ(shortCastling.m_byFrom, 4);
    EXPECT_EQ(shortCastling.m_byTo, 6);
    EXPECT_EQ(shortCastling.m_byCaptureMark, 0);
    EXPECT_EQ(TSortIndications::EntryToText(shortCastling), "e1>g1");
    EXPECT_EQ(Entry("0-0-0").m_byTo, 2);
    // A castling entry is written as its king move, which reads back the same.
    const TSortIndicationEntry again = Entry("e1>g1");
    EXPECT_EQ(again.m_byFrom, 4);
    EXPECT_EQ(again.m_byTo, 6);
    EXPECT_EQ(again.m_byCaptureMark, 0);

    EXPECT_EQ(TSortIndications::EntryToText(Entry("e4*")), "e4");
}

TEST(SortIndications, BadListsKeepThePreviousIndications)
{
    const int32_t language = LanguageId.load();
    LanguageId.store(1);
    struct TCase {
        const char* text;
        const char* error;
    };
    const TCase cases[] = {
        {"1.e4; ", "Invalid description of SortIndication"},
        {"1.e4;;2.d4", "Invalid description of SortIndication"},
        {"0-0-0-0", "Invalid description of SortIndication: 0-0-0-0"},
        {"1.Kd4-e5; 2.Nf6-g8, 3.Ng8-h6", "Move description too long (note that moves should be separated with a comma or semicolon)"},
        {"e4Q5", "Move description too long (note that moves should be separated with a comma or semicolon)"},
        {"Ni9", "Invalid description of SortIndication: Ni9"},
        {"Kd9-e5", "Invalid description of SortIndication: Kd9-e5"},
        {"1.-", "Invalid description of SortIndication: 1.-"},
        {"Xe4", "Unknown figure letter: X"},
        {"+", "Invalid description of SortIndication: +"},
    };
    TSortIndications s;
    s.Parse("1.d2-d4, 2.c4");
    for (const TCase& c : cases) {
        EXPECT_EQ(ErrorOf(s, c.text), c.error) << c.text;
        EXPECT_EQ(s.ToText(), "1.d2-d4; 2.c4") << c.text;
        EXPECT_FALSE(s.HasUnnumberedEntry());
    }
    LanguageId.store(0);
    EXPECT_EQ(ErrorOf(s, "1.e4; "), "Niepoprawny opis SortIndication");
    LanguageId.store(language);
}

TEST(SortIndications, ListsAndBookkeeping)
{
    TSortIndications s;
    // Split at the commas: the second piece keeps its ";" and fails.
    EXPECT_EQ(ErrorOf(s, "e4, 1.d4; c4"),
              "Move description too long (note that moves should be separated with a comma or semicolon)");
    EXPECT_TRUE(s.IsEmpty());
    s.Parse("2.Nf3, e4, 1.d4");
    EXPECT_TRUE(s.HasUnnumberedEntry());
    EXPECT_EQ(s.ToText(), "e4; 1.d4; 2.Nf3");
    s.Parse("   ");
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.ToText(), "");

    TSortIndicationEntry labelled;
    labelled.m_sLabel = "ab1c";
    s.AddEntry(labelled);
    EXPECT_EQ(s.MaxLabelLetters(), 3);
    s.m_VariantNames.insert("Main variant");
    TSortIndications copy;
    copy.Assign(s);
    EXPECT_EQ(copy.m_VariantNames.size(), 1u);
    EXPECT_EQ(copy.MaxLabelLetters(), 3);
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.m_VariantNames.empty());
    EXPECT_EQ(s.MaxLabelLetters(), 0);
    EXPECT_FALSE(s.HasUnnumberedEntry());

    const TSortIndications clone(copy);
    EXPECT_EQ(problem_test::CountEntries(clone), 1u);
}
