#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProblemTestSupport.h"
#include "board/texts/Fen.h"
#include "board/node/SpecialHeuristics.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "problems/ThemeTerms.h"

using namespace problem_test;

namespace {

TMove M(int from, int to, uint8_t flags = 0)
{
    return PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), flags);
}

} // namespace

TEST(ProblemFile, ACollectionLoadsIntoTheParsersFields)
{
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    TQuietLoader quiet;
    TProblemCollection c;
    LoadProblemFile(DataFile("problemfile_collection.cp"), c, false);
    ASSERT_EQ(c.m_Collection.size(), 5u);

    const TChessProblem& p = *c.Find(12);
    EXPECT_EQ(p.GetType(), PROBLEM_DIRECT_MATE);
    EXPECT_EQ(p.m_wPlies, 3);
    EXPECT_EQ(p.GetOptionFlags(), OPT_NOMIRROR | OPT_MIRRORONLY | OPT_STOPONDUAL | OPT_STOPON3SOL
                                      | OPT_USEMAINVARIANTASSORTINDICATIONS | OPT_GUICHECKBESTDEFENCE | OPT_GUICHECK
                                      | OPT_SAFEMODE | OPT_REQUIRESSYZYGY | OPT_ALLSOLUTIONSREQUIRESSYZYGY
                                      | OPT_HYBRIDBRUTEFORCE | OPT_BRUTEFORCE | OPT_NOGLOBREG | OPT_ANSWER);
    EXPECT_EQ(p.m_wGuiCheckCount, 3);
    EXPECT_EQ(p.m_byThreadsOption, 4);
    EXPECT_EQ(p.m_byLevelsOption, 2);
    EXPECT_EQ(p.m_Requires, (std::set<std::string>{"kqk", "krk"}));
    EXPECT_EQ(p.m_AllSolutionsRequires, (std::set<std::string>{"kbbk"}));
    EXPECT_EQ(p.m_nGlobRegMB, 256);
    EXPECT_EQ(p.m_shSchedulerLevels, 2);
    EXPECT_EQ(p.m_shLichessLevels, 3);
    EXPECT_EQ(p.m_bStopRelaxHeuristicsOnFirstSolution, 1);
    EXPECT_EQ(p.m_HeuristicOptions, (std::map<uint32_t, std::string>{{0x4, "de"}, {0x8000000, "OFF"}}));
    EXPECT_EQ(p.m_Tags, (std::set<std::string>{"ideal mate", "Łódź – zadanie"}));
    ASSERT_EQ(p.m_Variants.count("Main variant"), 1u); // translated into the language in force
    EXPECT_EQ(p.m_Variants.at("Main variant").m_sName, "Main variant");
    EXPECT_EQ(p.m_Variants.at("Main variant").m_Moves[2].m_sComment, "mate, the only one");
    EXPECT_EQ(problem_test::CountEntries(p.m_SortIndications), 3u);
    EXPECT_EQ(p.GetDescription(), "Source: \"Problemist\" 1900 {II} – Łódź");
    EXPECT_EQ(ToFen(*p.GetStartBoard(), true), "4k3/6p1/8/8/8/4P3/5P2/3QK3");
    ASSERT_EQ(p.m_Answer.Size(), 2u);
    EXPECT_EQ(p.m_Answer[1], M(3, 51));

    const TChessProblem& q = *c.Find(20);
    EXPECT_EQ(q.GetOptionFlags(), OPT_ALLSOLUTIONS | OPT_STOPON4SOL | OPT_ANSWER); // AllSolutions from the default
    EXPECT_EQ(q.m_Answer.Size(), 3u);
    EXPECT_EQ(q.m_Answer[0], M(4, 2));

    const TChessProblem& s = *c.Find(3);
    EXPECT_EQ(s.GetType(), PROBLEM_SELFMATE);
    EXPECT_EQ(s.m_wPlies, 5);
    EXPECT_EQ(s.m_Answer[0], M(49, 57, KIND_KNIGHT));

    const TChessProblem& g = *c.Find(5);
    EXPECT_EQ(g.GetType(), PROBLEM_NO_STIPULATION);
    EXPECT_EQ(g.GetCurrentBoard()->m_shPliesLeft, 255 - 11);
    EXPECT_EQ(ToFen(*g.GetCurrentBoard(), true), "rnbqk2r/pp2bppp/2p1Pn2/8/2B5/5N2/PPPP1PPP/RNBQ1RK1");
    EXPECT_EQ(c.Find(6)->m_Tags, (std::set<std::string>{"game"}));
}

