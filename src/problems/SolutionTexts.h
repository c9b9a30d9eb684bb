#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "board/node/Chessboard.h"
#include "problems/SortIndications.h"
#include "problems/Variant.h"

// Name modes of FormatSolutionText.
enum : uint8_t {
    NAME_AS_STORED = 0,    // "{name}" as stored
    NAME_ENGLISH_MAIN = 1, // "{name}", a Polish or Ukrainian main-variant name as "Main variant"
    NAME_NONE = 0x80,      // no header (any mode with this bit)
};

// The text of a variant: "{name}" by the name mode, then the moves separated
// by blanks, with numbers ("1.e2-e4 e7-e5 2.Ng1-f3") when bNumbers, comments
// in brackets when bComments ("(c)" with numbers, "[c]" without).  With
// comparison variants the moves they share at the front are left out.  With
// a board the moves are made on it for their marks ("+", "++", "x" with the
// mate's label, "=" for stalemate) and, with bRecompute, their short texts.
// Never fails: a move that cannot be made ends the marks there.
std::string FormatSolutionText(const TVariant& variant, bool bComments, uint8_t byNameMode, bool bNumbers,
                               const TVariant* pCompareA, const TVariant* pCompareB, TChessboard* pBoard,
                               bool bRecompute);

// White's first moves on the board joined by ", ", each with its mark ("x"
// mate, "++" double check, "+" check, "=" stalemate; none when it cannot be
// made) and, with quality bytes (one a move, read with bounds checking), the
// mate's label.  "no solution" for an empty list when bNoSolutionText.
std::string SolutionText(const std::vector<TMove>& moves, const std::vector<uint8_t>* pQuality, TChessboard& board,
                         bool bNoSolutionText);

// The label of a graded mate in the language in force: " ideal mate" (3),
// " model mate" (2), empty otherwise.
std::string AppendMateQualityLabel(std::string& out, uint8_t byVerdict);

// At the end of a line without mate: "Last move, no mate. " and, when the
// black king is in check, its legal replies.  Empty while plies remain.
std::string VariationText(TChessboard& board);

// The problem text of the board's position: "#n", tags, variants and sort
// indications (only at the start position), then the braced description and
// FEN; a position after some moves gets an "After n move(s): " note.
std::string UpdateAfterMovesNote(const TChessboard& board, bool bVariants, uint8_t byNameMode, bool bTags);

// The problem text of a position peeked in the progress display; empty on
// any failure.
std::string PeekedPositionProblemText(const TPieceCode squares[64], uint16_t nMade, uint16_t nRemaining,
                                      const std::string& sDescription);

// Turns the White moves of a variant into numbered sort indications.
// Throws what TSortIndications::ParseEntry throws.
void AddSortIndicationsFromVariant(TSortIndications& indications, const TVariant& variant);
