#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "problems/SortIndications.h"
#include "problems/Variant.h"

class TChessProblem;

namespace ui {

// What the current problem looked like when it was loaded, made current or
// last saved: the measure of unsaved changes and what they are reverted to.
struct TSavedProblemState {
    int32_t m_nKind = -1; // -1 for a new problem
    uint16_t m_wStipulationMoves = 0;
    std::string m_sDescription;
    std::array<uint8_t, 64> m_StartSquares = {};
    std::array<uint8_t, 64> m_PlaySquares = {}; // problems of the play kind only
    std::set<std::string> m_Tags;
    std::map<std::string, TVariant> m_Variants;
    TSortIndications m_SortIndications;
    bool m_bNewProblem = false;
};

// Whether two variant maps differ in names, moves or comments.
bool VariantsDiffer(const std::map<std::string, TVariant>& a, const std::map<std::string, TVariant>& b);

// Whether the problem's sort indications differ from the record's, entry by
// entry and member by member (variant names and labels by their texts), so
// that an edit the written list does not show (a star, a label) counts too.
bool SortIndicationsDiffer(const TSavedProblemState& saved, const TChessProblem& problem);

// Copies the problem into the record (bNew false), or records a new problem
// that was never saved (bNew true; the problem may be null then).
void RememberProblemState(TSavedProblemState& saved, const TChessProblem* pProblem, bool bNew);
// Whether the problem differs from the record; false without a problem.
bool IsProblemModified(const TSavedProblemState& saved, const TChessProblem* pProblem);
// Puts the recorded state back into the problem (not for a new problem).
void RestoreProblemState(const TSavedProblemState& saved, TChessProblem& problem);

// The history of viewed problem numbers, for the back and forward commands.
struct TViewedProblems {
    std::vector<uint32_t> m_Numbers;
    int32_t m_nIndex = -1;

    // Drops the entries after the current one, appends n and makes it current.
    int32_t Push(uint32_t n);
    // Removes every entry of n; the index moves down for each removed entry
    // at or before it.
    void Remove(uint32_t n);
    void Clear();
};

} // namespace ui
