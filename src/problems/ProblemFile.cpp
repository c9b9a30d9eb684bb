#include "problems/ProblemFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

#include "board/node/ChessException.h"
#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/SquareNames.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "problems/FileUtilities.h"
#include "problems/MoveNotation.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemLexer.h"
#include "problems/SolutionTexts.h"
#include "problems/VariantLines.h"
#include "problems/TextUtilities.h"
#include "settings/LangText.h"
#include "settings/Options.h"

namespace {

std::mutex g_mtxDiagnostics;
std::function<void(const std::string&)> g_Diagnostics = [](const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
};

void Diagnose(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_mtxDiagnostics);
    if (g_Diagnostics)
        g_Diagnostics(line);
}

// Several times the largest real collection.
constexpr uintmax_t kMaxProblemFileBytes = uintmax_t(256) << 20;

// A file's bytes as the program reads text: "\r\n" becomes "\n".
bool ReadTextFile(const std::string& sName, std::string& text)
{
    std::error_code ec;
    if (std::filesystem::is_directory(sName, ec))
        return false;
    std::ifstream in(sName, std::ios::binary);
    if (!in)
        return false;
    // The bytes are read into the text and their line ends mended in place:
    // a large collection is held once, not three times, while it is read.
    text.clear();
    if (const uintmax_t size = std::filesystem::file_size(sName, ec); !ec)
        text.reserve(static_cast<size_t>(size));
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<size_t>(in.gcount()));
    if (in.bad())
        return false;
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        text[out++] = text[i];
    }
    text.resize(out);
    return true;
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The names of the passes: the name itself, or in comment-compatibility mode
// the "x" file (with comments) and the plain one (without).
std::vector<std::pair<std::string, bool>> PassNames(const std::string& sName)
{
    if (!CommentCompatibilityMode.load(std::memory_order_relaxed))
        return {{sName, true}};
    std::string withX = sName, withoutX = sName;
    SetCompatibilitySuffix(withX, true);
    SetCompatibilitySuffix(withoutX, false);
    return {{withX, true}, {withoutX, false}};
}

std::string VariantsBlock(const std::map<std::string, TVariant>& variants, uint8_t byNameMode, bool bComments)
{
    if (variants.empty())
        return std::string();
    std::string out = "//!VARIANTS\n";
    // A main-variant name of another language is written as the English one
    // only while that name is free: two variants of one name would read back
    // as one, and the other's moves would be lost.
    bool bEnglishMainTaken = variants.count(MainVariantName(1)) != 0;
    for (const auto& entry : variants) {
        uint8_t byMode = byNameMode;
        const std::string& name = entry.second.m_sName;
        if (byMode == NAME_ENGLISH_MAIN && (name == MainVariantName(0) || name == MainVariantName(2))) {
            if (bEnglishMainTaken)
                byMode = NAME_AS_STORED;
            bEnglishMainTaken = true;
        }
        out += "//!" + FormatSolutionText(entry.second, bComments, byMode, false, nullptr, nullptr, nullptr, false) + "\n";
    }
    out += "//!ENDVARIANTS\n";
    return out;
}

// A problem with a stipulation that the file gave played moves: the list
// set its plies to those of a game, while its searches keep the plies of
// its stipulation.  Written as read (the stipulation and the moves), it
// reads back the same; a problem whose moves were played in the window keeps
// its own plies and writes none.
bool HasPlayedMovesFromFile(const TChessProblem& p)
{
    return (p.m_nType == PROBLEM_DIRECT_MATE || p.m_nType == PROBLEM_SELFMATE) && p.m_wPlies == 255 &&
           p.m_wSearchPlies != 255 && p.GetCurrentBoard() != p.GetStartBoard();
}

