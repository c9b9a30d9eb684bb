#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class TChessboard;

// Distinct squares in the order of their first appearance.
struct TSquareSet {
    uint8_t m_squares[64] = {};
    uint8_t m_nCount = 0;

    bool Contains(uint8_t square) const;
    void Add(uint8_t square);
};

// A list of squares such as "a1, b2,c3" (blanks, tabs, line ends, 0xA0 and
// commas separate; file letters in either case).  Throws ChessException
// "Error in ParseSetOfSquares: <text>" on anything else, a trailing separator
// included.
TSquareSet ParseSetOfSquares(std::string_view text);

// A problem's own heuristic switches, bit to parameter text or "OFF", laid
// over what the selection chose.  Squares of SH_DONTLETFIGUREUNBLOCK are
// mirrored when the problem is solved mirrored.  A faulty parameter text
// throws ChessException; the options before it stay applied.
void ApplyHeuristicOptions(TChessboard& root, const std::map<uint32_t, std::string>& options, bool bMirrored);

// The placement is a key of the built-in table of known positions.
bool IsPredefinedHeuristicsPosition(const std::string& placement);
// The built-in heuristics of known positions.
void ApplyPredefinedAdditionalHeuristics(TChessboard& root);

// One directive of the built-in table of known positions ("AssertBKS(strict)",
// "LFQMDepth(#4)", "DLFU(h1,d5)" ...) applied to the root; a text that is no
// directive is ignored.  Throws ChessException on a faulty square list.
void ApplyHeuristicDirective(TChessboard& root, const std::string& directive);
