#include "problems/ProblemParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/SquareNames.h"
#include "problems/BoardVerdicts.h"
#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemLexer.h"
#include "problems/StartingPositions.h"
#include "problems/TextUtilities.h"
#include "problems/VariantLines.h"
#include "registers/ProblemRegisters.h"
#include "search/runtime/SearchContext.h"
#include "settings/LangText.h"

namespace {

// The leading number of a text, read as AtoiText reads it (blanks, a sign,
// digits) but held wide enough to tell a number out of any field's range.
int64_t LeadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const bool bNegative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    constexpr int64_t kCap = int64_t{1} << 40;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kCap, value * 10 + (text[i] - '0'));
    return bNegative ? -value : value;
}

// The square of a move's target, "e4" or with a promotion letter "e8Q".
std::optional<int> TargetSquare(const std::string& text)
{
    return text.size() == 2 || text.size() == 3 ? ParseSquareName(text) : std::nullopt;
}


class TProblemParser {
public:
    TProblemParser(TChessProblem& problem, const char* cursor, bool bUtf8, const TDefaultOptions& defaults,
                   bool bRecordTags)
        : m_problem(problem), m_p(cursor), m_pErrorAt(cursor), m_bUtf8(bUtf8), m_bRecordTags(bRecordTags),
          m_defaults(defaults)
    {
    }

    const char* Parse()
    {
        std::string t = ReadHeader();
        t = ReadOptionWords(t);
        t = ReadBlocks(t);
        if (t != "{")
            throw ChessException("Opening bracket expected.");
        ReadBody();
        return m_p;
    }

    // A pasted problem: "#n", the blocks, and a body with a description and
    // a FEN placement or two piece lists, neither of them empty; nothing
    // else a file may hold (number, option words, played moves, answers).
    // Without bBlocks the block lines are comments.
    const char* ParsePasted(bool bBlocks)
    {
        if (Next() != "#")
            throw ChessException(GetLangText("Niepoprawny opis szachownicy", "Invalid chessboard definition",
                                             "Недійсне визначення шахової дошки"));
        m_bPasted = true;
        m_problem.SetStipulationMoves(AtoiText(Identifier()));
        m_problem.m_nType = PROBLEM_DIRECT_MATE;
        SetStartPlies(m_problem.m_wPlies);
        const std::string t = bBlocks ? ReadBlocks(Next(true)) : Next();
        if (t != "{")
            throw ChessException("Opening bracket expected.");
        ReadBody(true);
        return m_p;
    }

    const char* ErrorPosition() const { return m_pErrorAt; }

private:
    std::string Next(bool bSpecialLines = false)
    {
        return TProblemLexer::NextTokenTrimmed(m_p, true, bSpecialLines, &m_pErrorAt);
    }
    std::string Identifier() { return TProblemLexer::ReadIdentifier(m_p, &m_pErrorAt); }
    std::string UpperIdentifier() { return ToUpperAscii(Identifier()); }
    // A number of a field that holds lo to hi: one outside is refused (with
    // the line of its token), never wrapped into the field.
    static int64_t NumberWithin(const std::string& text, int64_t lo, int64_t hi, const char* pszWhat)
    {
        const int64_t n = LeadingNumber(text);
        if (n < lo || n > hi)
            throw ChessException(std::string(pszWhat) + " out of range (" + std::to_string(lo) + " to " +
                                 std::to_string(hi) + "): " + text);
        return n;
    }
    int64_t NumberArgument(int64_t lo, int64_t hi, const char* pszWhat) { return NumberWithin(Next(), lo, hi, pszWhat); }

    TChessboard& Start() { return *m_problem.m_pStartBoard; }

    void SetStartPlies(uint16_t plies)
    {
        Start().m_shPliesLeft = Start().m_shPliesAtRoot = plies;
    }

