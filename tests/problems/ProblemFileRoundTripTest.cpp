// The .cp writer and reader agree: whatever collection the reader accepts,
// written and read back (in memory and through a saved file) it is the same
// collection, field by field, not merely one that writes the same text.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "ProblemTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "problems/SortIndications.h"

using namespace problem_test;

namespace {

// Every field the file carries, as one text: two collections that describe
// alike hold the same problems.
std::string Describe(const TProblemCollection& c)
{
    std::ostringstream out;
    out << "head[" << c.m_sHeadComments << "]\n";
    for (const auto& [number, p] : c.m_Collection) {
        if (!p)
            continue;
        if (p->IsRefused()) {
            out << number << " refused[" << p->m_sRefusedText << "]\n";
            continue;
        }
        out << number << " type " << int(p->m_nType) << " plies " << p->m_wPlies << "/" << p->m_wSearchPlies << " options " << p->m_nOptions
            << " gui " << p->m_wGuiCheckCount << " threads " << int(p->m_byThreadsOption) << "^"
            << int(p->m_byLevelsOption) << " sched " << p->m_shSchedulerLevels << " globreg " << p->m_nGlobRegMB
            << " lichess " << p->m_shLichessLevels << " relax " << int(p->m_bStopRelaxHeuristicsOnFirstSolution)
            << "\n";
        for (const std::string& w : p->m_Requires)
            out << " requires[" << w << "]";
        for (const std::string& w : p->m_AllSolutionsRequires)
            out << " allrequires[" << w << "]";
        for (const auto& [bit, text] : p->m_HeuristicOptions)
            out << " heuristic " << bit << "[" << text << "]";
        for (const std::string& tag : p->m_Tags)
            out << " tag[" << tag << "]";
        for (const auto& [name, v] : p->m_Variants) {
            out << "\n variant[" << name << "|" << v.m_sName << "]";
            for (const TVariantMove& m : v.m_Moves)
                out << " " << int(m.m_move.m_from) << "-" << int(m.m_move.m_to) << "/" << int(m.m_move.m_flags) << "["
                    << m.m_sText << "|" << m.m_sComment << "]";
        }
        out << "\n sort[" << p->m_SortIndications.ToText() << "] desc[" << p->GetDescription() << "]\n";
        const TChessboard* start = p->GetStartBoard();
        out << " start " << std::string(reinterpret_cast<const char*>(start->m_squares), 64);
        for (const TMove& m : p->m_Answer.m_Moves)
            out << " answer " << int(m.m_from) << "-" << int(m.m_to) << "/" << int(m.m_flags);
        for (const TMove& m : p->m_ExpectedSortWhiteMoves.m_Moves)
            out << " expected " << int(m.m_from) << "-" << int(m.m_to) << "/" << int(m.m_flags);
        for (const TChessboard* b = p->GetCurrentBoard(); b && b != start; b = b->m_pParent)
            out << " played " << int(b->m_lastMove.m_from) << "-" << int(b->m_lastMove.m_to);
        out << "\n";
    }
    return out.str();
}

// Random pieces of a .cp file, in the forms the reader takes, with free text
// that holds what trips a writer: lone carriage returns, comment marks,
// braces, colons, Polish letters.
class TCollectionMaker {
public:
    explicit TCollectionMaker(uint32_t seed) : m_rng(seed) {}

    std::string Collection()
    {
        std::string text = Pick(4) == 0 ? "" : "UTF-8\n";
        if (Pick(2) == 0)
            text += HeadComment();
        if (Pick(4) == 0)
            text += "//!default #" + std::to_string(1 + Pick(3)) + " AllSolutions\n";
        const int count = 1 + Pick(4);
        for (int i = 0; i < count; ++i)
            text += Problem();
        return text;
    }

    uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(m_rng); }

    std::string FreeText(size_t most)
    {
        static const char* const pieces[] = {"a", "Z", "7", " ", "\t", "\r", "*", "/", "*/", "/*", "{", "}", ":",
                                             "\"", "[", "]", "ż", "ó", "ł", "Ї", ";", "#", "x", "Main", "+"};
        std::string out;
        const size_t length = Pick(static_cast<uint32_t>(most) + 1);
        for (size_t i = 0; i < length; ++i)
            out += pieces[Pick(sizeof pieces / sizeof pieces[0])];
        return out;
    }

private:
    std::string HeadComment()
    {
        std::string out;
        for (int i = 0, n = 1 + Pick(3); i < n; ++i) {
            std::string body = FreeText(12);
            if (Pick(2) == 0) {
                // A block comment ends at its first "*/".
                for (size_t at; (at = body.find("*/")) != std::string::npos;)
                    body.erase(at, 2);
                out += "/*" + body + (Pick(2) ? "\n" + FreeText(6) : "");
                for (size_t at; (at = out.find("*/", out.rfind("/*") + 2)) != std::string::npos;)
                    out.erase(at, 2);
                out += "*/\n";
            } else {
                out += "//" + body + "\n";
            }
        }
        return out;
    }

