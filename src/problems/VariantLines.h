#pragma once
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "board/texts/MoveText.h"
#include "problems/Variant.h"

class TChessboard;
class TChessProblem;

// The name of the main variant in a language (0 Polish, 2 Ukrainian, any
// other English) and in the language in force.
const char* MainVariantName(int languageId);
std::string CurrentMainVariantName();
// Whether the name is the main variant's in one of the three languages.
bool IsMainVariantName(std::string_view name);

// A variant line as it stands after "//!" in a problem file: an optional name
// in braces, then moves in full notation separated by spaces, each directly
// followed by an optional comment in square brackets.  Check and mate marks
// ("+", "x") are dropped from the stored texts.  With bTranslateMainVariant a
// main-variant name of any language becomes the current language's.  Errors of
// ParseFullMoveDescription (ChessException) pass through.
void ParseVariantLine(TVariant& variant, std::string_view line, bool bTranslateMainVariant);

// The next move token of a variant line from cursor and its comment; false at
// the end of the line.
bool ReadVariantMoveToken(std::string_view line, size_t& cursor, std::string& token, std::string& comment);

// Variants ordered by name.
struct TVariantNameLess {
    bool operator()(const TVariant* a, const TVariant* b) const { return a->m_sName < b->m_sName; }
};
using TVariantSet = std::set<const TVariant*, TVariantNameLess>;
using TVariantsByBoard = std::map<const TChessboard*, TVariantSet>;

// Relates the problem's variants to the line played from the start board to
// pCurrent (the boards of the parent chain below the root): divergedAt[B]
// holds the variants that leave the line at the move made on board B,
// followingUntil[B] the variants still following the line up to B; nextMoves
// maps the texts of the moves the remaining variants offer after pCurrent
// (only when at least two different texts are offered).  The outputs are
// cleared first.
void CollectVariantBranches(const TChessProblem& problem, const TChessboard* pCurrent, TVariantsByBoard& divergedAt,
                            TVariantsByBoard& followingUntil, std::map<std::string, TVariantSet>& nextMoves);
