#include "search/heuristics/preselection/HeuristicDirectives.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/texts/Fen.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/SquareNames.h"
#include "platform/MessageBox.h"
#include "search/heuristics/preselection/GuardedFigureRefresh.h"
#include "search/runtime/SearchProblem.h"
#include "settings/LangText.h"
#include "board/makers/HeurParams.h"

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

inline uint8_t MirrorSquare(uint8_t square) { return static_cast<uint8_t>((square & 0x38) | (7 - (square & 7))); }

// The three switches confining the black king exclude each other: the one
// set last wins.
void KeepOnlyConfinement(TChessboard& root, uint32_t bit)
{
    root.m_specialHeuristics = (root.m_specialHeuristics & ~SH_KING_CONFINEMENT) | bit;
    root.m_heurParams = ComputeHeurParams(root);
}

// The text between "name(" and the first ")" after it; false without ")".
bool BracketText(const std::string& directive, size_t nPrefix, std::string& inner)
{
    const size_t close = directive.find(')', nPrefix);
    if (close == std::string::npos)
        return false;
    inner = directive.substr(nPrefix, close - nPrefix);
    return true;
}

// "DLFU(h1,d5,e7)": black pawns first, then the other men, each square once.
void ApplyGuardedSquaresDirective(TChessboard& root, const std::string& list)
{
    struct TEntry {
        int file; // -1 for a letter that names no file
        int rank;
    };
    std::vector<TEntry> entries;
    for (size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        if (c == '\t' || c == ' ' || c == ',')
            continue;
        const char r = i + 1 < list.size() ? list[i + 1] : '\0';
        if (r < '1' || r > '8')
            throw ChessException("Invalid square description at index " + std::to_string(i + 1) + ": " + list);
        const int file = c >= 'a' && c <= 'h' ? c - 'a' : c >= 'A' && c <= 'H' ? c - 'A' : -1;
        const TEntry entry {file, r - '1'};
        const bool bKnown = std::any_of(entries.begin(), entries.end(),
                                        [&](const TEntry& e) { return e.file == entry.file && e.rank == entry.rank; });
        if (!bKnown && entries.size() < 64)
            entries.push_back(entry);
        ++i;
    }
    auto squareOf = [](const TEntry& e) { return static_cast<uint8_t>(e.file + 8 * e.rank); };
    for (const TEntry& e : entries) {
        if (e.file < 0)
            throw ChessException("Invalid square");
        if (root.m_squares[squareOf(e)] == BLACK_PAWN)
            AddDontLetFigureUnblockSquare(root, squareOf(e));
    }
    for (const TEntry& e : entries)
        if (root.m_squares[squareOf(e)] != BLACK_PAWN)
            AddDontLetFigureUnblockSquare(root, squareOf(e));
}

// "LFQMDepth(#4)" moves, "LFQMDepth(7)" plies; none for 0 or less.
void ApplyDepthDirective(TChessboard& root, const std::string& inner)
{
    long depth = inner.starts_with("#") ? 2L * std::atoi(inner.c_str() + 1) - 1 : std::atoi(inner.c_str());
    depth = std::min(depth, 32767L);
    if (root.m_pProblem)
        root.m_pProblem->m_shShortMateDepth = static_cast<int16_t>(depth <= 0 ? -1 : depth);
}

using TPredefinedTable = std::map<std::string, std::set<std::string>>;

const TPredefinedTable& PredefinedTable()
{
    static const TPredefinedTable table = {
        {"8/4p2k/3pB2p/3p1K1p/2pB3P/2P5/8/7n", {"DLFU(h1,d5,e7)"}},
        {"8/p2p1p1p/p7/8/p3R3/5p2/1n5p/b4K1k", {"LFQMDepth(#4)"}},
        {"8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn", {"SafeMode"}},
        {"1R1nN3/K1pP1nr1/B1k2Np1/3b4/P4P2/ppPpp1P1/2R5/6r1", {"AssertBKS(strict)"}},
        {"6Q1/8/8/5r2/2p5/4K3/7p/7k", {"ExtEdge"}},
        {"2b2b2/2B2p1r/1n1r3p/8/1P1P1P2/2n1P1k1/1N3N2/4K2Q", {"AssertBKS(strict)"}},
        {"3n4/K1B2P1q/2p1N1pp/6p1/1p1p2B1/1p1rkP2/R1PbN1R1/3r4", {"DontLetKingMove"}},
        {"n7/3p1p1b/3R1p1r/BN2P3/p5Bq/3pN3/2p1P2n/K1k5", {"AssertBKS(strict)"}},
        {"1K1R4/Bp1Np2B/4p3/2pkN2p/1q1p4/1r1p3n/2P2Pn1/b2R4", {"AssertBKS(strict)"}},
        {"6n1/p2r2P1/3N3p/1P1KR2n/3p1k1N/3r2pP/1p2p3/1R1Bb3", {"LFQMDepth(#4)"}},
        {"8/8/8/8/6R1/2B2p1K/5b2/7k", {"LFQMDepth(#4)"}},
        {"7k/4KR2/5Pq1/8/3B4/5B2/8/8", {"AssertBKS"}},
        {"n7/brp1K3/2R3p1/4Q2P/pkPpN2P/pp3p2/qr6/3b4", {"LFQMDepth(#4)"}},
        {"4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4Bb1", {"AssertBKS(strict)", "LFQMDepth(#3)"}},
        {"r5k1/1p1p2p1/N7/1p4N1/1p4p1/8/7Q/bK4n1", {"LFQMDepth(#5)"}},
        {"8/p5p1/4K2p/2p2Pb1/P1NkN1p1/1P1B4/p1P3P1/8", {"DontLetPromotedQueenMove NO"}},
        {"8/3p4/1KBpk3/3p4/P4P2/5P2/1NPPNP2/8", {"LFQMDepth(#4)"}},
    };
    return table;
}