void AppendHeader(std::string& out, const TChessProblem& p)
{
    const uint32_t o = p.m_nOptions;
    out += std::to_string(p.m_nNumber);
    out += ' ';
    if (HasPlayedMovesFromFile(p))
        out += p.m_nType == PROBLEM_DIRECT_MATE ? "#" + std::to_string((p.m_wSearchPlies + 1) / 2)
                                                : "s#" + std::to_string(p.m_wSearchPlies / 2);
    else if (p.m_nType == PROBLEM_DIRECT_MATE || p.m_nType == PROBLEM_SELFMATE)
        out += p.GetStipulationText();
    auto word = [&](uint32_t bit, const char* text) {
        if (o & bit)
            out += text;
    };
    auto guiCheck = [&](uint32_t bit, const char* text) {
        word(bit, text);
        if ((o & bit) && p.m_wGuiCheckCount > 1)
            out.append(" ").append(std::to_string(p.m_wGuiCheckCount));
    };
    word(OPT_NOMIRROR, " NoMirror");
    word(OPT_MIRRORONLY, " MirrorOnly");
    word(OPT_ALLSOLUTIONS, " AllSolutions");
    word(OPT_STOPONDUAL, " StopOnDual");
    word(OPT_STOPON3SOL, " StopOn3Sol");
    word(OPT_STOPON4SOL, " StopOn4Sol");
    word(OPT_USEMAINVARIANTASSORTINDICATIONS, " UseMainVariantAsSortIndications");
    guiCheck(OPT_GUICHECK, " GUICHECK");
    guiCheck(OPT_GUICHECKBESTDEFENCE, " GUICHECKBESTDEFENCE");
    // Written unsigned: a negative count would not read back.
    if (p.m_byThreadsOption != 255) {
        out += " THREADS " + std::to_string(p.m_byThreadsOption);
        if (p.m_byLevelsOption != 255)
            out += "^" + std::to_string(p.m_byLevelsOption);
    }
    word(OPT_SAFEMODE, " SAFEMODE");
    word(OPT_REQUIRESSYZYGY, " RequiresSyzygy");
    word(OPT_ALLSOLUTIONSREQUIRESSYZYGY, " AllSolutionsRequiresSyzygy");
    word(OPT_STOPON4SOL, " UsePredefinedSettings");
    word(OPT_HYBRIDBRUTEFORCE, " HybridBruteForce");
    word(OPT_BRUTEFORCE, " BruteForce");
    for (const std::string& sWord : p.m_Requires)
        out += " Requires " + sWord;
    // The options below change how the problem is solved, so a save must not
    // drop them.  Negative numbers mean "not given" and cannot be read back
    // (the reader takes the sign for a token of its own), so none is written.
    word(OPT_NOGLOBREG, " NoGlobReg");
    auto number = [&](const char* text, int32_t n) {
        if (n >= 0)
            out.append(text).append(std::to_string(n));
    };
    number(" GlobRegMB ", p.m_nGlobRegMB);
    number(" SchedulerLevels ", p.m_shSchedulerLevels);
    number(" LichessLevels ", p.m_shLichessLevels);
    if (p.m_bStopRelaxHeuristicsOnFirstSolution)
        out += " StopRelaxHeuristicsOnFirstSolution";
    for (const std::string& sWord : p.m_AllSolutionsRequires)
        out += " AllSolutionsRequires " + sWord;
    // The reader joins the tokens between the brackets without separators,
    // so the joined text reads back as itself.
    for (const auto& [nBit, sText] : p.m_HeuristicOptions) {
        out.append(" ").append(GetSpecialHeuristicName(nBit));
        if (sText == "OFF")
            out += " OFF";
        else
            out.append(" (").append(sText).append(")");
    }
    out += '\n';
}

// The moves played from the start board to the current board.
std::string PlayedMovesText(const TChessProblem& p)
{
    std::vector<const TChessboard*> line;
    for (const TChessboard* b = p.GetCurrentBoard(); b && b != p.GetStartBoard() && b->m_pParent; b = b->m_pParent)
        line.push_back(b);
    std::string out;
    for (size_t i = line.size(); i-- > 0;) {
        const TMove& m = line[i]->m_lastMove;
        if (m.m_from > 63 || m.m_to > 63)
            continue;
        out += ' ';
        out += MoveToStringOnBoard(*line[i]->m_pParent, m);
    }
    return out;
}

// "White: Ke1, Qd1, e2" (pawns without letter) of one colour; empty when the
// colour has no piece.
std::string PieceList(const TChessboard& board, TPieceCode color)
{
    std::string list;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = board.m_squares[s];
        if ((code & (COLOR_WHITE | COLOR_BLACK)) != color)
            continue;
        const int kind = PieceKind(code);
        const char letter = PieceKindLetter(kind);
        if (kind != KIND_PAWN && letter == 'E')
            continue;
        if (!list.empty())
            list += ", ";
        if (kind != KIND_PAWN)
            list += letter;
        list += SquareName(s);
    }
    return list;
}

