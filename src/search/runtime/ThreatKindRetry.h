#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"
#include "board/makers/HeurParams.h"

// The checks-only forced-mate kinds ask a Black reply that their own search
// could not answer once more as "threat #1" (kind 3).  For the time of that
// search the solving state's kind reads 3 and the node's parameter word is
// made for it; the kind goes back on every way out, also when the search
// throws.  The node keeps the parameter word of the retry.
template <class TSearch>
auto RetryAsThreatKind(TChessboard& node, TSearch&& search) -> decltype(search(node))
{
    class TKindRestore {
    public:
        explicit TKindRestore(TSolveState& state) : m_state(state), m_nSaved(state.m_nFFMKind) {}
        ~TKindRestore() { m_state.m_nFFMKind = m_nSaved; }
        TKindRestore(const TKindRestore&) = delete;
        TKindRestore& operator=(const TKindRestore&) = delete;

    private:
        TSolveState& m_state;
        uint8_t m_nSaved;
    } restore(SolveStateOf(node));
    SolveStateOf(node).m_nFFMKind = 3;
    node.m_heurParams = ComputeHeurParams(node);
    return search(node);
}