void ShowDirectiveError(const std::string& text)
{
    platform::ShowMessageBox(text, CaptionInformationText(), platform::MB_ICONINFORMATION);
}

} // namespace

bool TSquareSet::Contains(uint8_t square) const
{
    return std::find(m_squares, m_squares + m_nCount, square) != m_squares + m_nCount;
}

void TSquareSet::Add(uint8_t square)
{
    if (m_nCount < 64 && !Contains(square))
        m_squares[m_nCount++] = square;
}

TSquareSet ParseSetOfSquares(std::string_view text)
{
    auto fail = [&]() { throw ChessException("Error in ParseSetOfSquares: " + std::string(text)); };
    auto isSeparator = [](char c) {
        return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == static_cast<char>(0xA0) || c == ',';
    };
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    TSquareSet set;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (isSeparator(c)) {
            if (i + 1 == text.size())
                fail();
            ++i;
            continue;
        }
        if (!isLetter(c) || i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9')
            fail();
        int square = 0;
        try {
            square = String2Square(text.substr(i, 2));
        } catch (const ChessException&) {
            fail();
        }
        set.Add(static_cast<uint8_t>(square));
        i += 2;
    }
    return set;
}

void ApplyHeuristicOptions(TChessboard& root, const std::map<uint32_t, std::string>& options, bool bMirrored)
{
    if (options.empty())
        return;
    uint32_t& mask = root.m_specialHeuristics;
    for (const auto& [bit, text] : options) {
        if (EqualsNoCase(text, "OFF")) {
            mask &= ~bit;
            root.m_heurParams = ComputeHeurParams(root);
            continue;
        }
        mask |= bit;
        root.m_heurParams = ComputeHeurParams(root);
        if (bit & SH_KING_CONFINEMENT) {
            KeepOnlyConfinement(root, bit);
        } else if (bit == SH_DONTLETFIGUREUNBLOCK) {
            TSquareSet squares = ParseSetOfSquares(text);
            // The guarded-figure list holds eight squares: a longer list is
            // refused rather than cut, so the user sees what was not applied.
            if (squares.m_nCount > 8)
                throw ChessException("Too many squares for SH_DONTLETFIGUREUNBLOCK (at most 8): " + text);
            if (bMirrored)
                for (int i = 0; i < squares.m_nCount; ++i)
                    squares.m_squares[i] = MirrorSquare(squares.m_squares[i]);
            SetDontLetFigureUnblockSquares(root, squares.m_nCount, squares.m_squares);
        }
    }
    root.m_heurParams = ComputeHeurParams(root);
}

void ApplyHeuristicDirective(TChessboard& root, const std::string& directive)
{
    uint32_t& mask = root.m_specialHeuristics;
    std::string inner;
    if (directive.starts_with("DLFU(")) {
        if (BracketText(directive, 5, inner))
            ApplyGuardedSquaresDirective(root, inner);
    } else if (EqualsNoCase(directive, "SafeMode")) {
        if (root.m_pProblem)
            root.m_pProblem->m_bSafeMode = 1;
    } else if (directive.starts_with("AssertBKS")) {
        mask = (mask & ~(SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) | SH_ASSERTBLACKKINGSURROUNDED;
        if (root.m_pContext)
            root.m_pContext->Fields().m_bStrictSurround = EqualsNoCase(directive, "AssertBKS(strict)") ? 1 : 0;
    } else if (directive == "ExtEdge") {
        mask = (mask & ~(SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)) | SH_KEEPKINGWITHINEXTEDGE;
    } else if (directive.starts_with("DontLetKingMove")) {
        mask = (mask & ~(SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED)) | SH_KEEPKINGONTHEEDGE;
        if (root.m_pContext)
            root.m_pContext->Fields().m_bKeepKingOnTheEdgeStrict = 1;
    } else if (directive.starts_with("DontLetPromotedQueenMove")) {
        if (directive.find(" NO") != std::string::npos)
            mask &= ~SH_DONTLETPROMOTEDQUEENMOVE;
        else
            mask |= SH_DONTLETPROMOTEDQUEENMOVE;
    } else if (directive.starts_with("LFQMDepth(")) {
        if (BracketText(directive, 10, inner))
            ApplyDepthDirective(root, inner);
    }
}

bool IsPredefinedHeuristicsPosition(const std::string& placement)
{
    return PredefinedTable().count(placement) != 0;
}

void ApplyPredefinedAdditionalHeuristics(TChessboard& root)
{
    const TPredefinedTable& table = PredefinedTable();
    const auto row = table.find(ToFen(root, true));
    if (row == table.end())
        return;
    try {
        for (const std::string& directive : row->second)
            ApplyHeuristicDirective(root, directive);
    } catch (const ChessException& e) {
        ShowDirectiveError("Error occurred in ApplyPredefinedAdditionalHeuristics() : " + e.Message());
    } catch (...) {
        ShowDirectiveError("Error occurred in ApplyPredefinedAdditionalHeuristics()");
    }
}