    std::string ReadHeader()
    {
        m_problem.m_nNumber = static_cast<uint32_t>(NumberWithin(Identifier(), 0, UINT32_MAX, "Problem number"));
        const char* afterNumber = m_p;
        std::string t = Next();
        bool bSelfmate = false;
        if (t == "s") {
            t = Next();
            bSelfmate = true;
        }
        if (t == "#") {
            const int32_t n = AtoiText(Identifier());
            for (const std::string& word : DefaultsFor(n)) {
                if (ToUpperAscii(word) != "ALLSOLUTIONS")
                    throw ChessException("Unrecognizable option: " + word);
                m_problem.m_nOptions |= OPT_ALLSOLUTIONS;
            }
            // A length the search stack cannot hold is refused here rather
            // than wrapped into the ply counters.
            if (bSelfmate) {
                m_problem.SetSelfmateMoves(n);
                m_problem.m_nType = PROBLEM_SELFMATE;
            } else {
                m_problem.SetStipulationMoves(n);
                m_problem.m_nType = PROBLEM_DIRECT_MATE;
            }
            SetStartPlies(m_problem.m_wPlies);
            return Next(true);
        }
        m_problem.SetType(PROBLEM_NO_STIPULATION);
        SetStartPlies(m_problem.m_wPlies);
        if (!bSelfmate) {
            // Read again with special lines, so that the tags, variants and
            // sort indications written after a bare number are not lost.
            m_p = afterNumber;
            t = Next(true);
        }
        return t;
    }

    const std::set<std::string>& DefaultsFor(int32_t n) const
    {
        static const std::set<std::string> none;
        auto it = m_defaults.find(n);
        return it == m_defaults.end() ? none : it->second;
    }

    static bool EndsOptionWords(const std::string& t)
    {
        return t == "{" || t == "//#TAGS" || t == "//!VARIANTS" || t.starts_with("//@");
    }

    uint16_t GuiCheckCount()
    {
        const char* saved = m_p;
        const std::string t = Next();
        if (LeadingNumber(t) >= 1)
            return static_cast<uint16_t>(NumberWithin(t, 1, UINT16_MAX, "GUICHECK count"));
        m_p = saved;
        return 1;
    }