// An answer item is written so that the reader takes back the very same
// squares: castling text only for e1-g1 and e1-c1 (the reader knows no other),
// a pawn named as the promotion piece rather than left blank.
std::string AnswerItemText(const TMove& m, const TChessboard& start)
{
    if (m.m_from == m.m_to)
        return SquareName(m.m_from) + "-" + SquareName(m.m_to); // an answer item, never a pass
    char buffer[16] = {};
    MoveToString(m, buffer, start.m_squares[m.m_from], start.m_squares[m.m_to] != EMPTY);
    std::string text = buffer;
    if (text[0] == '0' && !(m.m_from == 4 && (m.m_to == 6 || m.m_to == 2)))
        text = std::string("K") + SquareName(m.m_from) + (start.m_squares[m.m_to] != EMPTY ? ":" : "-") + SquareName(m.m_to);
    if ((m.m_flags & MOVE_PROMOTION_MASK) == KIND_PAWN && !text.empty() && text.back() == ' ')
        text.back() = 'P';
    return text;
}

std::string AnswerItemsText(const TMoveVector& items, const TChessboard& start)
{
    std::string out;
    for (size_t i = 0; i < items.Size(); ++i) {
        const TMove& m = items[i];
        if (i > 0)
            out += ", ";
        out += " ";
        if (m.m_from < 64 && m.m_to < 64)
            out += AnswerItemText(m, start);
    }
    return out;
}

// The start position as a FEN placement.  A position the FEN reader would
// refuse (a problem read from piece lists may hold one) is written as piece
// lists, which read back without the position check, so that a saved file
// always opens again.
void AppendPosition(std::string& out, const TChessboard& start, bool bMoreFollows)
{
    const std::string placement = ToFen(start, true);
    if (!IsValidFen(placement)) {
        const std::string white = PieceList(start, COLOR_WHITE), black = PieceList(start, COLOR_BLACK);
        if (!white.empty() && (!black.empty() || !bMoreFollows)) {
            out += "\tWhite: " + white + "\n";
            out += "\tBlack: " + black + "\n";
            return;
        }
    }
    out += "\tFEN: " + placement + "\n";
}

// The end of a run of tokens that cannot begin a problem (no word), from
// the end of its first one: the next word, or the end of the text, is
// outside it.
const char* StrayRunEnd(const char* p, bool& bClosed)
{
    bClosed = true;
    for (;;) {
        // Byte 0xA0 is a blank to the lexer, and also the last byte of some
        // UTF-8 letters: it stays with the byte before it, so that the text
        // reads back the same once written as UTF-8.
        while (static_cast<unsigned char>(*p) == 0xA0)
            ++p;
        const char* next = p;
        std::string t;
        try {
            t = TProblemLexer::NextToken(next, false, false);
        } catch (const ChessException&) {
            p = next + 1; // a byte the lexer refuses belongs to the run
            continue;
        }
        if (t.empty() || TProblemLexer::IsAlnum(t[0]))
            return p;
        p = next;
    }
}

// Where the text of a problem the parser refused ends: after the first
// closing brace that follows its opening brace (a description line counts as
// text, as the parser takes it), or at the end of the text.  bClosed says
// which.  A stray byte the lexer refuses is stepped over.
const char* RefusedProblemEnd(const char* start, bool& bClosed)
{
    const char* p = start;
    bool bOpened = false, bFirstInBody = false;
    for (;;) {
        std::string t;
        try {
            t = TProblemLexer::NextToken(p, false, false);
        } catch (const ChessException&) {
            if (*p)
                ++p;
            if (p == start + 1)
                return StrayRunEnd(p, bClosed);
            continue;
        }
        if (t.empty()) {
            bClosed = false;
            return p;
        }
        // A problem begins with its number: a run of stray bytes before the
        // next word is refused alone, so that it does not take the next
        // problem with it.
        if (p - t.size() == start && !TProblemLexer::IsAlnum(t[0]))
            return StrayRunEnd(p, bClosed);
        if (!bOpened) {
            bOpened = t == "{";
            bFirstInBody = bOpened;
            continue;
        }
        if (t == "}") {
            bClosed = true;
            return p;
        }
        const std::string word = ToUpperAscii(t);
        if (bFirstInBody && (word == "D" || word == "DESC" || word == "DESCRIPTION")) {
            const char* colon = p;
            try {
                if (TProblemLexer::NextToken(colon, false, false) == ":") {
                    const char* lineEnd = std::strchr(colon, '\n');
                    p = lineEnd ? lineEnd + 1 : colon + std::strlen(colon);
                }
            } catch (const ChessException&) {
            }
        }
        bFirstInBody = false;
    }
}

