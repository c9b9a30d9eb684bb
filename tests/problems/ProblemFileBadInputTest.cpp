#include <gtest/gtest.h>

#include <string>

#include "ProblemTestSupport.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"

using namespace problem_test;

namespace {

// A file opened as the program's collection: the open one is taken aside and
// comes back when the file cannot be read; a file read is watched.
void LoadProgramCollection(const std::string& sName)
{
    TProblemCollection& program = GetProgramCollection();
    TProblemCollection previous = [&] {
        TCriticalSectionGuard guard(&GetCollectionLock());
        return TProblemCollection::TakeFrom(program);
    }();
    try {
        LoadProblemFile(sName, program, false);
    } catch (...) {
        TCriticalSectionGuard guard(&GetCollectionLock());
        TProblemCollection::Replace(previous);
        throw;
    }
    WatchProblemFile(sName);
    RebuildGlobalTagSet();
}

// A malformed file and the message it must give.
struct TBadInput {
    const char* text;
    const char* message;
};

// Every error text of the lexer and the parser, and the loader's own.
const TBadInput kBadInputs[] = {
    // Lexer.
    {"UTF-8", "Unexpected end of file."},
    {"UTF-8\n1 #2\n{\n W: Ke1\n", "Unexpected end of file."},
    {"UTF-8\n1 #2 /* never closed\n", "Unexpected end of file before comment closed."},
    {"UTF-8\n1 #2\n// last", "Unexpected end of file before comment closed."},
    {"UTF-8\n1 #2 / {", "Unexpected lexem (slash)."},
    {"UTF-8\n\n-1 #2\n", "Alphanumeric identifier expected. Found: -"},
    // Default clauses.
    {"UTF-8\n//!default #3 AllSolutions \n", "Incorrect 'default' clause."},
    {"UTF-8\n//!default 3 AllSolutions\n", "Error in 'default' clause."},
    {"UTF-8\n//!default #0 AllSolutions\n", "Error in 'default' clause."},
    // Header and blocks.
    {"UTF-8\n//!default #2 StopOnDual\n1 #2\n{ W: Ke1 B: Ke8 }", "Unrecognizable option: StopOnDual"},
    {"UTF-8\n1 #2 foo {", "Opening bracket expected { or unrecognized option encountered: FOO"},
    {"UTF-8\n1 #2\n SH_KeepKingOnTheEdge\n x {",
     "Unexpected lexem after SH_KEEPKINGONTHEEDGE: x (expected opening bracket or OFF)"},
    {"UTF-8\n1 #2\n//!VARIANTS\n//!ENDVARIANTS\n//#TAGS\n{", "Opening bracket expected."},
    {"UTF-8\n1 #2\n//@sortindications: 1.e4\n{", "Opening bracket expected."},
    {"UTF-8\n1 #0\n{ W: Ke1 B: Ke8 }", "A stipulation needs at least one move."},
    // Numbers beyond their fields are refused, never wrapped.
    {"UTF-8\n\n4294967296 #2\n{ W: Ke1 B: Ke8 }", "Problem number out of range (0 to 4294967295): 4294967296"},
    {"UTF-8\n1 #2\n THREADS 256\n{ W: Ke1 B: Ke8 }", "THREADS out of range (-128 to 255): 256"},
    {"UTF-8\n1 #2 THREADS 4^300 {", "THREADS levels out of range (-128 to 255): 300"},
    {"UTF-8\n1 #2 SCHEDULERLEVELS 32768 {", "SCHEDULERLEVELS out of range (-32768 to 32767): 32768"},
    {"UTF-8\n1 #2 LICHESSLEVELS 40000 {", "LICHESSLEVELS out of range (-32768 to 32767): 40000"},
    {"UTF-8\n1 #2 GLOBREGMB 99999999999 {", "GLOBREGMB out of range (-2147483648 to 2147483647): 99999999999"},
    {"UTF-8\n1 #2 GUICHECK 65536 {", "GUICHECK count out of range (1 to 65535): 65536"},
    {"UTF-8\n1 #301\n{ W: Ke1 B: Ke8 }",
     "The stipulation needs 601 plies, but a search can hold at most 599 plies (a mate in 300)."},
    // Body.
    {"UTF-8\n1 #2\n{\n D - x\n}", "Colon ':' expected after description identifier."},
    {"UTF-8\n1 #2\n{\n Desc: no line feed", "Invalid data"},
    {"UTF-8\n1 #2\n{\n FEN 4k3/8/8/8/8/8/8/4K3\n}", "Colon ':' expected after FEN identifier."},
    {"UTF-8\n1 #2\n{\n FEN: 8/8/8/8/8/8/8/8\n}", "Improper FEN code"},
    {"UTF-8\n1 #2\n{\n FEN:\n}", "Improper FEN code"},
    // Only the placement is read: the next field stands where the body goes on.
    {"UTF-8\n1 #1\n{\n FEN: 5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6 0 1\n}", "Closing bracket expected."},
    {"UTF-8\n1 #2\n{\n W Ke1\n}", "Colon ':' expected after white figures identifier."},
    {"UTF-8\n1 #2\n{\n W: Xe1\n}", "Unknown figure letter: X"},
    {"UTF-8\n1 #2\n{\n W: K, Qd1\n}", "White figure description is invalid: K"},
    {"UTF-8\n1 #2\n{\n W: Ke1,\n Qd1x\n}", "White figure description is invalid: QD1X"},
    {"UTF-8\n1 #2\n{\n W: ki9\n}", "White figure position is invalid: KI9"},
    {"UTF-8\n1 #2\n{\n W: Ke1, Qe1\n}", "Square e1 already occupied."},
    {"UTF-8\n1 #2\n{\n Wt: Ke1\n}", "White figures identifier expected (W, WH or WHITE)."},
    {"UTF-8\n1 #2\n{\n W: }", "Black figures identifier expected (B, BL or BLACK)."},
    {"UTF-8\n1 #2\n{\n W: Ke1\n B Ke8\n}", "Colon expected after black figures identifier."},
    {"UTF-8\n1 #2\n{\n W: Ke1\n B: Ke81\n}", "Black figure description is invalid: KE81"},
    {"UTF-8\n1 #2\n{\n W: Ke1\n B: Kj8\n}", "Black figure position is invalid: KJ8"},
    {"UTF-8\n1 #2\n{\n W: Ke1\n B: Ke8, e1\n}", "Square e1 already occupied."},
    {"UTF-8\n1\n{\n W: Ke1 B: Ke8\n MOVES e2-e4\n}", "Colon expected after Moves section start."},
    {"UTF-8\n1\n{\n W: Ke1 B: Ke8\n MOVES: i2-i4\n}", "Invalid 'from' position: I2"},
    {"UTF-8\n1\n{\n W: Ke1 B: Ke8\n MOVES: e2 e4\n}", "Invalid lexem encountered: e4"},
    {"UTF-8\n1\n{\n W: Ke1 B: Ke8\n MOVES: e2-e9\n}", "Invalid 'to' position: e9"},
    {"UTF-8\n1\n{\n W: Ke1 B: Ke8\n MOVES: 0 0\n}", "Hyphen expected."},
    {"UTF-8\n1\n{\n W: Ke1 B: Ke8\n MOVES: 0-1\n}", "Incorrect castling symbol: 1"},
    {"UTF-8\n1\n{\n W: Ke1 B: Ke8\n MOVES: 0-0-1\n}", "Incorrect castling symbol: 1"},
    {"UTF-8\n1\n{\n W: Ke1 B: Ke8\n MOVES: e2-e4\n e7-e3\n}", "Illegal move in the Moves section: e7-e3"},
    {"UTF-8\n1\n{\n W: Ke1 B: Ke8\n MOVES: 0-0\n}", "Illegal move in the Moves section: 0-0"},
    {"UTF-8\n1\n{\n W: Ke1, e3 B: Ke8\n MOVES: e2-e4\n}", "A side cannot have more than 8 pawns."},
    {"UTF-8\n1 #2\n{\n W: Ke1 B: Ke8\n SOLUTION Qd1-h5\n}", "Colon expected after correct answer identifier."},
    {"UTF-8\n1 #2\n{\n W: Ke1 B: Ke8\n A: Qd1 h5\n}", "Hyphen expected to separate correct answer elements"},
    {"UTF-8\n1 #2\n{\n W: Ke1 B: Ke8\n A: 0 0\n}", "Hyphen expected to separate correct answer elements"},
    {"UTF-8\n1 #2\n{\n W: Ke1 B: Ke8\n A: 0-1\n}", "Invalid correct answer: 1"},
    {"UTF-8\n1 #2\n{\n W: Ke1 B: Ke8\n A: 0-0-x\n}", "Invalid correct answer: x"},
    {"UTF-8\n1 #2\n{\n W: Ke1 B: Ke8\n A: 0-0\n Qd1-h5\n}",
     "Comma should separate various solutions of the problem, but encountered: Qd1"},
    {"UTF-8\n1 #2\n{\n W: Ke1 B: Ke8\n A: Qx9-h5\n}", "Invalid correct answer ('from' element): Qx9"},
    {"UTF-8\n1 #2\n{\n W: Ke1 B: Ke8\n A: Qd1-h9\n}", "Invalid correct answer ('to' element): h9"},
    {"UTF-8\n1 #2\n{\n W: Ke1 B: Ke8\n A: Qd1-h5Qx\n}", "Invalid correct answer ('to' element): h5Qx"},
    {"UTF-8\n1 #2\n{\n W: Ke1 B: Ke8\n Qd1\n}", "Closing bracket expected."},
    // A variant line and sort indications with faults of their own readers.
    {"UTF-8\n1 #2\n//!VARIANTS\n//!{V} e2-e44\n{ W: Ke1 B: Ke8 }", "Improper full description of move"},
    {"UTF-8\n1 #2\n//@SortIndications: 1.e4;\n{ W: Ke1 B: Ke8 }", "Invalid description of SortIndication"},
};

} // namespace

