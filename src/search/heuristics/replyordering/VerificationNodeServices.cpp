#include "search/heuristics/replyordering/VerificationNodeServices.h"

#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"

uint8_t GenerateFFMMovesForVerification(TChessboard& node, TMove* list, uint8_t bRepeated)
{
    if (!node.m_pContext)
        return 0;
    const TSolveState& st = SolveStateOf(node);
    // The dispatcher folds kinds 10 to 12 into kind 9; the verification
    // search keeps to the kinds that have generators of their own.
    if (st.m_nFFMKind > 9)
        return 0;
    const bool bFirst = st.m_byVerifyHeuristics == 1 || st.m_bFFMCycleTwice != 0;
    return bFirst ? GenerateFFMMovesByKind<true>(node, st.m_nFFMKind, list, bRepeated != 0)
                  : GenerateFFMMovesByKind<false>(node, st.m_nFFMKind, list, bRepeated != 0);
}

uint8_t ProbeRegisterOrShortMate(TChessboard& node, uint16_t depth)
{
    constexpr uint8_t kUndecided = 254;
    if (!node.m_pContext)
        return kUndecided;
    const TSolveState& st = SolveStateOf(node);
    if (node.m_shPliesLeft >= 3 || (st.m_bQuickerMateMode && st.m_nAdditionalPlies != 0)) {
        // The register keys en-passant and castling rights and Black's pass
        // as it stores them; it answers nothing for a key it cannot express.
        const uint8_t known = short_solvers::LookUpResult(node, node.m_shPliesLeft, node.m_shPliesLeft);
        if (known != 255)
            return known;
    }
    if (depth < 6)
        return kUndecided;
    if (node.m_shPliesLeft == 1)
        return FindMateInOne(node) ? 1 : kUndecided;
    return FindMateInTwoCapped(node) ? 1 : kUndecided;
}
