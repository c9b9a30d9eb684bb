#include "search/heuristics/VerificationNodeServices.h"

#include "board/Chessboard.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"

uint8_t GenerateFFMMovesForVerification(TChessboard& node, TMove* list, uint8_t bRepeated)
{
    if (!node.m_pContext)
        return 0;
    const TSolveState& st = SolveStateOf(node);
    // The dispatcher folds kinds 10 to 12 into kind 9; the verification
    // search keeps to the kinds that have generators of their own.
    if (st.m_nFFMKind > 9)
        return 0;
    const bool bFirst = st.m_chFFMWithOtherHeuristics == 1 || st.m_bFFMCustom != 0;
    return bFirst ? GenerateFFMMovesByKind<true>(node, st.m_nFFMKind, list, bRepeated != 0)
                  : GenerateFFMMovesByKind<false>(node, st.m_nFFMKind, list, bRepeated != 0);
}