    std::string ReadOptionWords(std::string t)
    {
        TChessProblem& p = m_problem;
        while (!EndsOptionWords(t)) {
            const std::string word = ToUpperAscii(t);
            if (word == "NOMIRROR") {
                p.m_nOptions |= OPT_NOMIRROR;
            } else if (word == "ALLSOLUTIONS") {
                p.m_nOptions |= OPT_ALLSOLUTIONS;
            } else if (word == "THREADS") {
                // A byte, which the writer gives as a signed one.
                const std::string arg = Next();
                p.m_byThreadsOption = static_cast<uint8_t>(NumberWithin(arg, INT8_MIN, UINT8_MAX, "THREADS"));
                const size_t caret = arg.find('^');
                if (caret != std::string::npos)
                    p.m_byLevelsOption =
                        static_cast<uint8_t>(NumberWithin(arg.substr(caret + 1), INT8_MIN, UINT8_MAX, "THREADS levels"));
            } else if (word == "STOPONDUAL") {
                p.m_nOptions |= OPT_STOPONDUAL;
            } else if (word == "STOPON3SOL") {
                p.m_nOptions |= OPT_STOPON3SOL;
            } else if (word == "STOPON4SOL" || word == "USEPREDEFINEDSETTINGS") {
                p.m_nOptions |= OPT_STOPON4SOL;
            } else if (word == "MIRRORONLY") {
                p.m_nOptions |= OPT_MIRRORONLY;
            } else if (word == "USEMAINVARIANTASSORTINDICATIONS") {
                p.m_nOptions |= OPT_USEMAINVARIANTASSORTINDICATIONS;
                p.m_byUseMainVariantAsSortIndications = 1;
            } else if (word == "SCHEDULERLEVELS") {
                p.m_shSchedulerLevels = static_cast<int16_t>(NumberArgument(INT16_MIN, INT16_MAX, "SCHEDULERLEVELS"));
            } else if (word == "NOGLOBREG") {
                p.m_nOptions |= OPT_NOGLOBREG;
            } else if (word == "GLOBREGMB") {
                p.m_nGlobRegMB = static_cast<int32_t>(NumberArgument(INT32_MIN, INT32_MAX, "GLOBREGMB"));
            } else if (word == "GUICHECKBESTDEFENCEANDAUX" || word == "GUICHECK") {
                p.m_nOptions |= OPT_GUICHECK;
                p.m_wGuiCheckCount = GuiCheckCount();
            } else if (word == "GUICHECKBESTDEFENCE") {
                p.m_nOptions |= OPT_GUICHECKBESTDEFENCE;
                p.m_wGuiCheckCount = GuiCheckCount();
            } else if (word == "SAFEMODE") {
                p.m_nOptions |= OPT_SAFEMODE;
            } else if (word == "ONLYIFAVAIL" || word == "REQUIRES") {
                p.m_Requires.insert(Next());
            } else if (word == "ALLSOLUTIONSREQUIRES") {
                p.m_AllSolutionsRequires.insert(Next());
            } else if (word == "REQUIRESSYZYGY") {
                p.m_nOptions |= OPT_REQUIRESSYZYGY;
            } else if (word == "ALLSOLUTIONSREQUIRESSYZYGY") {
                p.m_nOptions |= OPT_ALLSOLUTIONSREQUIRESSYZYGY;
            } else if (word == "HYBRIDBRUTEFORCE") {
                p.m_nOptions |= OPT_HYBRIDBRUTEFORCE;
            } else if (word == "BRUTEFORCE") {
                p.m_nOptions |= OPT_BRUTEFORCE;
            } else if (word == "STOPRELAXHEURISTICSONFIRSTSOLUTION") {
                p.m_bStopRelaxHeuristicsOnFirstSolution = 1;
            } else if (word == "LICHESSLEVELS") {
                p.m_shLichessLevels = static_cast<int16_t>(NumberArgument(INT16_MIN, INT16_MAX, "LICHESSLEVELS"));
            } else {
                ReadHeuristicOption(word);
            }
            t = Next(true);
        }
        return t;
    }

    void ReadHeuristicOption(const std::string& word)
    {
        const int32_t nFound = FindSpecialHeuristicByName(word);
        if (nFound == -1)
            throw ChessException("Opening bracket expected { or unrecognized option encountered: " + word);
        const uint32_t nBit = static_cast<uint32_t>(nFound);
        std::string& text = m_problem.m_HeuristicOptions[nBit];
        const std::string t = Next();
        if (t == "(") {
            for (std::string u = Next(); u != ")"; u = Next())
                text += u;
        } else if (ToUpperAscii(t) == "OFF") {
            text = "OFF";
        } else {
            throw ChessException("Unexpected lexem after " + word + ": " + t + " (expected opening bracket or OFF)");
        }
    }

    std::string ReadBlocks(std::string t)
    {
        if (t == "//#TAGS") {
            for (t = Next(true); t.starts_with("//#"); t = Next(true)) {
                const std::string tag = DecodeFreeText(std::string_view(t).substr(3), m_bUtf8);
                m_problem.m_Tags.insert(tag);
                if (m_bRecordTags)
                    GlobalTagSet.Insert(tag);
            }
        }
        if (t == "//!VARIANTS") {
            for (t = Next(true); t.starts_with("//!") && t != "//!ENDVARIANTS"; t = Next(true)) {
                TVariant variant;
                // A pasted text names the main variant in the current language
                // (a later line of the same name replaces an earlier one); a
                // file's names are translated after the whole file is read.
                ParseVariantLine(variant, DecodeFreeText(std::string_view(t).substr(3), m_bUtf8), m_bPasted);
                std::string name = variant.m_sName;
                m_problem.m_Variants[name] = std::move(variant);
            }
            if (t == "//!ENDVARIANTS")
                t = Next(true);
        }
        if (t.starts_with("//@SortIndications: ")) {
            m_problem.m_SortIndications.Parse(std::string_view(t).substr(20));
            t = Next(true);
        }
        return t;
    }