// The message names the file and nothing more: no line is counted.
TEST(ProblemFileBadInput, EveryMalformedFileGivesItsMessageAndFile)
{
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    TQuietLoader quiet;
    TTempFolder folder;
    const std::string name = folder / "bad.cp";
    for (const TBadInput& c : kBadInputs) {
        WriteFile(name, c.text);
        TProblemCollection collection;
        const std::string error = ErrorOf([&] { LoadProblemFile(name, collection, false); });
        EXPECT_EQ(error, std::string(c.message) + "\nwhen loading file " + name) << c.text;
    }
}

TEST(ProblemFileBadInput, CrlfFilesGiveTheSameMessage)
{
    TQuietLoader quiet;
    TTempFolder folder;
    const std::string name = folder / "bad.cp";
    WriteFile(name, "UTF-8\r\n1 #2\r\n{\r\n W: Ke1\r\n B: Kj8\r\n}\r\n");
    TProblemCollection collection;
    EXPECT_EQ(ErrorOf([&] { LoadProblemFile(name, collection, false); }),
              "Black figure position is invalid: KJ8\nwhen loading file " + name);
}

// The load stops at the first problem it cannot read and names it; the
// problems read before it stay, the rest of the text is not read.
TEST(ProblemFileBadInput, TheLoadStopsAtTheFirstRefusedProblem)
{
    TQuietLoader quiet;
    TTempFolder folder;
    const std::string name = folder / "partly.cp";
    const struct {
        const char* what;
        std::string text;
        std::vector<uint32_t> numbers; // of the problems read before
        std::string error;
    } cases[] = {
        {"a whole FEN line between two problems",
         "UTF-8\n1 #2 { W: Ke1 B: Ke8 }\n2 #1\n{\n\tFEN: 5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6 0 1\n}\n"
         "3 #2 { W: Ke1 B: Ke8 }\n",
         {1}, "Closing bracket expected."},
        {"a problem cut short at the end", "UTF-8\n1 #2 { W: Ke1 B: Ke8 }\n2 #2 { W: Ke1 B: Ke8 }\n3 #2 { W: Ke1 }\n",
         {1, 2}, "Black figures identifier expected (B, BL or BLACK)."},
        {"an unknown option word", "UTF-8\n7 #2 Frobnicate { W: Ke1 B: Ke8 }\n8 #2 { W: Ke1 B: Ke8 }\n", {},
         "Opening bracket expected { or unrecognized option encountered: FROBNICATE"},
        {"stray bytes after a problem", "UTF-8\n1 #2 { W: Ke1 B: Ke8 }\n/ } 4 #2 { W: Ke1 B: Ke8 }\n", {1},
         "Unexpected lexem (slash)."},
    };
    for (const auto& c : cases) {
        WriteFile(name, c.text);
        TProblemCollection collection;
        EXPECT_EQ(ErrorOf([&] { LoadProblemFile(name, collection, false); }), c.error + "\nwhen loading file " + name)
            << c.what;
        std::vector<uint32_t> read;
        for (const auto& [number, p] : collection.m_Collection)
            read.push_back(number);
        EXPECT_EQ(read, c.numbers) << c.what;
    }
}