// A refused text that does not begin with a problem's number.
bool IsStrayText(const std::string& text)
{
    return !text.empty() && !TProblemLexer::IsAlnum(text[0]);
}

// A refused problem's text that runs to the end of its file (no closing
// brace, or an unclosed comment) would take in what follows it.
bool RefusedTextIsClosed(const std::string& text)
{
    bool bClosed = false;
    const char* const start = text.c_str();
    const char* end = RefusedProblemEnd(start, bClosed);
    return bClosed && *end == 0;
}

void AppendProblem(std::string& out, const TChessProblem& p, bool bVariantComments)
{
    out += '\n';
    if (p.IsRefused()) {
        out += p.m_sRefusedText + "\n";
        return;
    }
    AppendHeader(out, p);
    out += WriteTagsLine(p);
    out += VariantsBlock(p.m_Variants, NAME_ENGLISH_MAIN, bVariantComments);
    out += WriteSortIndicationsLine(p.m_SortIndications);
    out += "{\n";
    if (const std::string description = p.GetDescription(); !description.empty())
        out += "\tDescription: " + description + "\n";
    const TChessboard& start = *p.GetStartBoard();
    const bool bMoves = (p.m_nType == PROBLEM_NO_STIPULATION && p.GetCurrentBoard() != p.GetStartBoard()) ||
                        HasPlayedMovesFromFile(p);
    AppendPosition(out, start, (p.m_nOptions & OPT_ANSWER) != 0 || bMoves);
    // Played moves stand before the answer, in the order the reader takes them.
    if (bMoves)
        out += "   Moves:    " + PlayedMovesText(p) + "\n";
    if (p.m_nOptions & OPT_ANSWER) {
        out += "\tAnswer: ";
        out += AnswerItemsText(p.m_Answer, start);
        out += "\n";
    } else if (p.m_nOptions & OPT_EXPECTEDSORTWHITEMOVES) {
        out += (p.m_nOptions & OPT_EXPECTEDSORTWHITEMOVESONLY) ? "\tExpectedSortWhiteMovesOnly: " : "\tExpectedSortWhiteMoves: ";
        out += AnswerItemsText(p.m_ExpectedSortWhiteMoves, start);
        out += "\n";
    }
    out += "}\n";
}

std::string TemplateText()
{
    std::string text = "UTF-8\n1 #2\n{\n";
    text += GetLangText("\tDesc: Kliknij, aby zmienić opis problemu\n", "\tDesc: Click here to change problem description\n",
                        "\tDesc: Натисніть тут, щоб змінити опис проблеми \n");
    text += "\tWhite: Ke1\n\tBlack: Ke8\n}\n";
    return text;
}

} // namespace

void SetProblemFileDiagnostics(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(g_mtxDiagnostics);
    g_Diagnostics = std::move(sink);
}

std::string WriteTagsLine(const TChessProblem& problem)
{
    if (problem.m_Tags.empty())
        return std::string();
    std::string out = "//#TAGS\n";
    for (const std::string& tag : problem.m_Tags)
        out += "//#" + tag + "\n";
    return out;
}

std::string WriteVariantsBlock(const std::map<std::string, TVariant>& variants, uint8_t byNameMode)
{
    return VariantsBlock(variants, byNameMode, true);
}

std::string WriteSortIndicationsLine(const TSortIndications& indications)
{
    if (indications.IsEmpty())
        return std::string();
    return "//@SortIndications: " + indications.ToText() + "\n";
}

