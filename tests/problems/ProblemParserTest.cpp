#include <gtest/gtest.h>

#include <string>

#include "ProblemTestSupport.h"
#include "board/node/BoardSolveFields.h"
#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemLexer.h"
#include "problems/ProblemParser.h"
#include "problems/StartingPositions.h"

using problem_test::ErrorOf;
using problem_test::Parse;

namespace {

TMove M(int from, int to, uint8_t flags = 0)
{
    return PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), flags);
}

constexpr int e1 = 4, c1 = 2, g1 = 6, d1 = 3, h5 = 39, f3 = 21, e5 = 36, a1 = 0, a8 = 56, e7 = 52, e8 = 60;

} // namespace

TEST(ProblemParser, HeaderGivesKindPliesAndOptions)
{
    struct Case {
        const char* header;
        uint8_t type;
        uint16_t plies;
    } cases[] = {
        {"7", PROBLEM_NO_STIPULATION, 255},
        {"7 # 3", PROBLEM_DIRECT_MATE, 5},
        {"7 s # 3", PROBLEM_SELFMATE, 7},
        {"7 s#1", PROBLEM_SELFMATE, 3},
    };
    for (const Case& c : cases) {
        auto p = Parse(std::string(c.header) + " { W: Ke1 B: Ke8 }");
        EXPECT_EQ(p->GetNumber(), 7u);
        EXPECT_EQ(p->GetType(), c.type) << c.header;
        EXPECT_EQ(p->m_wPlies, c.plies) << c.header;
        EXPECT_EQ(p->m_wSearchPlies, c.plies) << c.header;
        EXPECT_EQ(p->GetStartBoard()->m_shPliesLeft, c.plies);
        EXPECT_EQ(p->GetStartBoard()->m_shPliesAtRoot, c.plies);
    }
    EXPECT_EQ(ErrorOf([] { Parse("7 S # 3 { W: Ke1 B: Ke8 }"); }),
              "Opening bracket expected { or unrecognized option encountered: S");
}

TEST(ProblemParser, OptionWordsSetTheirFields)
{
    auto p = Parse("12 #4 nomirror ALLSOLUTIONS THREADS 4^2 StopOnDual STOPON3SOL UsePredefinedSettings MIRRORONLY "
                   "USEMAINVARIANTASSORTINDICATIONS SCHEDULERLEVELS 3 NOGLOBREG GLOBREGMB 512 GUICHECKBESTDEFENCE "
                   "SAFEMODE ONLYIFAVAIL kqrk REQUIRES krk ALLSOLUTIONSREQUIRES kqk REQUIRESSYZYGY "
                   "ALLSOLUTIONSREQUIRESSYZYGY HYBRIDBRUTEFORCE BRUTEFORCE STOPRELAXHEURISTICSONFIRSTSOLUTION "
                   "LICHESSLEVELS 5 SH_KEEPKINGONTHEEDGE ( a b ) sh_keepkingontheedge(c) SH_SEASNAKE off "
                   "{ W: Ke1 B: Ke8 }");
    EXPECT_EQ(p->GetOptionFlags(),
              OPT_NOMIRROR | OPT_ALLSOLUTIONS | OPT_STOPONDUAL | OPT_STOPON3SOL | OPT_STOPON4SOL | OPT_MIRRORONLY
                  | OPT_USEMAINVARIANTASSORTINDICATIONS | OPT_NOGLOBREG | OPT_GUICHECKBESTDEFENCE | OPT_SAFEMODE
                  | OPT_REQUIRESSYZYGY | OPT_ALLSOLUTIONSREQUIRESSYZYGY | OPT_HYBRIDBRUTEFORCE | OPT_BRUTEFORCE);
    EXPECT_EQ(p->m_byThreadsOption, 4);
    EXPECT_EQ(p->m_byLevelsOption, 2);
    EXPECT_EQ(p->m_byUseMainVariantAsSortIndications, 1);
    EXPECT_EQ(p->m_shSchedulerLevels, 3);
    EXPECT_EQ(p->m_nGlobRegMB, 512);
    EXPECT_EQ(p->m_wGuiCheckCount, 1); // followed by a word, not a count
    EXPECT_EQ(p->m_Requires, (std::set<std::string>{"kqrk", "krk"}));
    EXPECT_EQ(p->m_AllSolutionsRequires, (std::set<std::string>{"kqk"}));
    EXPECT_EQ(p->m_bStopRelaxHeuristicsOnFirstSolution, 1);
    EXPECT_EQ(p->m_shLichessLevels, 5);
    EXPECT_EQ(p->m_HeuristicOptions, (std::map<uint32_t, std::string>{{0x4, "abc"}, {0x8000000, "OFF"}}));

    auto q = Parse("1 #2 THREADS 4 GUICHECK 3 { W: Ke1 B: Ke8 }");
    EXPECT_EQ(q->m_byThreadsOption, 4);
    EXPECT_EQ(q->m_byLevelsOption, 255);
    EXPECT_EQ(q->m_wGuiCheckCount, 3);
    EXPECT_EQ(q->GetOptionFlags(), OPT_GUICHECK);
    auto r = Parse("1 #2 GUICHECK { W: Ke1 B: Ke8 }");
    EXPECT_EQ(r->m_wGuiCheckCount, 1);
}