    void ReadBody(bool bPasted = false)
    {
        std::string id = UpperIdentifier();
        if (id == "D" || id == "DESC" || id == "DESCRIPTION") {
            if (Next() != ":")
                throw ChessException("Colon ':' expected after description identifier.");
            const char* lineEnd = std::strchr(m_p, '\n');
            if (!lineEnd) {
                m_pErrorAt = m_p;
                throw ChessException("Invalid data");
            }
            // A pasted line may end in CR LF.
            const char* textEnd = bPasted ? std::find(m_p, lineEnd, '\r') : lineEnd;
            const std::string text = DecodeFreeText(std::string_view(m_p, static_cast<size_t>(textEnd - m_p)), m_bUtf8);
            m_problem.SetDescription(TrimLeadingCharW(text, ' '));
            m_p = lineEnd + 1;
            id = UpperIdentifier();
        }

        std::string t;
        if (id == "FEN") {
            if (Next() != ":")
                throw ChessException("Colon ':' expected after FEN identifier.");
            m_pErrorAt = m_p;
            // A file holds the placement field alone; a pasted text may wrap it.
            const std::string word =
                bPasted ? TProblemLexer::ReadPlacementWord(m_p) : TProblemLexer::ReadFenWord(m_p);
            bool bCastlingRestricted = false, bEnPassantGiven = false;
            if (word.empty() || !SetFromFen(Start(), word, bCastlingRestricted, bEnPassantGiven))
                throw ChessException(IMPROPER_FEN_CODE);
            t = Next();
        } else if (bPasted) {
            if (id != "W" && id != "WH" && id != "WHITE")
                throw ChessException("White figures identifier expected (W, WH or WHITE).");
            if (Next() != ":")
                throw ChessException("Colon ':' expected after white figures identifier.");
            const std::string black = ToUpperAscii(ReadPieces(COLOR_WHITE));
            if (black != "B" && black != "BL" && black != "BLACK")
                throw ChessException("Black figures identifier expected (B, BL or BLACK).");
            if (Next() != ":")
                throw ChessException("Colon expected after black figures identifier.");
            t = ReadPieces(COLOR_BLACK);
        } else {
            if (id != "W" && id != "WH" && id != "WHITE")
                throw ChessException("White figures identifier expected (W, WH or WHITE).");
            if (Next() != ":")
                throw ChessException("Colon ':' expected after white figures identifier.");
            if (TProblemLexer::IsCloseBraceNext(m_p)) {
                t = Next();
            } else {
                t = ReadPieces(COLOR_WHITE);
            }
            const std::string black = ToUpperAscii(t);
            if (black != "B" && black != "BL" && black != "BLACK")
                throw ChessException("Black figures identifier expected (B, BL or BLACK).");
            if (Next() != ":")
                throw ChessException("Colon expected after black figures identifier.");
            if (TProblemLexer::IsCloseBraceNext(m_p))
                t = Next();
            else
                t = ReadPieces(COLOR_BLACK);
        }

        if (bPasted) {
            if (t != "}")
                throw ChessException("Closing bracket expected.");
            return;
        }
        if (ToUpperAscii(t) == "MOVES") {
            if (Next() != ":")
                throw ChessException("Colon expected after Moves section start.");
            ReadPlayedMoves();
            t = Next();
        }

        m_problem.m_nOptions &= ~OPT_ANSWER;
        m_problem.m_Answer.Clear();
        const std::string list = ToUpperAscii(t);
        TMoveVector* pItems = nullptr;
        if (list == "SOLUTION" || list == "ANSWER" || list == "A") {
            m_problem.m_nOptions |= OPT_ANSWER;
            pItems = &m_problem.m_Answer;
        } else if (list == "EXPECTEDSORTWHITEMOVES" || list == "SWM") {
            m_problem.m_nOptions |= OPT_EXPECTEDSORTWHITEMOVES;
            pItems = &m_problem.m_ExpectedSortWhiteMoves;
        } else if (list == "EXPECTEDSORTWHITEMOVESONLY") {
            m_problem.m_nOptions |= OPT_EXPECTEDSORTWHITEMOVES | OPT_EXPECTEDSORTWHITEMOVESONLY;
            pItems = &m_problem.m_ExpectedSortWhiteMoves;
        }
        if (pItems) {
            if (Next() != ":")
                throw ChessException("Colon expected after correct answer identifier.");
            ReadAnswerItems(*pItems);
        } else if (t != "}") {
            throw ChessException("Closing bracket expected.");
        }

        Start().RecountPieces(false);
        SetRegisterRootPosition(m_problem.m_Register.get(), Start(), &m_problem);
    }

