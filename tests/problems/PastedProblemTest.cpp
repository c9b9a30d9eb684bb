// A problem text pasted from the clipboard, and the position services of
// mirroring and board checks.
#include <gtest/gtest.h>

#include <cstring>

#include "ProblemTestSupport.h"
#include "board/node/ChessException.h"
#include "board/node/PieceCodes.h"
#include "problems/ChessProblem.h"
#include "problems/PastedProblem.h"
#include "problems/PositionServices.h"
#include "settings/Options.h"

using problem_test::ErrorOf;
using problem_test::Parse;

// A paste sets the position, the stipulation, the blocks and the
// description; CR LF and LF give the same description; a failure of any kind
// leaves everything as it was, sort indications included.
TEST(PastedProblem, APasteSetsEverythingOrNothing)
{
    auto p = Parse("1 #2 //@SortIndications: Rb1-b7\n { D: Old\n FEN: 7k/8/6K1/8/8/8/8/1R6 }");
    p->m_Tags.insert("kept");
    const TChessboard before = *p->GetStartBoard();
    const std::string sortBefore = p->m_SortIndications.ToText();

    for (const char* bad : {"7k/8/6K1/8/8/8/8/1R6", "#3\n{\n FEN: 4k3/8/8/8/8/8/8/3KK3\n}\n",
                            "#3\n{\n W: Ke1, Kd1\n B: Ke8\n}\n", "#3\n{\n FEN: 8/8 }"}) {
        const std::string error = ErrorOf([&] { ParsePastedProblem(*p->GetStartBoard(), bad); });
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(std::memcmp(p->GetStartBoard()->m_squares, before.m_squares, 64), 0) << bad;
        EXPECT_EQ(p->m_wPlies, 3);
        EXPECT_EQ(p->m_Tags.count("kept"), 1u);
        EXPECT_EQ(p->m_SortIndications.ToText(), sortBefore);
    }
    EXPECT_EQ(ErrorOf([&] { ParsePastedProblem(*p->GetStartBoard(), "2 #3 { FEN: 8/8/8/8/8/8/8/8 }"); }), "Invalid chessboard definition");

    const std::string lf = ParsePastedProblem(*p->GetStartBoard(), "#3\n//#TAGS\n//#miniature\n{\n D: Pasted one\n FEN: 8/8/8/8/3k4/8/8/R6K\n}\n");
    EXPECT_EQ(lf, "Pasted one");
    EXPECT_EQ(p->m_wPlies, 5);
    EXPECT_EQ(p->m_wSearchPlies, 5);
    EXPECT_EQ(p->GetStartBoard()->m_squares[0], COLOR_WHITE | KIND_ROOK);
    EXPECT_EQ(p->m_Tags.count("miniature"), 1u);
    EXPECT_EQ(p->m_Tags.count("kept"), 0u);
    EXPECT_TRUE(p->m_SortIndications.IsEmpty());
    const std::string crlf = ParsePastedProblem(*p->GetStartBoard(), "#3\r\n{\r\n D: Pasted one\r\n FEN: 8/8/8/8/3k4/8/8/R6K\r\n}\r\n");
    EXPECT_EQ(crlf, lf);
}

// A paste holds what the copy commands write and no more: both piece lists
// given, a FEN placement alone, no option words, played moves or answers.
TEST(PastedProblem, ThePasteReadsOnlyWhatTheCopyCommandsWrite)
{
    auto p = Parse("1 #2 { FEN: 7k/8/6K1/8/8/8/8/1R6 }");
    const std::pair<const char*, const char*> refused[] = {
        {"#3 { W: } ", "Alphanumeric identifier expected. Found: }"},
        {"#3 { W: Ke1 B: } ", "Alphanumeric identifier expected. Found: }"},
        {"#3 NoMirror { W: Ke1 B: Ke8 } ", "Opening bracket expected."},
        {"#3 { W: Ke1, Pe2 B: Ke8 MOVES: e2-e4 } ", "Closing bracket expected."},
        {"#3 { W: Ke1, Qd1 B: Ke8 A: Qd1-d7 } ", "Closing bracket expected."},
        {"#3 { FEN: 4k3/8/8/8/8/8/8/R3K3 w - - 0 1 } ", "Closing bracket expected."},
        {"#3 { FEN: 4k3/8/8/8/8/8/8/R3K9 } ", "Improper FEN code"},
    };
    for (const auto& [text, message] : refused) {
        EXPECT_EQ(ErrorOf([&] { ParsePastedProblem(*p->GetStartBoard(), text); }), message) << text;
        EXPECT_EQ(p->GetStartBoard()->m_squares[1], COLOR_WHITE | KIND_ROOK) << text;
    }
    // The placement ends where its letters, digits and slashes end.
    EXPECT_EQ(ParsePastedProblem(*p->GetStartBoard(), "#3 { FEN: 4k3/8/8/8/8/8/8/R3K3} "), "");
    EXPECT_EQ(p->GetStartBoard()->m_squares[0], COLOR_WHITE | KIND_ROOK);
    EXPECT_EQ(p->m_wPlies, 5);
}