namespace {

// The comments between the file's head and its first problem, each as it
// stands, one after another on lines of their own; the "//!default" lines
// are left out, since their effect is written on every problem.
std::string HeadComments(const char* begin, const char* end, bool bUtf8)
{
    std::string out;
    // A comment is kept byte for byte: a carriage return left in the text is
    // a lone one (the file's line ends are gone), and dropping it could close
    // a block comment early ("*<CR>/") and turn the rest into problems.
    auto add = [&](const char* from, const char* to) {
        const std::string piece(from, to);
        if (piece.starts_with("//!default"))
            return;
        if (!out.empty())
            out += '\n';
        out += DecodeFreeText(piece, bUtf8);
    };
    for (const char* p = begin; p < end;) {
        if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            const std::string_view rest(p + 2, static_cast<size_t>(end - p - 2));
            const size_t close = rest.find("*/");
            const char* stop = close == std::string_view::npos ? end : p + 2 + close + 2;
            add(p, stop);
            p = stop;
        } else if (p + 1 < end && p[0] == '/' && p[1] == '/') {
            const void* lineEnd = std::memchr(p, '\n', static_cast<size_t>(end - p));
            const char* stop = lineEnd ? static_cast<const char*>(lineEnd) : end;
            add(p, stop);
            p = stop;
        } else {
            ++p;
        }
    }
    return out;
}

// The refused problem that begins at problemStart: its text as the file
// gives it, up to its end (cursor is left there; bClosed says whether it
// ended with its closing brace), and why it was refused.
TRefusedProblemText ReadRefusedText(const char* problemStart, bool bUtf8, const std::string& refusal,
                                    const char*& cursor, bool& bClosed)
{
    const char* textStart = problemStart;
    try {
        const char* look = problemStart;
        TProblemLexer::NextToken(look, false, false, &textStart);
    } catch (const ChessException&) {
        // textStart is then the byte the lexer refused.
    }
    cursor = RefusedProblemEnd(textStart, bClosed);
    // A text that runs to the end keeps no blanks after its last byte: the
    // writer ends every problem with a line feed.
    const char* textEnd = cursor;
    while (!bClosed && textEnd > textStart &&
           (textEnd[-1] == ' ' || textEnd[-1] == '\t' || textEnd[-1] == '\n' || textEnd[-1] == '\r'))
        --textEnd;
    return {DecodeFreeText(std::string_view(textStart, size_t(textEnd - textStart)), bUtf8), refusal};
}

} // namespace

namespace {

void LoadProblemSource(std::shared_ptr<TProblemSource> pSource, TProblemCollection& collection);

} // namespace

bool ParseDefaultClause(const char*& cursor, TDefaultOptions& defaults, const char** ppStart)
{
    const char* saved = cursor;
    const std::string token = TProblemLexer::NextTokenTrimmed(cursor, true, true, ppStart);
    if (!token.starts_with("//!default")) {
        cursor = saved;
        return false;
    }
    std::vector<std::string> words;
    SplitByChar(token, ' ', words);
    if (words.size() != 3)
        throw ChessException("Incorrect 'default' clause.");
    if (words[1].empty() || words[1][0] != '#')
        throw ChessException("Error in 'default' clause.");
    const int32_t n = AtoiText(std::string_view(words[1]).substr(1));
    if (n == 0)
        throw ChessException("Error in 'default' clause.");
    defaults[n].insert(words[2]);
    return true;
}

void LoadProblemFile(const std::string& sFileName, TProblemCollection& collection, bool bCreateIfMissing)
{
    std::string sName = sFileName;
    if (CommentCompatibilityMode.load(std::memory_order_relaxed))
        SetCompatibilitySuffix(sName, true);
    // A device or a pipe would be read for ever, a huge file until memory
    // runs out: a collection is a regular file of a sane size.
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(sName, ec);
    if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
        throw ChessException("Error opening file: " + sName + ": not a regular file");
    if (std::filesystem::is_regular_file(st)) {
        const uintmax_t size = std::filesystem::file_size(sName, ec);
        if (!ec && size > kMaxProblemFileBytes)
            throw ChessException("Error opening file: " + sName + ": " + std::to_string(size >> 20) +
                                 " MB is too large for a problem collection (at most " +
                                 std::to_string(kMaxProblemFileBytes >> 20) + " MB)");
    }
    auto pSource = std::make_shared<TProblemSource>();
    std::string& text = pSource->m_sText;
    if (!ReadTextFile(sName, text)) {
        bool bRead = false;
        if (bCreateIfMissing && !FileExists(sName) && CreateNewProblemFile(sName, false, 0))
            bRead = ReadTextFile(sName, text);
        if (!bRead)
            throw ChessException("Error opening file: " + sName);
    }

    pSource->m_sName = sName;
    LoadProblemSource(std::move(pSource), collection);
}

void LoadProblemText(const std::string& text, const std::string& sName, TProblemCollection& collection)
{
    auto pSource = std::make_shared<TProblemSource>();
    pSource->m_sText = text;
    pSource->m_sName = sName;
    LoadProblemSource(std::move(pSource), collection);
}