TEST(ProblemFile, SavingWritesTheGoldenTextAndReadsBackTheSame)
{
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    TScopedSetting<bool, bool> single(CommentCompatibilityMode, false);
    TQuietLoader quiet;
    TTempFolder folder;
    const std::string golden = ReadFile(DataFile("problemfile_collection_saved.cp"));
    ASSERT_FALSE(golden.empty());

    TProblemCollection c;
    LoadProblemFile(DataFile("problemfile_collection.cp"), c, false);
    const std::string first = folder / "first.cp";
    SaveProblemFile(first, c);
    EXPECT_EQ(ReadFile(first), golden);

    TProblemCollection again;
    LoadProblemFile(first, again, false);
    const std::string second = folder / "second.cp";
    SaveProblemFile(second, again);
    EXPECT_EQ(ReadFile(second), golden);

    // Saving over a file keeps the old one as ".BAK".
    SaveProblemFile(first, again);
    EXPECT_EQ(ReadFile(first + ".BAK"), golden);
}

TEST(ProblemFile, PolishLanguageRoundTrip)
{
    CompleteThemeTerms();
    TScopedSetting<int32_t, int> polish(LanguageId, 0);
    TQuietLoader quiet;
    TTempFolder folder;
    TProblemCollection c;
    LoadProblemFile(DataFile("problemfile_collection.cp"), c, false);
    const TChessProblem& p = *c.Find(12);
    EXPECT_EQ(p.m_Tags, (std::set<std::string>{"mat idealny", "Łódź – zadanie"}));
    EXPECT_EQ(p.m_Variants.count("Wariant główny"), 1u);
    // Files always carry the English main-variant name.
    const std::string text = FormatProblemFile(c, true);
    EXPECT_NE(text.find("//!{Main variant} Qd1-h5"), std::string::npos);
    EXPECT_NE(text.find("//#mat idealny\n"), std::string::npos);
}