TEST(ProblemParser, DefaultsAcceptOnlyAllSolutions)
{
    TDefaultOptions defaults{{3, {"AllSolutions"}}};
    EXPECT_EQ(Parse("1 #3 { W: Ke1 B: Ke8 }", defaults)->GetOptionFlags(), OPT_ALLSOLUTIONS);
    EXPECT_EQ(Parse("1 #2 { W: Ke1 B: Ke8 }", defaults)->GetOptionFlags(), 0u);
    TDefaultOptions bad{{3, {"StopOnDual"}}};
    EXPECT_EQ(ErrorOf([&] { Parse("1 #3 { W: Ke1 B: Ke8 }", bad); }), "Unrecognizable option: StopOnDual");
}

TEST(ProblemParser, BlocksAndBodyFillTheProblem)
{
    const std::string text = "4 #2 AllSolutions\n"
                             "//#TAGS\n//#ideal mate\n//#Łódź\n"
                             "//!VARIANTS\n//!{Main variant} Qd1-h5 Ke8-e7 Qh5-e5x[mate]\n//!{B} Qd1-d7+\n//!ENDVARIANTS\n"
                             "//@SortIndications: 1.Qd1-h5; 2.Qh5-e5\n"
                             "{\n  Desc:  A \"quoted\" {text}: x \t \n  WH: Ke1, Qd1,f2\n  BLACK:Ke8,g7\n"
                             "  A: Qd1-h5, Nf3:e5 0-0-0, e7-e8Q }";
    auto p = Parse(text);
    EXPECT_EQ(p->m_Tags, (std::set<std::string>{"ideal mate", "Łódź"}));
    EXPECT_TRUE(GlobalTagSet.Contains("Łódź"));
    ASSERT_EQ(p->m_Variants.size(), 2u);
    const TVariant& main = p->m_Variants.at("Main variant");
    ASSERT_EQ(main.m_Moves.size(), 3u);
    EXPECT_EQ(main.m_Moves[2].m_sText, "Qh5-e5");
    EXPECT_EQ(main.m_Moves[2].m_sComment, "mate");
    EXPECT_EQ(p->m_Variants.at("B").m_Moves[0].m_sText, "Qd1-d7");
    EXPECT_EQ(p->m_SortIndications.ToText(), "1.Qd1-h5; 2.Qh5-e5");
    EXPECT_EQ(p->GetDescription(), "A \"quoted\" {text}: x \t");
    EXPECT_EQ(ToFen(*p->GetStartBoard(), true), "4k3/6p1/8/8/8/8/5P2/3QK3");
    EXPECT_EQ(p->GetStartBoard()->m_whiteKingFile, 4); // recounted
    EXPECT_EQ(p->GetCurrentBoard(), p->GetStartBoard());
    EXPECT_EQ(p->GetOptionFlags(), OPT_ALLSOLUTIONS | OPT_ANSWER);
    ASSERT_EQ(p->m_Answer.Size(), 4u);
    EXPECT_EQ(p->m_Answer[0], M(d1, h5));
    EXPECT_EQ(p->m_Answer[1], M(f3, e5));
    EXPECT_EQ(p->m_Answer[2], M(e1, c1));
    EXPECT_EQ(p->m_Answer[3], M(e7, e8, KIND_QUEEN));
    EXPECT_EQ(p->m_Answer[3].m_score, 0);
}