// A text none of whose problems can be read is no collection, and is refused
// whole with the first problem's reason.
TEST(ProblemFileBadInput, AFileWithNoProblemReadIsRefusedWhole)
{
    TQuietLoader quiet;
    TProblemCollection collection;
    EXPECT_EQ(ErrorOf([&] { LoadProblemText("UTF-8\n3 #2 { W: Ke1 }\n4 #2 { W: Kd1 }\n", "none.cp", collection); }),
              "Black figures identifier expected (B, BL or BLACK).\nwhen loading file none.cp");
    EXPECT_TRUE(collection.m_Collection.empty());
}

TEST(ProblemFileBadInput, AFailedOpenKeepsTheProgramCollection)
{
    TQuietLoader quiet;
    TTempFolder folder;
    const std::string good = folder / "good.cp", bad = folder / "bad.cp";
    WriteFile(good, "UTF-8\n1 #2 { W: Ke1 B: Ke8 }\n7 #3 { W: Ke1 B: Ke8 }\n");
    WriteFile(bad, "UTF-8\n5 #2 { W: Ke1 B: Ke8 Qx }\n");
    LoadProgramCollection(good);
    TProblemCollection& program = GetProgramCollection();
    ASSERT_EQ(program.m_Collection.size(), 2u);
    TChessProblem* seven = program.Find(7);
    EXPECT_NE(ErrorOf([&] { LoadProgramCollection(bad); }), "");
    EXPECT_EQ(program.m_Collection.size(), 2u);
    EXPECT_EQ(program.Find(7), seven);
    EXPECT_EQ(program.m_sPath, good);
    EXPECT_NE(ErrorOf([&] { LoadProgramCollection(folder / "missing.cp"); }), "");
    EXPECT_EQ(program.Find(7), seven);
    program.Clear();
}