// Each pasted variant line names the main variant in the current language,
// so two lines naming it in two languages leave one variant, the later.  A
// selfmate given "#3" becomes a direct mate in three: the same plies kept as
// a selfmate would read as s#2.
TEST(PastedProblem, TheMainVariantIsNamedInTheCurrentLanguageAndTheKindKept)
{
    const int32_t language = LanguageId.load();
    LanguageId.store(1);
    auto p = Parse("1 s#2 { FEN: 7k/8/6K1/8/8/8/8/1R6 }");
    ASSERT_EQ(p->m_nType, PROBLEM_SELFMATE);
    ParsePastedProblem(*p->GetStartBoard(), "#3\n//!VARIANTS\n//!{Main variant} b1-b7\n//!{Wariant g\xc5\x82\xc3\xb3wny} b1-b8\n"
                                            "{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    LanguageId.store(language);
    ASSERT_EQ(p->m_Variants.size(), 1u);
    const auto& [name, variant] = *p->m_Variants.begin();
    EXPECT_EQ(name, "Main variant");
    ASSERT_EQ(variant.m_Moves.size(), 1u);
    EXPECT_EQ(variant.m_Moves[0].m_move.m_to, 57);
    EXPECT_EQ(p->m_nType, PROBLEM_DIRECT_MATE);
    EXPECT_EQ(p->m_wPlies, 5);
}

// A board of no problem takes the position and the plies; the block lines
// are comments there, and a failure leaves the board as it was.
TEST(PastedProblem, ABoardOfNoProblemTakesThePositionAlone)
{
    auto p = Parse("1 #2 { FEN: 7k/8/6K1/8/8/8/8/1R6 }");
    TChessboard board = *p->GetStartBoard();
    board.m_pProblem = nullptr;
    const std::string blocks = "#3\n//#TAGS\n//#miniature\n//!VARIANTS\n//!{V} e2-e44\n"
                               "//@SortIndications: 1.e4;\n{\n D: Pasted\n FEN: 8/8/8/8/3k4/8/8/R6K\n}\n";
    // The same text fails on a problem's board: its blocks are read there.
    EXPECT_EQ(ErrorOf([&] { ParsePastedProblem(*p->GetStartBoard(), blocks); }),
              "Improper full description of move");
    EXPECT_EQ(ParsePastedProblem(board, blocks), "Pasted");
    EXPECT_EQ(board.m_squares[0], COLOR_WHITE | KIND_ROOK);
    EXPECT_EQ(board.m_shPliesLeft, 5);
    EXPECT_EQ(board.m_shPliesAtRoot, 5);
    EXPECT_EQ(p->GetStartBoard()->m_squares[1], COLOR_WHITE | KIND_ROOK);
    EXPECT_EQ(p->m_wPlies, 3);

    const TChessboard before = board;
    EXPECT_EQ(ErrorOf([&] { ParsePastedProblem(board, "#2 { FEN: 4k3/8/8/8/8/8/8/3KK3 }"); }), "Improper FEN code");
    EXPECT_EQ(std::memcmp(board.m_squares, before.m_squares, 64), 0);
    EXPECT_EQ(board.m_shPliesLeft, 5);
}

TEST(PositionServices, MirroringTwiceRestoresAndCastlingSetupsAreNoTwins)
{
    auto p = Parse("1 #2 //@SortIndications: Rb1-b7\n { FEN: 7k/8/6K1/8/8/8/8/1R6 }");
    TChessboard& start = *p->GetStartBoard();
    const TChessboard before = start;
    EXPECT_TRUE(MirrorFiles(start));
    EXPECT_EQ(start.m_squares[6], COLOR_WHITE | KIND_ROOK); // b1 to g1
    EXPECT_EQ(p->m_SortIndications.m_Entries.begin()->second.front().m_byTo, 54); // b7 to g7
    EXPECT_TRUE(MirrorFiles(start));
    EXPECT_EQ(std::memcmp(start.m_squares, before.m_squares, 64), 0);
    EXPECT_EQ(p->m_SortIndications.m_Entries.begin()->second.front().m_byTo, 49);

    auto castles = Parse("2 #2 { FEN: 4k3/8/8/8/8/8/8/4K2R }");
    EXPECT_FALSE(MirrorFiles(*castles->GetStartBoard()));
    EXPECT_TRUE(HasConsistentState(*castles->GetStartBoard()));
    TChessboard broken = *castles->GetStartBoard();
    broken.m_whiteKingFile = 8;
    EXPECT_FALSE(HasConsistentState(broken));
}

TEST(PositionServices, PawnOnItsLastRank)
{
    uint8_t squares[64] = {};
    EXPECT_EQ(FindPawnOnLastRank(squares), 255);
    squares[57] = COLOR_WHITE | KIND_PAWN; // b8
    EXPECT_EQ(FindPawnOnLastRank(squares), 57);
    squares[6] = COLOR_BLACK | KIND_PAWN; // g1
    EXPECT_EQ(FindPawnOnLastRank(squares), 64);
}