std::unique_ptr<TChessProblem> ReadKeptProblem(const TProblemSource& source, uint32_t nOffset, uint32_t nNumber)
{
    const char* const begin = source.m_sText.c_str();
    const char* const start = begin + nOffset;
    auto pProblem = std::make_unique<TChessProblem>();
    const char* errorAt = start;
    try {
        ParseProblem(*pProblem, start, source.m_bUtf8, source.m_Defaults, &errorAt, false);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // Nothing is lost should the text no longer read: it is kept, and
        // solving it is refused with why.
        const std::string refusal = e.what() + ("\nwhen loading file " + source.m_sName);
        const char* end = start;
        bool bClosed = false;
        return MakeRefusedProblem(ReadRefusedText(start, source.m_bUtf8, refusal, end, bClosed), nNumber);
    }
    // The languages the reader brought it into, and those switched to since.
    std::vector<uint8_t> languages{source.m_byLanguage};
    for (const uint8_t byLanguage : LanguageSwitchesSince(source.m_nLanguageSwitches))
        languages.push_back(byLanguage);
    for (const uint8_t byLanguage : languages) {
        TranslateMainVariantName(pProblem->m_Variants, byLanguage);
        TranslateKeptProblemTags(*pProblem, byLanguage);
    }
    // The entry's number: the text's, unless the problem was renumbered.
    pProblem->m_nNumber = nNumber;
    return pProblem;
}

namespace {

// Reads the source's text into the collection (LoadProblemText).  The
// problems are kept as the place of their text in the source, made whole on
// first use.  The first problem the parser refuses ends the load with its
// reason; the problems read before it stay in the collection.
void LoadProblemSource(std::shared_ptr<TProblemSource> pSource, TProblemCollection& collection)
{
    const std::string& text = pSource->m_sText;
    const std::string& sName = pSource->m_sName;
    const std::string suffix = "\nwhen loading file " + sName;
    // An entry keeps the place of its text in 32 bits.
    if (text.size() > UINT32_MAX)
        throw ChessException("The text is too large for a problem collection" + suffix);
    const char* const begin = text.c_str();
    const char* cursor = begin;
    const char* errorAt = nullptr;
    try {
        while (*cursor == ' ' || *cursor == '\t')
            ++cursor;
        const bool bUtf8 = std::string_view(cursor).starts_with("UTF-8");
        pSource->m_bUtf8 = bUtf8;
        cursor = bUtf8 ? cursor + 5 : begin;

        const char* const headEnd = cursor;
        TDefaultOptions& defaults = pSource->m_Defaults;
        const int32_t nLanguage = LanguageId.load(std::memory_order_relaxed);
        const uint8_t byLanguage = static_cast<uint8_t>(nLanguage == 0 || nLanguage == 2 ? nLanguage : 1);
        pSource->m_byLanguage = byLanguage;
        pSource->m_nLanguageSwitches = LanguageSwitchCount();
        std::string defaultClauses;
        for (;;) {
            errorAt = cursor;
            if (!ParseDefaultClause(cursor, defaults, &errorAt))
                break;
            const char* clause = errorAt;
            defaultClauses += DecodeFreeText(TProblemLexer::NextTokenTrimmed(clause, false, true), bUtf8) + "\n";
        }
        // A fresh collection keeps the comments in front of its first problem.
        if (collection.m_Collection.empty()) {
            const char* look = cursor;
            const char* firstToken = cursor;
            try {
                TProblemLexer::NextToken(look, false, false, &firstToken);
            } catch (const ChessException&) {
                // A stray byte there is refused when the problems are read.
            }
            collection.m_sHeadComments = HeadComments(headEnd, firstToken, bUtf8);
            collection.m_sDefaultClauses = defaultClauses;
        }
        for (;;) {
            auto pProblem = std::make_unique<TChessProblem>();
            const char* const problemStart = cursor;
            errorAt = cursor;
            cursor = ParseProblem(*pProblem, cursor, bUtf8, defaults, &errorAt);
            errorAt = nullptr;
            {
                TCriticalSectionGuard guard(&GetCollectionLock());
                const uint32_t nNumber = pProblem->GetNumber();
                if (collection.m_Collection.count(nNumber) != 0)
                    Diagnose("WARINING: Problem id=" + std::to_string(nNumber) + " redefinition - overwriting.\n");
                TranslateMainVariantName(pProblem->m_Variants, byLanguage);
                TranslateProblemTags(*pProblem, byLanguage);
                const bool bHasTags = !pProblem->m_Tags.empty();
                // The problem is kept as its text.  Freed before its entry is
                // made, it leaves the entry the room it took: an entry made
                // first would stand past it, and every problem read would leave
                // a gap the next one cannot fill.
                pProblem.reset();
                collection.Insert(nNumber, TCollectedProblem(pSource, static_cast<uint32_t>(problemStart - begin),
                                                             nNumber, bHasTags));
                Diagnose("Problem " + std::to_string(nNumber) + " read from file.\n");
            }
            const char* lookAhead = cursor;
            if (TProblemLexer::NextTokenTrimmed(lookAhead, false, false).empty())
                break;
        }
    } catch (const std::bad_alloc&) {
        throw ChessException("Cannot allocate memory" + suffix);
    } catch (const std::exception& e) {
        throw ChessException(e.what() + suffix);
    }
}

} // namespace