TEST(ProblemFileBadInput, MissingFiles)
{
    TTempFolder folder;
    TProblemCollection collection;
    const std::string missing = folder / "none.cp";
    EXPECT_EQ(ErrorOf([&] { LoadProblemFile(missing, collection, false); }), "Error opening file: " + missing);
    EXPECT_EQ(ErrorOf([&] { LoadProblemFile(folder.Path().string(), collection, false); }),
              "Error opening file: " + folder.Path().string() + ": not a regular file");
    const std::string tooLong = folder / (std::string(300, 'n') + ".cp");
    EXPECT_EQ(ErrorOf([&] { LoadProblemFile(tooLong, collection, false); }), "Error opening file: " + tooLong);
}

// A problem number beyond 32 bits, cut to them, would land on a number the
// file already holds and overwrite that problem: the problem read first must
// stay what its own text says, whether the load goes on or stops.
TEST(ProblemFileBadInput, AProblemNumberBeyondItsFieldNeverReplacesAnother)
{
    TQuietLoader quiet;
    const struct {
        const char* beyond;
        uint32_t wrapsOnto;
    } cases[] = {
        {"4294967297", 1},
        {"4294967296", 0},
        {"8589934599", 7},
    };
    for (const auto& c : cases) {
        const std::string own = std::to_string(c.wrapsOnto);
        const std::string text = "UTF-8\n" + own + " #2\n{\n\tD: first\n\tW: Ke1\n\tB: Ke8\n}\n" + c.beyond +
                                 " #2\n{\n\tD: second\n\tW: Kd1\n\tB: Kd8\n}\n";
        TProblemCollection collection;
        ErrorOf([&] { LoadProblemText(text, "wrap.cp", collection); });
        ASSERT_EQ(collection.m_Collection.count(c.wrapsOnto), 1u) << c.beyond;
        std::unique_ptr<TChessProblem> scratch;
        const TChessProblem* p = collection.m_Collection.at(c.wrapsOnto).Look(scratch);
        ASSERT_NE(p, nullptr) << c.beyond;
        EXPECT_EQ(p->GetDescription(), "first") << c.beyond;
        EXPECT_EQ(p->GetStartBoard()->m_squares[4], COLOR_WHITE | KIND_KING) << c.beyond;
    }
}