    // Pieces "Ke1, Qd1, e2" of one colour; returns the token after the list.
    std::string ReadPieces(TPieceCode color)
    {
        const bool bWhite = color == COLOR_WHITE;
        std::string t;
        do {
            const std::string p = UpperIdentifier();
            TPieceCode kind;
            if (p.size() == 3)
                kind = FigureLetterToPiece(p[0]);
            else if (p.size() == 2)
                kind = KIND_PAWN;
            else
                throw ChessException((bWhite ? "White figure description is invalid: " : "Black figure description is invalid: ") + p);
            const std::optional<int> s = ParseSquareName(std::string_view(p).substr(p.size() - 2));
            if (!s)
                throw ChessException((bWhite ? "White figure position is invalid: " : "Black figure position is invalid: ") + p);
            if (Start().m_squares[*s] != EMPTY)
                throw ChessException("Square " + SquareName(*s) + " already occupied.");
            Start().m_squares[*s] = static_cast<TPieceCode>(kind | color);
            t = Next();
        } while (t == ",");
        return t;
    }

    void ReadPlayedMoves()
    {
        TChessProblem& p = m_problem;
        p.m_wPlies = 255;
        SetStartPlies(255);
        SetInitialPosition(Start());
        Start().CheckValidity(true);
        TChessboard* pLast = &Start();
        for (int count = 1;; ++count) {
            TMove move;
            const char* moveStart = m_p;
            if (!ParseMoveList(m_p, move, (count & 1) != 0, &m_pErrorAt, &moveStart))
                break;
            // Each ply takes the stack slot of its board's remaining plies.
            if (count > MAX_PLAYED_PLIES || pLast->m_shPliesLeft == 0) {
                m_pErrorAt = moveStart;
                throw ChessException("Too many moves in the Moves section: at most " + std::to_string(MAX_PLAYED_PLIES) + " plies.");
            }
            if (!ListLegalMovesFromSquare(*pLast, move)) {
                m_pErrorAt = moveStart;
                throw ChessException("Illegal move in the Moves section: " + MoveToFullNotation(move, pLast));
            }
            pLast = &NextNodeSlot(*pLast);
            p.m_pCurrentBoard = pLast;
        }
    }

    void ReadAnswerItems(TMoveVector& items)
    {
        std::string t = Next();
        for (;;) {
            if (t == ",")
                t = Next();
            if (t == "}")
                return;
            TMove move{};
            if (t == "0") {
                if (Next() != "-")
                    throw ChessException("Hyphen expected to separate correct answer elements");
                std::string z = Next();
                if (z != "0")
                    throw ChessException("Invalid correct answer: " + z);
                t = Next();
                if (t == "-") {
                    z = Identifier();
                    if (z != "0")
                        throw ChessException("Invalid correct answer: " + z);
                    move = PackMove(4, 2);
                    t = Next();
                } else {
                    move = PackMove(4, 6);
                }
                if (t != "}" && t != ",")
                    throw ChessException("Comma should separate various solutions of the problem, but encountered: " + t);
                items.m_Moves.push_back(move);
                continue;
            }
            // A piece letter may stand before the from-square.
            const std::optional<int> from = t.size() == 2 || t.size() == 3
                                                ? ParseSquareName(std::string_view(t).substr(t.size() - 2))
                                                : std::nullopt;
            if (!from)
                throw ChessException("Invalid correct answer ('from' element): " + t);
            const std::string separator = Next();
            if (separator != "-" && separator != ":")
                throw ChessException("Hyphen expected to separate correct answer elements");
            const std::string to = Identifier();
            const std::optional<int> target = TargetSquare(to);
            if (!target)
                throw ChessException("Invalid correct answer ('to' element): " + to);
            move.m_from = static_cast<uint8_t>(*from);
            move.m_to = static_cast<uint8_t>(*target);
            if (to.size() == 3)
                move.m_flags = FigureLetterToPiece(to[2]);
            items.m_Moves.push_back(move);
            t = Next();
        }
    }