std::string FormatProblemFile(const TProblemCollection& collection, bool bVariantComments)
{
    std::string out = "UTF-8\n";
    // The default lines go first (a comment line of a special kind, "//!"
    // or "//#", in front of them would end them), once it is known that a
    // refused text needs them.
    const size_t defaultsAt = out.size();
    bool bRefused = false;
    if (!collection.m_sHeadComments.empty())
        out += collection.m_sHeadComments + "\n";
    out += "\n";
    // Refused texts that could take in what follows them go last: stray
    // bytes (as one text, so that they read back as one), then a text that
    // runs to the end of its file.  A problem kept as text is written as it
    // reads, without being made whole.
    std::string stray;
    std::vector<const TChessProblem*> last;
    std::unique_ptr<TChessProblem> scratch;
    for (const auto& [number, entry] : collection.m_Collection) {
        const TChessProblem* p = entry.Look(scratch);
        if (!p)
            continue;
        bRefused = bRefused || p->IsRefused();
        if (p->IsRefused() && IsStrayText(p->m_sRefusedText))
            stray += (stray.empty() ? "" : "\n") + p->m_sRefusedText;
        else if (p->IsRefused() && !RefusedTextIsClosed(p->m_sRefusedText))
            last.push_back(entry.get());
        else
            AppendProblem(out, *p, bVariantComments);
    }
    if (!stray.empty())
        out += "\n" + stray + "\n";
    for (const TChessProblem* p : last)
        AppendProblem(out, *p, bVariantComments);
    if (bRefused)
        out.insert(defaultsAt, collection.m_sDefaultClauses);
    return out;
}

void SaveProblemFile(const std::string& sName, TProblemCollection& collection)
{
    // Our own write is no outside change.
    TProblemFileWatch::Close(collection);
    // In comment-compatibility mode both files change or neither.
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    for (const auto& [sPassName, bComments] : PassNames(sName))
        files.emplace_back(sPassName, WithCrLf(FormatProblemFile(collection, bComments)));
    std::string error;
    if (!ReplaceFilesSafely(files, true, &error))
        throw ChessException(error.empty() ? "Error opening file: " + sName : error);
    TProblemFileWatch::Open(collection);
}

bool CreateNewProblemFile(const std::string& sName, bool bWithWindow, int nMode)
{
    if (FileExists(sName)) {
        if (nMode == 0)
            return false;
        if (nMode == 1) {
            const std::string question =
                std::string(GetLangText("Plik ", "File ", "Файл ")) + sName
                + GetLangText(" już istnieje.\nCzy chcesz go zastąpić nowym plikiem?",
                              " already exists.\nDo you want to replace it with a new file?",
                              " вже існує.\nЗамінити його на новий файл?");
            (void)bWithWindow;
            const int answer = platform::ShowMessageBox(question, CaptionQuestionText(),
                                                        platform::MB_YESNO | platform::MB_ICONQUESTION);
            if (answer == platform::IDNO)
                return false;
        }
    }
    // Each file of the template stands alone: one that cannot be written
    // keeps the other from nothing.
    bool bAll = true;
    for (const auto& pass : PassNames(sName))
        bAll = ReplaceFilesSafely({{pass.first, WithCrLf(TemplateText())}}, true, nullptr) && bAll;
    return bAll;
}