TEST(ProblemFile, FilesWithoutTheHeadAreWindows1250)
{
    TQuietLoader quiet;
    TTempFolder folder;
    const std::string name = folder / "ansi.cp";
    WriteFile(name, "1 #2\r\n//#TAGS\r\n//#\xBF\xF3\xB3w\r\n{\r\n D: \xA3\xF3" "d\x9F\r\n W: Ke1 B: Ke8\r\n}\r\n");
    TProblemCollection c;
    LoadProblemFile(name, c, false);
    ASSERT_NE(c.Find(1), nullptr);
    EXPECT_EQ(c.Find(1)->GetDescription(), "Łódź");
    EXPECT_EQ(c.Find(1)->m_Tags, (std::set<std::string>{"żółw"}));
    EXPECT_EQ(FormatProblemFile(c, true), "UTF-8\n\n\n1 #2\n//#TAGS\n//#żółw\n{\n\tDescription: Łódź\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
}

// Only the "UTF-8" head makes free text UTF-8: a byte-order mark is no
// head, and its bytes stand where the problem number should.
TEST(ProblemFile, AByteOrderMarkIsNoUtf8Head)
{
    TQuietLoader quiet;
    TTempFolder folder;
    const std::string name = folder / "bom.cp";
    WriteFile(name, "\xEF\xBB\xBF" "1 #2 { D: x\n W: Ke1 B: Ke8 }");
    TProblemCollection c;
    EXPECT_EQ(ErrorOf([&] { LoadProblemFile(name, c, false); }),
              "Alphanumeric identifier expected. Found: \xEF\nwhen loading file " + name);
}

TEST(ProblemFile, LoaderDiagnosticsAndLateDefaultLines)
{
    TTempFolder folder;
    const std::string name = folder / "dup.cp";
    WriteFile(name, " UTF-8\n1 #3 { W: Ke1 B: Ke8 }\n//!default #3 AllSolutions\n1 #3 { D: x\n W: Ke1 B: Ke8 }\n");
    std::vector<std::string> lines;
    SetProblemFileDiagnostics([&](const std::string& line) { lines.push_back(line); });
    TProblemCollection c;
    LoadProblemFile(name, c, false);
    SetProblemFileDiagnostics({});
    EXPECT_EQ(lines, (std::vector<std::string>{"Problem 1 read from file.\n",
                                               "WARINING: Problem id=1 redefinition - overwriting.\n",
                                               "Problem 1 read from file.\n"}));
    ASSERT_EQ(c.m_Collection.size(), 1u);
    // The default line after the first problem is a comment.
    EXPECT_EQ(c.Find(1)->GetOptionFlags(), 0u);
    EXPECT_EQ(c.Find(1)->GetStartBoard()->m_whiteKingFile, 4);
}

TEST(ProblemFile, TemplateOfANewFile)
{
    TQuietLoader quiet;
    TTempFolder folder;
    struct Case {
        int language;
        const char* description;
    } cases[] = {
        {0, "Kliknij, aby zmienić opis problemu"},
        {1, "Click here to change problem description"},
        {2, "Натисніть тут, щоб змінити опис проблеми"},
    };
    for (const Case& c : cases) {
        TScopedSetting<int32_t, int> language(LanguageId, c.language);
        const std::string name = folder / ("new" + std::to_string(c.language) + ".cp");
        ASSERT_TRUE(CreateNewProblemFile(name, false, 2));
        EXPECT_FALSE(CreateNewProblemFile(name, false, 0));
        TProblemCollection collection;
        LoadProblemFile(name, collection, false);
        ASSERT_EQ(collection.m_Collection.size(), 1u);
        const TChessProblem& p = *collection.Find(1);
        EXPECT_EQ(p.GetStipulationText(), "#2");
        EXPECT_EQ(p.GetDescription(), c.description);
        EXPECT_EQ(ToFen(*p.GetStartBoard(), true), "4k3/8/8/8/8/8/8/4K3");
    }
    // The default file at start-up is created when missing.
    TProblemCollection created;
    LoadProblemFile(folder / "default.cp", created, true);
    EXPECT_EQ(created.m_Collection.size(), 1u);
}

TEST(ProblemFile, CommentCompatibilityModeKeepsTwoFiles)
{
    TScopedSetting<bool, bool> compat(CommentCompatibilityMode, true);
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    TQuietLoader quiet;
    TTempFolder folder;
    const std::string name = folder / "a.cp";
    WriteFile(name + "x", "UTF-8\n1 #2\n//!VARIANTS\n//!{V} Qd1-h5[note]\n//!ENDVARIANTS\n{ W: Ke1, Qd1 B: Ke8 }\n");
    WriteFile(name, "old plain file");
    TProblemCollection c;
    LoadProblemFile(name, c, false); // reads a.cpx
    ASSERT_EQ(c.Find(1)->m_Variants.at("V").m_Moves[0].m_sComment, "note");
    SaveProblemFile(name, c);
    EXPECT_NE(ReadFile(name + "x").find("//!{V} Qd1-h5[note]\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(name).find("//!{V} Qd1-h5\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile(name + ".BAK"), "old plain file");
    EXPECT_TRUE(std::filesystem::exists(name + "x.BAK"));
}

TEST(ProblemFile, ANewFileInCompatibilityModeWritesTheFileThatCanBeWritten)
{
    TScopedSetting<bool, bool> compat(CommentCompatibilityMode, true);
    TQuietLoader quiet;
    TTempFolder folder;
    const std::string name = folder / "b.cp";
    // The file with comments cannot be made: a folder holds its name.
    std::filesystem::create_directory(name + "x");
    EXPECT_FALSE(CreateNewProblemFile(name, false, 2));
    EXPECT_EQ(ReadFile(name).rfind("UTF-8\r\n1 #2\r\n", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(name + "x"));
}

TEST(ProblemFile, AFailedSaveIsReportedAndKeepsTheFile)
{
    TScopedSetting<bool, bool> single(CommentCompatibilityMode, false);
    TQuietLoader quiet;
    TTempFolder folder;
    const std::string name = folder / "keep.cp";
    WriteFile(name, "UTF-8\n1 #2 { W: Ke1 B: Ke8 }\n");
    TProblemCollection c;
    LoadProblemFile(name, c, false);
    c.m_sPath = name;
    TProblemFileWatch::Open(c);
    EXPECT_TRUE(c.m_bWatching);

    // A folder that is missing: nothing can be written and the error says so.
    const std::string lost = folder / "no-such-folder/keep.cp";
    EXPECT_EQ(ErrorOf([&] { SaveProblemFile(lost, c); }).rfind("Error opening file: " + lost, 0), 0u);
    EXPECT_FALSE(c.m_bWatching); // the watch opens again only with a save that succeeds

    // A folder that refuses new files: the file stays as it was.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    WriteFile(folder / "probe", "x");
    const bool bWritable = std::filesystem::exists(folder / "probe"); // the super-user writes anyway
    if (!bWritable) {
        const std::string error = ErrorOf([&] { SaveProblemFile(name, c); });
        EXPECT_EQ(error.rfind("Error opening file: " + name, 0), 0u) << error;
        EXPECT_EQ(ReadFile(name), "UTF-8\n1 #2 { W: Ke1 B: Ke8 }\n");
        EXPECT_FALSE(std::filesystem::exists(name + ".BAK"));
    }
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    SaveProblemFile(name, c);
    EXPECT_TRUE(c.m_bWatching);
}

TEST(ProblemFile, WhatWasReadIsWrittenSoThatItReadsAgain)
{
    TQuietLoader quiet;
    // Piece lists hold positions the FEN reader refuses; a number beyond the
    // signed range, a thread count of 128 or more and an answer from a square
    // to itself must all read back.
    const std::string text = "UTF-8\n3000000000 #2 THREADS 200\n{ W: Ke1, Ke2, a8 B: Ke8 A: e2-e2 }\n"
                             "7 #2 { W: Kd4 B: }\n";
    TProblemCollection c;
    LoadProblemText(text, "odd.cp", c);
    const std::string written = FormatProblemFile(c, true);
    EXPECT_EQ(written, "UTF-8\n\n\n7 #2\n{\n\tWhite: Kd4\n\tBlack: \n}\n"
                       "\n3000000000 #2 THREADS 200\n{\n\tWhite: Ke1, Ke2, a8\n\tBlack: Ke8\n\tAnswer:  e2-e2\n}\n");
    TProblemCollection again;
    LoadProblemText(written, "again.cp", again);
    EXPECT_EQ(FormatProblemFile(again, true), written);
    EXPECT_EQ(again.Find(3000000000u)->m_byThreadsOption, 200);
}


// The answer list runs up to the closing brace, so played moves go before
// it: a Moves line written after the answer would be read as answer items
// and the problem would not open again.
TEST(ProblemFile, PlayedMovesAreWrittenBeforeTheAnswer)
{
    TQuietLoader quiet;
    const std::string text = "UTF-8\n5\n{ W: Ke1 B: Ke8 MOVES: e2-e4 e7-e5 A: Qd1-h5 }\n";
    TProblemCollection c;
    LoadProblemText(text, "played.cp", c);
    const std::string written = FormatProblemFile(c, true);
    const size_t moves = written.find("   Moves:     e2-e4 e7-e5\n");
    ASSERT_NE(moves, std::string::npos) << written;
    EXPECT_LT(moves, written.find("\tAnswer:  Qd1-h5\n")) << written;
    TProblemCollection again;
    LoadProblemText(written, "again.cp", again);
    EXPECT_EQ(FormatProblemFile(again, true), written);
    ASSERT_FALSE(again.Find(5)->IsRefused());
    EXPECT_EQ(again.Find(5)->m_Answer.Size(), 1u);

    // The other order does not read back.
    std::string swapped = written;
    const std::string movesLine = "   Moves:     e2-e4 e7-e5\n";
    swapped.erase(swapped.find(movesLine), movesLine.size());
    swapped.insert(swapped.find("}\n", swapped.find("\tAnswer:")), movesLine);
    TProblemCollection wrong;
    EXPECT_ANY_THROW(LoadProblemText(swapped, "swapped.cp", wrong));
}
TEST(ProblemFile, AnswerItemsReadBackToTheSameSquares)
{
    TQuietLoader quiet;
    // Answers are squares, not checked moves: a king "moving" two files away
    // from e1, or the black king from e8, is not castling, and a pawn named
    // as the promotion piece keeps its letter.
    const std::string text = "UTF-8\n1 #2\n{ W: Kd1, Qe1, Pb7 B: Ke8 A: Kd1-h5, Ke8-g8, b7-b8P, 0-0-0, Qe1:e8 }\n";
    TProblemCollection c;
    LoadProblemText(text, "answers.cp", c);
    const std::string written = FormatProblemFile(c, true);
    TProblemCollection again;
    LoadProblemText(written, "again.cp", again);
    EXPECT_EQ(FormatProblemFile(again, true), written);
    const TMoveVector& first = c.Find(1)->m_Answer;
    const TMoveVector& second = again.Find(1)->m_Answer;
    ASSERT_EQ(first.Size(), 5u);
    ASSERT_EQ(second.Size(), first.Size());
    for (size_t i = 0; i < first.Size(); ++i) {
        EXPECT_EQ(second[i].m_from, first[i].m_from) << i;
        EXPECT_EQ(second[i].m_to, first[i].m_to) << i;
        EXPECT_EQ(second[i].m_flags, first[i].m_flags) << i;
    }
    EXPECT_NE(written.find("Answer:  Kd1-h5,  Ke8-g8,  b7-b8P,  Qe1-c1,  Qe1:e8\n"), std::string::npos) << written;
}

TEST(ProblemFile, TagAndVariantBlocksForTheClipboard)
{
    TChessProblem p;
    EXPECT_EQ(WriteTagsLine(p), "");
    p.m_Tags = {"b", "a"};
    EXPECT_EQ(WriteTagsLine(p), "//#TAGS\n//#a\n//#b\n");
    std::map<std::string, TVariant> variants;
    EXPECT_EQ(WriteVariantsBlock(variants, 1), "");
    variants["Wariant główny"] = TVariant{"Wariant główny", {{PackMove(12, 28), "e2-e4", "c"}}};
    EXPECT_EQ(WriteVariantsBlock(variants, 1), "//!VARIANTS\n//!{Main variant} e2-e4[c]\n//!ENDVARIANTS\n");
    EXPECT_EQ(WriteVariantsBlock(variants, 0), "//!VARIANTS\n//!{Wariant główny} e2-e4[c]\n//!ENDVARIANTS\n");
    // With an English main variant beside it, the Polish one keeps its name,
    // and a Ukrainian one too: no two variants are written under one name.
    variants["Main variant"] = TVariant{"Main variant", {{PackMove(11, 27), "d2-d4", ""}}};
    variants["Основний варіант"] = TVariant{"Основний варіант", {{PackMove(10, 26), "c2-c4", ""}}};
    EXPECT_EQ(WriteVariantsBlock(variants, 1), "//!VARIANTS\n//!{Main variant} d2-d4\n//!{Wariant główny} e2-e4[c]\n"
                                               "//!{Основний варіант} c2-c4\n//!ENDVARIANTS\n");
    variants.erase("Main variant");
    EXPECT_EQ(WriteVariantsBlock(variants, 1), "//!VARIANTS\n//!{Main variant} e2-e4[c]\n"
                                               "//!{Основний варіант} c2-c4\n//!ENDVARIANTS\n");
}

TEST(ProblemFile, ExpectedMovesAndHeuristicSwitchesAreKeptAndApplied)
{
    TQuietLoader quiet;
    const std::string text = "UTF-8\n4 #3 SH_DONTLETFIGUREUNBLOCK (h1, d5) SH_ZUGZWANG OFF LICHESSLEVELS 0\n"
                             "{ FEN: 7k/8/8/3p4/8/8/8/K6R EXPECTEDSORTWHITEMOVESONLY: Rh1-h7, Ka1-b2 }\n";
    TProblemCollection c;
    LoadProblemText(text, "swm.cp", c);
    const std::string written = FormatProblemFile(c, true);
    EXPECT_EQ(written, "UTF-8\n\n\n4 #3 LichessLevels 0 SH_DONTLETFIGUREUNBLOCK (h1,d5) SH_ZUGZWANG OFF\n{\n"
                       "\tFEN: 7k/8/8/3p4/8/8/8/K6R\n\tExpectedSortWhiteMovesOnly:  Rh1-h7,  Ka1-b2\n}\n");
    TProblemCollection again;
    LoadProblemText(written, "again.cp", again);
    EXPECT_EQ(FormatProblemFile(again, true), written);
    TChessProblem& p = *again.Find(4);
    EXPECT_EQ(p.m_ExpectedSortWhiteMoves.Size(), 2u);

    // The switches reach the root: the guarded squares are set, and the
    // zugzwang switch goes.
    TChessboard& root = *p.GetStartBoard();
    root.m_specialHeuristics = SH_ZUGZWANG;
    p.ApplyHeuristicOptions(root);
    EXPECT_EQ(root.m_specialHeuristics, SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(root.m_dontLetFigureUnblockSquares[0], 7);
    EXPECT_EQ(root.m_dontLetFigureUnblockSquares[1], 35);
}

// The comments in front of the first problem survive a save: written after
// the head as they stood, read again the same; "//!default" lines are not
// comments and stay out (their effect is written on each problem).
TEST(ProblemFile, CommentsAtTheHeadAreKeptBySaving)
{
    const std::string text = "UTF-8\n/* Sample mates,\n   collected */\n// second comment\n"
                             "//!default #2 AllSolutions\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n"
                             "/* between problems */\n2 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/3K4\n}\n";
    TProblemCollection c;
    LoadProblemText(text, "head.cp", c);
    EXPECT_EQ(c.m_sHeadComments, "/* Sample mates,\n   collected */\n// second comment");
    const std::string written = FormatProblemFile(c, true);
    EXPECT_EQ(written.rfind("UTF-8\n/* Sample mates,\n   collected */\n// second comment\n\n\n1 #2", 0), 0u) << written;
    EXPECT_EQ(written.find("between problems"), std::string::npos);
    TProblemCollection again;
    LoadProblemText(written, "again.cp", again);
    EXPECT_EQ(FormatProblemFile(again, true), written);

    // Without a UTF-8 head the comment's bytes are Windows-1250 text.
    TProblemCollection ansi;
    LoadProblemText("// \xBF\xF3\xB3w\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n", "ansi.cp", ansi);
    EXPECT_EQ(ansi.m_sHeadComments, "// \xC5\xBC\xC3\xB3\xC5\x82w");

    // A file without comments has none; a collection cleared loses them.
    TProblemCollection plain;
    LoadProblemText("UTF-8\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n", "plain.cp", plain);
    EXPECT_TRUE(plain.m_sHeadComments.empty());
    c.Clear();
    EXPECT_TRUE(c.m_sHeadComments.empty());
}