    std::string Square() { return std::string(1, char('a' + Pick(8))) + char('1' + Pick(8)); }

    std::string Word(const char* const* words, size_t n) { return words[Pick(static_cast<uint32_t>(n))]; }

    std::string Options()
    {
        static const char* const words[] = {"NoMirror",   "MirrorOnly",     "AllSolutions", "StopOnDual",
                                            "StopOn3Sol", "StopOn4Sol",     "SAFEMODE",     "RequiresSyzygy",
                                            "BruteForce", "HybridBruteForce", "NOGLOBREG",  "UseMainVariantAsSortIndications",
                                            "AllSolutionsRequiresSyzygy", "StopRelaxHeuristicsOnFirstSolution"};
        std::string out;
        for (int i = 0, n = Pick(4); i < n; ++i)
            out += " " + Word(words, sizeof words / sizeof words[0]);
        if (Pick(4) == 0)
            out += " THREADS " + std::to_string(Pick(130)) + (Pick(2) ? "^" + std::to_string(1 + Pick(4)) : "");
        if (Pick(5) == 0)
            out += " GUICHECK " + std::to_string(1 + Pick(3));
        if (Pick(5) == 0)
            out += " Requires " + std::string(Pick(2) ? "QRr" : "BN");
        if (Pick(6) == 0)
            out += " SCHEDULERLEVELS " + std::to_string(Pick(4)) + " GLOBREGMB " + std::to_string(Pick(900));
        if (Pick(6) == 0)
            out += " SH_ZUGZWANG OFF";
        return out;
    }

    std::string Position()
    {
        // Kings apart, a few men, no pawn on the first or last rank.
        static const char* const fens[] = {"4k3/8/8/8/8/8/8/4K2R", "2k5/2N5/1PKP4/2P5/8/8/8/8",
                                           "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R", "8/8/8/8/8/2k5/8/K1Q5"};
        if (Pick(2) == 0)
            return "\tFEN: " + Word(fens, 4) + "\n";
        std::string white = "K" + std::string("e1"), black = "Ke8";
        if (Pick(2))
            white += ", Qd1";
        if (Pick(2))
            white += ", Ra1, Rh1";
        if (Pick(2))
            black += ", Pd5";
        return "\tW: " + white + "\n\tB: " + black + "\n";
    }

    std::string Problem()
    {
        std::string out = "\n" + std::to_string(1 + Pick(20)) + " ";
        const uint32_t kind = Pick(5);
        if (kind == 0)
            out += "s#" + std::to_string(1 + Pick(5));
        else if (kind == 1)
            out.pop_back();
        else
            out += "#" + std::to_string(1 + Pick(12));
        out += Options() + "\n";
        if (Pick(3) == 0) {
            out += "//#TAGS\n";
            for (int i = 0, n = 1 + Pick(3); i < n; ++i)
                out += "//#" + FreeText(8) + "\n";
        }
        if (Pick(3) == 0) {
            out += "//!VARIANTS\n";
            static const char* const names[] = {"Main variant", "Wariant główny", "Try", "Основний варіант"};
            for (int i = 0, n = 1 + Pick(2); i < n; ++i)
                out += "//!{" + Word(names, 4) + "} e2-e4" + (Pick(2) ? "[" + Comment() + "]" : "") + " e7-e5 Ng1-f3\n";
            out += "//!ENDVARIANTS\n";
        }
        if (Pick(4) == 0)
            out += "//@SortIndications: 1.Kd4-e5; 2.Nf6-g8\n";
        out += "{\n";
        if (Pick(2))
            out += "\tDescription: " + FreeText(16) + "\n";
        out += Position();
        if (kind == 1 && Pick(2))
            out += "\tMOVES: e2-e4 e7-e5 Ng1-f3\n";
        if (Pick(2))
            out += "\tAnswer: Q" + Square() + "-" + Square() + (Pick(2) ? ", " + Square() + ":" + Square() : "") + "\n";
        else if (Pick(4) == 0)
            out += "\tSWM: " + Square() + "-" + Square() + "\n";
        out += "}\n";
        return out;
    }

    std::string Comment()
    {
        std::string c = FreeText(6);
        std::erase_if(c, [](char ch) { return ch == ']' || ch == '[' || ch == '\r' || ch == '\t' || ch == ' '; });
        return c;
    }

    std::mt19937 m_rng;
};

