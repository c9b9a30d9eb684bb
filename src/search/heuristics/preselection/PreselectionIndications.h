#pragma once
#include <cstdint>

class TChessboard;
struct TMove;
struct TSortIndication;

// The problem's sort indications as the preselection weighs them: a move they
// name is tried first, a negated one last, and among indications with a
// placement pattern the one with more letters (the more exact placement)
// comes earlier.

// The indications apply at the node: the problem has some, no quicker-mate
// search is running, and the node's White move number is not past the last
// numbered indication (indications without a number apply at every move).
bool DoSortIndicationsApply(const TChessboard& node);

// The most letters of any indication's pattern (0 without indications).
uint8_t GetMaxIndicationLetters(const TChessboard& node);

// How the first indication that fits the move leading to `child` (those of
// the move number first, then those given without one) names it.
enum class TIndicationKind : uint8_t {
    None,      // no indication fits
    Negated,   // a "~" indication: the move comes last
    Named,     // an indication without pattern, or with a one-letter pattern
    Weighted,  // a pattern of nLetters (2 or more) letters
    Letterless // a pattern without letters: the move keeps its place
};
struct TIndicationFit {
    TIndicationKind m_kind = TIndicationKind::None;
    uint8_t m_nLetters = 0;
};
TIndicationFit FitSortIndications(const TChessboard& child, uint16_t moveNumber);

// The problem's expected-move tables name the move at the node: the node
// carries NF_EXPECTED_MOVES, the piece on the move's from-square is the one
// expected there, the to-square is the one expected for it, and the expected
// black king's square is unset or the node's.
bool IsExpectedMove(const TChessboard& node, const TMove& move);
