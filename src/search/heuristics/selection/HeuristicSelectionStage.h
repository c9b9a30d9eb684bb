#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "search/heuristics/selection/SelectionRecords.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

// What the confinement and late selection stages see of one selection call:
// the root, its facts, the run's caches and the solving state, with the mask
// edits they make at every step.
struct TSelectionStage {
    TChessboard& b;
    const TSelectionFacts& f;
    TSelectionRun& run;
    TSolveState& st;

    bool Has(uint32_t bits) const { return (b.m_specialHeuristics & bits) != 0; }
    void Set(uint32_t bits) { b.m_specialHeuristics |= bits; }
    void Clear(uint32_t bits) { b.m_specialHeuristics &= ~bits; }
    int Edge() const { return b.BlackKingEdgeDistance(); }
    int Officers() const { return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights; }
    // The keep-king trial answer for the current almost-strict setting.
    uint8_t& KeepKingCache() { return run.keepKingCache[st.m_bKeepKingAlmostStrict ? 1 : 0]; }
    bool SafeMode() const { return b.m_pProblem && b.m_pProblem->m_bSafeMode; }
    void SetSafeMode()
    {
        if (b.m_pProblem)
            b.m_pProblem->m_bSafeMode = 1;
    }
};