TEST(ProblemParser, AnswerAndExpectedOrderLists)
{
    auto p = Parse("1 #2 { FEN: 4k3/8/8/8/8/8/8/R3K2R SOLUTION: 0-0}");
    ASSERT_EQ(p->m_Answer.Size(), 1u);
    EXPECT_EQ(p->m_Answer[0], M(e1, g1));
    auto q = Parse("1 #2 { W: Ke1 B: Ke8 ANSWER:}");
    EXPECT_EQ(q->GetOptionFlags(), OPT_ANSWER);
    EXPECT_TRUE(q->m_Answer.Empty());
    auto r = Parse("1 #2 { W: Ke1 B: Ke8 SWM: Ra1-a8 Ke1-e2 }");
    EXPECT_EQ(r->GetOptionFlags(), OPT_EXPECTEDSORTWHITEMOVES);
    ASSERT_EQ(r->m_ExpectedSortWhiteMoves.Size(), 2u);
    EXPECT_EQ(r->m_ExpectedSortWhiteMoves[0], M(a1, a8));
    auto s = Parse("1 #2 { W: Ke1 B: Ke8 EXPECTEDSORTWHITEMOVESONLY: Ke1-e2 }");
    EXPECT_EQ(s->GetOptionFlags(), OPT_EXPECTEDSORTWHITEMOVES | OPT_EXPECTEDSORTWHITEMOVESONLY);
}