// Read, write, read: the two readings describe alike and write alike, and so
// does the reading of the saved file.  False when the text is refused.
bool ReadsBackTheSame(const std::string& text, const TTempFolder& folder)
{
    TProblemCollection first;
    try {
        LoadProblemText(text, "made.cp", first);
    } catch (const ChessException&) {
        return false;
    }
    // Written while its problems are kept as text, and again once Describe
    // made them whole: the same text.
    const std::string written = FormatProblemFile(first, true);
    TProblemCollection second;
    EXPECT_EQ(ErrorOf([&] { LoadProblemText(written, "written.cp", second); }), "") << text;
    EXPECT_EQ(Describe(second), Describe(first)) << text;
    EXPECT_EQ(FormatProblemFile(first, true), written) << text;
    EXPECT_EQ(FormatProblemFile(second, true), written) << text;

    const std::string name = folder / "saved.cp";
    EXPECT_EQ(ErrorOf([&] { SaveProblemFile(name, first); }), "");
    TProblemCollection saved;
    EXPECT_EQ(ErrorOf([&] { LoadProblemFile(name, saved, false); }), "") << text;
    EXPECT_EQ(Describe(saved), Describe(first)) << text;
    return true;
}

} // namespace

// A lone carriage return inside a comment at the head is part of the
// comment: "*<CR>/" does not close it.  Dropping the CR would close it there
// and turn the rest into problem text.
TEST(ProblemFileRoundTrip, ALoneCarriageReturnInAHeadCommentStays)
{
    TQuietLoader quiet;
    TTempFolder folder;
    // A stipulated problem with played moves keeps its stipulation and its
    // moves; the writer once wrote it as "#128" without them.
    ASSERT_TRUE(ReadsBackTheSame("UTF-8\n9 #3\n{ W: Ke1 B: Ke8 MOVES: e2-e4 }\n", folder));
    const struct {
        const char* text;
        uint32_t nOnly; // the one problem the text holds
    } cases[] = {{"UTF-8\n/* a *\r/ 1 #2 { W: Ka1 B: Kc3 } */\n2 #2\n{ W: Ke1 B: Ke8 }\n", 2},
                 {"UTF-8\n// one\r\n/*\r*/\n5 #2\n{ W: Ke1 B: Ke8 }\n", 5},
                 {"/* *\r/ */ 3 #2 { W: Ke1 B: Ke8 }", 3}};
    for (const auto& c : cases) {
        ASSERT_TRUE(ReadsBackTheSame(c.text, folder)) << c.text;
        TProblemCollection read;
        LoadProblemText(c.text, "x.cp", read);
        TProblemCollection again;
        LoadProblemText(FormatProblemFile(read, true), "y.cp", again);
        ASSERT_EQ(again.m_Collection.size(), 1u) << c.text;
        EXPECT_NE(again.Find(c.nOnly), nullptr) << c.text;
    }
}

// Texts the fuzz target found, each a writer and reader that disagreed.
TEST(ProblemFileRoundTrip, TheFuzzTargetsFindingsReadBackAsThemselves)
{
    TQuietLoader quiet;
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    TTempFolder folder;
    const char* const texts[] = {
        // A default line, then a special comment line that ends the default
        // lines.
        "UTF-8\n//!default #3 AllSolutions\n//!defXault #3 x\n1 #3 { W: Ke1 B: Ke8 }\n2 #3 { W: Ke1 B: Ke8 }\n",
    };
    for (const char* text : texts)
        EXPECT_TRUE(ReadsBackTheSame(text, folder)) << text;
}

TEST(ProblemFileRoundTrip, RandomCollectionsReadBackAsThemselves)
{
    TQuietLoader quiet;
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    TTempFolder folder;
    int nRead = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        TCollectionMaker maker(seed);
        nRead += ReadsBackTheSame(maker.Collection(), folder);
        if (::testing::Test::HasFailure())
            FAIL() << "seed " << seed;
    }
    // The maker writes what the reader takes: nearly every text is read.
    EXPECT_GT(nRead, 300);
}

// Fuzzed texts: whatever the reader accepts of a damaged collection reads
// back as itself.
TEST(ProblemFileRoundTrip, FuzzedCollectionsThatReadReadBackAsThemselves)
{
    TQuietLoader quiet;
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    TTempFolder folder;
    int nRead = 0;
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        TCollectionMaker maker(seed);
        std::string text = maker.Collection();
        for (int i = 0, n = 1 + maker.Pick(4); i < n && !text.empty(); ++i) {
            const size_t at = maker.Pick(static_cast<uint32_t>(text.size()));
            switch (maker.Pick(3)) {
            case 0: text.erase(at, 1 + maker.Pick(3)); break;
            case 1: text.insert(at, maker.FreeText(2)); break;
            default: text[at] = maker.FreeText(1).empty() ? '\r' : maker.FreeText(1)[0]; break;
            }
        }
        nRead += ReadsBackTheSame(text, folder);
        if (::testing::Test::HasFailure())
            FAIL() << "seed " << seed;
    }
    EXPECT_GT(nRead, 100);
}
