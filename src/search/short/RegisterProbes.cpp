#include "search/short/RegisterProbes.h"

#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolverSupport.h"
#include "board/nodetests/RegisterKey.h"

int8_t LookUpNodeUnderHeuristics(TChessboard& node, uint16_t depth)
{
    if (!node.m_pProblem || node.m_shPliesAtRoot <= 9 || !IsRegisterKeyComplete(node))
        return -1;
    TAggregatedTemporaryChessboardRegister* pRegister = node.m_pProblem->m_TempRegister.get();
    if (!pRegister)
        return -1;
    TPassMarkerGuard marker(node);
    if (!marker.IsKeyComplete())
        return -1;
    switch (pRegister->LookUp(depth, node.m_squares, node.m_specialHeuristics, node.m_heurParams)) {
    case REGISTER_MATE: return 1;
    case REGISTER_NO_MATE: return 0;
    case REGISTER_NO_MATE_UNDER_HEURISTICS:
        return (node.m_specialHeuristics & SH_FINDFORCEDMATE) && short_solvers::MayTakeNoMateUnderHeuristics(node) ? 0 : -1;
    default: return -1;
    }
}

bool IsMateInTemporaryRegister(TChessboard &node) {
  TSearchProblem *pProblem = node.m_pProblem;
  if (!pProblem || !pProblem->m_TempRegister || !IsRegisterKeyComplete(node))
    return false;
  TPassMarkerGuard marker(node);
  return marker.IsKeyComplete() &&
         pProblem->m_TempRegister->LookUp(node.m_shPliesLeft, node.m_squares,
                                          node.m_specialHeuristics,
                                          node.m_heurParams) == REGISTER_MATE;
}