TEST(ProblemParser, PlayedMovesReachTheCurrentBoard)
{
    auto p = Parse("9 { W: Ke1 B: Ke8 MOVES: e2-e4 e7-e5 Ng1-f3 Nb8-c6 Bf1-c4 Ng8-f6 0-0 }");
    EXPECT_EQ(p->m_wPlies, 255);
    EXPECT_EQ(p->GetStartBoard()->m_shPliesLeft, 255);
    const TChessboard* current = p->GetCurrentBoard();
    ASSERT_NE(current, p->GetStartBoard());
    EXPECT_EQ(current->m_shPliesLeft, 255 - 7);
    EXPECT_EQ(ToFen(*current, true), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1");
    int plies = 0;
    for (const TChessboard* b = current; b != p->GetStartBoard(); b = b->m_pParent)
        ++plies;
    EXPECT_EQ(plies, 7);
    // The start board keeps the position before the moves.
    EXPECT_EQ(ToFen(*p->GetStartBoard(), true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");

    // The type stays when a stipulated problem plays moves; only the plies change.
    auto q = Parse("9 #3 { W: Ke1 B: Ke8 MOVES: e2-e4 }");
    EXPECT_EQ(q->GetType(), PROBLEM_DIRECT_MATE);
    EXPECT_EQ(q->m_wPlies, 255);
    EXPECT_EQ(q->m_wSearchPlies, 5);
}

// The board's own makers trust their move: played blindly, castling through
// the pieces of the opening position takes the knight and the bishop off
// without a capture, and the piece counters no longer match the squares.  The
// reader therefore refuses a played move the rules refuse.
TEST(ProblemParser, PlayedMovesTheRulesRefuseAreNotPlayed)
{
    auto p = Parse("9 { W: Ke1 B: Ke8 }");
    TChessboard blind = *p->GetStartBoard();
    SetInitialPosition(blind);
    ASSERT_NO_THROW(blind.CheckValidity(true));
    TMove castle = M(e1, g1);
    blind.MakeWhiteMove(castle);
    TChessboard recounted = blind;
    recounted.RecountPieces(false);
    EXPECT_NE(recounted.m_nWhiteKnights + recounted.m_nWhiteBishops, blind.m_nWhiteKnights + blind.m_nWhiteBishops);

    EXPECT_EQ(ErrorOf([&] { Parse("9 { W: Ke1 B: Ke8 MOVES: 0-0 }"); }), "Illegal move in the Moves section: 0-0");
    EXPECT_EQ(ErrorOf([&] { Parse("9 { W: Ke1 B: Ke8 MOVES: e2-e4 Ke8-e6 }"); }),
              "Illegal move in the Moves section: Ke8-e6");
}

TEST(ProblemParser, PlayedMovesStopAtTheStackLimit)
{
    // Four plies that bring the knights back home, any number of times.
    std::string shuffle;
    for (int i = 0; i < 64; ++i)
        shuffle += "Ng1-f3 Ng8-f6 Nf3-g1 Nf6-g8 ";
    // 255 plies fit: one stack slot each.
    std::string plies255 = shuffle.substr(0, shuffle.rfind("Nf6-g8"));
    auto p = Parse("9 { W: Ke1 B: Ke8 MOVES: " + plies255 + "}");
    EXPECT_EQ(p->GetCurrentBoard()->m_shPliesLeft, 0);
    EXPECT_EQ(ErrorOf([&] { Parse("9 { W: Ke1 B: Ke8 MOVES: " + shuffle + "}"); }),
              "Too many moves in the Moves section: at most 255 plies.");
}

TEST(ProblemParser, BareNumberKeepsTheBlocksTheWriterPutsAfterIt)
{
    auto p = Parse("5 \n//#TAGS\n//#game\n//@SortIndications: 1.e4\n{ W: Ke1 B: Ke8 }");
    EXPECT_EQ(p->GetType(), PROBLEM_NO_STIPULATION);
    EXPECT_EQ(p->m_Tags, (std::set<std::string>{"game"}));
    EXPECT_EQ(p->m_SortIndications.ToText(), "1.e4");
}

TEST(ProblemParser, FreeTextInWindows1250)
{
    auto p = std::make_unique<TChessProblem>();
    // "Łódź" and a tag "żółw" in Windows-1250.
    const std::string text = "1 #2\n//#TAGS\n//#\xBF\xF3\xB3w\n{ D: \xA3\xF3" "d\x9F\n W: Ke1 B: Ke8 }";
    ParseProblem(*p, text.c_str(), false, {});
    EXPECT_EQ(p->GetDescription(), "Łódź");
    EXPECT_EQ(p->m_Tags, (std::set<std::string>{"żółw"}));
}

TEST(ProblemParser, MoveListReadsOneMove)
{
    struct Case {
        const char* text;
        bool bWhite;
        bool bRead;
        TMove move;
        const char* rest; // the next token after the move
    } cases[] = {
        {"e2-e4 x", true, true, M(12, 28), "x"},
        {"Ng1:f3 x", true, true, M(g1, f3), "x"},
        {"e7-e8N x", true, true, M(e7, e8, KIND_KNIGHT), "x"},
        {"0-0 x", true, true, M(e1, g1), "x"},
        {"0-0-0 x", false, true, M(e8, 58), "x"},
        {"} x", true, false, {}, "}"},
        {"SOLUTION: x", true, false, {}, "SOLUTION"},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        TMove move{};
        std::string error = ErrorOf([&] { EXPECT_EQ(ParseMoveList(cursor, move, c.bWhite), c.bRead) << c.text; });
        EXPECT_EQ(error, "") << c.text;
        if (c.bRead) {
            EXPECT_EQ(move, c.move) << c.text;
        }
        EXPECT_EQ(TProblemLexer::NextToken(cursor, false, false), c.rest) << c.text;
    }
}

// The FEN of a problem is its placement field, one word: the fields of a
// whole FEN line after it stand where the body goes on, and a refused
// placement is "Improper FEN code" alone.
TEST(ProblemParser, FenIsOnePlacementWord)
{
    auto placement = Parse("1 #2 { FEN: 7k/8/6K1/8/8/8/8/1R6 }");
    EXPECT_EQ(placement->GetStartBoard()->m_squares[1], COLOR_WHITE | KIND_ROOK);
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"1 #2 { FEN: 7k/8/6K1/8/8/8/8/1R6 w - - 0 1 }", "Closing bracket expected."},
        {"1 #2 { FEN: 7k/8/6K1/8/8/8/8/1R6 b - - 0 1 }", "Closing bracket expected."},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/3KK3 }", "Improper FEN code"},
        {"1 #2 { FEN: 8/8/8/8/8/2k5/8/K1Q5/9 }", "Improper FEN code"},
        {"1 #2 { FEN:\n}", "Improper FEN code"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ErrorOf([&] { Parse(c.text); }), c.error) << c.text;
}

// A number too large for its field, cut to the field's width, would read as
// another number the file never wrote: THREADS 257 as one thread, a
// GUICHECK count of 65536 as a count of none.  The text written and the
// text it would wrap onto must never read as the same problem.
TEST(ProblemParser, ANumberBeyondItsFieldNeverReadsAsTheNumberItWrapsOnto)
{
    struct TField {
        const char* beyond;  // the option words as written
        const char* wrapped; // what they give cut to the field
        int64_t (*value)(const TChessProblem&);
    };
    const auto threads = [](const TChessProblem& p) -> int64_t { return p.m_byThreadsOption; };
    const auto levels = [](const TChessProblem& p) -> int64_t { return p.m_byLevelsOption; };
    const auto scheduler = [](const TChessProblem& p) -> int64_t { return p.m_shSchedulerLevels; };
    const auto lichess = [](const TChessProblem& p) -> int64_t { return p.m_shLichessLevels; };
    const auto globReg = [](const TChessProblem& p) -> int64_t { return p.m_nGlobRegMB; };
    const auto guiCheck = [](const TChessProblem& p) -> int64_t { return p.m_wGuiCheckCount; };
    const TField cases[] = {
        {"THREADS 257", "THREADS 1", threads},
        {"THREADS 260", "THREADS 4", threads},
        {"THREADS 4^258", "THREADS 4^2", levels},
        {"SCHEDULERLEVELS 65539", "SCHEDULERLEVELS 3", scheduler},
        {"LICHESSLEVELS 65541", "LICHESSLEVELS 5", lichess},
        {"GLOBREGMB 4294967808", "GLOBREGMB 512", globReg},
        {"GUICHECK 65539", "GUICHECK 3", guiCheck},
    };
    for (const TField& c : cases) {
        const auto wrapped = Parse(std::string("1 #2 ") + c.wrapped + " { W: Ke1 B: Ke8 }");
        std::unique_ptr<TChessProblem> beyond;
        const std::string error =
            ErrorOf([&] { beyond = Parse(std::string("1 #2 ") + c.beyond + " { W: Ke1 B: Ke8 }"); });
        if (beyond) {
            EXPECT_NE(c.value(*beyond), c.value(*wrapped)) << c.beyond << " reads as " << c.wrapped;
        } else {
            EXPECT_NE(error, "") << c.beyond;
        }
    }
    // A count is at least one: a count cut to none would ask for no check.
    std::unique_ptr<TChessProblem> none;
    ErrorOf([&] { none = Parse("1 #2 GUICHECK 65536 { W: Ke1 B: Ke8 }"); });
    if (none) {
        EXPECT_GE(none->m_wGuiCheckCount, 1) << "GUICHECK 65536";
    }
}

// A stipulation is read as its moves exactly, within what a move tried on
// the start board can take: every move test (a drag over the board, a
// played-moves list, a variant replayed) takes the child slot indexed by the
// board's remaining plies.  #0 cut into the ply fields would give 65535
// plies, #32769 a mate in one, and #301 a start board whose first move test
// writes past the last slot.
TEST(ProblemParser, AStipulationIsItsMovesExactlyWithinTheSearchSlots)
{
    const struct {
        const char* header;
        int64_t moves;
        bool bSelfmate;
    } cases[] = {
        {"1 #0", 0, false},          {"1 #1", 1, false},          {"1 #300", 300, false},
        {"1 #301", 301, false},      {"1 #16384", 16384, false},  {"1 #32768", 32768, false},
        {"1 #32769", 32769, false},  {"1 #2147483647", 2147483647, false},
        {"1 s#0", 0, true},          {"1 s#299", 299, true},      {"1 s#300", 300, true},
        {"1 s#32768", 32768, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TChessProblem> p;
        const std::string error = ErrorOf([&] { p = Parse(std::string(c.header) + " { W: Ke1 B: Ke8 }"); });
        if (!p) {
            EXPECT_NE(error, "") << c.header;
            continue;
        }
        const int64_t plies = 2 * c.moves + (c.bSelfmate ? 1 : -1);
        EXPECT_EQ(p->m_wPlies, plies) << c.header;
        EXPECT_EQ(p->m_wSearchPlies, plies) << c.header;
        EXPECT_LT(p->GetStartBoard()->m_shPliesLeft, SEARCH_STACK_SLOTS) << c.header;
    }
    // The lengths the slots hold are read.
    EXPECT_EQ(Parse("1 #300 { W: Ke1 B: Ke8 }")->m_wPlies, 599);
    EXPECT_EQ(Parse("1 s#299 { W: Ke1 B: Ke8 }")->m_wPlies, 599);
}