    TChessProblem& m_problem;
    const char* m_p;
    const char* m_pErrorAt;
    bool m_bUtf8;
    bool m_bRecordTags;
    bool m_bPasted = false;
    const TDefaultOptions& m_defaults;
};

} // namespace

const char* ParseProblem(TChessProblem& problem, const char* cursor, bool bUtf8, const TDefaultOptions& defaults,
                         const char** ppErrorAt, bool bRecordTags)
{
    TProblemParser parser(problem, cursor, bUtf8, defaults, bRecordTags);
    try {
        return parser.Parse();
    } catch (...) {
        if (ppErrorAt)
            *ppErrorAt = parser.ErrorPosition();
        throw;
    }
}

const char* ParsePastedProblemText(TChessProblem& problem, const char* cursor, bool bBlocks)
{
    static const TDefaultOptions none;
    TProblemParser parser(problem, cursor, true, none, true);
    return parser.ParsePasted(bBlocks);
}

bool ParseMoveList(const char*& cursor, TMove& move, bool bWhite, const char** ppStart, const char** ppMoveStart)
{
    const char* saved = cursor;
    const std::string t = TProblemLexer::NextTokenTrimmed(cursor, true, false, ppStart);
    if (ppMoveStart && ppStart)
        *ppMoveStart = *ppStart;
    if (t != "0" && t.size() != 2 && t.size() != 3) {
        cursor = saved;
        return false;
    }
    move = TMove{};
    if (t == "0") {
        if (TProblemLexer::NextTokenTrimmed(cursor, true, false, ppStart) != "-")
            throw ChessException("Hyphen expected.");
        std::string z = TProblemLexer::NextTokenTrimmed(cursor, true, false, ppStart);
        if (z != "0")
            throw ChessException("Incorrect castling symbol: " + z);
        const uint8_t king = bWhite ? 4 : 60;
        const char* beforeHyphen = cursor;
        if (TProblemLexer::NextTokenTrimmed(cursor, true, false, ppStart) == "-") {
            z = TProblemLexer::NextTokenTrimmed(cursor, true, false, ppStart);
            if (z != "0")
                throw ChessException("Incorrect castling symbol: " + z);
            move = PackMove(king, static_cast<uint8_t>(king - 2));
        } else {
            cursor = beforeHyphen;
            move = PackMove(king, static_cast<uint8_t>(king + 2));
        }
        return true;
    }
    // A piece letter may stand before the from-square.
    const std::optional<int> from = ParseSquareName(std::string_view(t).substr(t.size() == 3 ? 1 : 0));
    if (!from)
        throw ChessException("Invalid 'from' position: " + ToUpperAscii(t));
    const std::string separator = TProblemLexer::NextTokenTrimmed(cursor, true, false, ppStart);
    if (separator != "-" && separator != ":")
        throw ChessException("Invalid lexem encountered: " + separator);
    const std::string to = TProblemLexer::NextTokenTrimmed(cursor, true, false, ppStart);
    const std::optional<int> target = TargetSquare(to);
    if (!target)
        throw ChessException("Invalid 'to' position: " + to);
    move.m_from = static_cast<uint8_t>(*from);
    move.m_to = static_cast<uint8_t>(*target);
    if (to.size() == 3)
        move.m_flags = FigureLetterToPiece(to[2]);
    return true;
}
