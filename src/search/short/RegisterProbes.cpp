#include "search/short/RegisterProbes.h"

#include "board/node/Chessboard.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchProblem.h"

bool IsMateInTemporaryRegister(TChessboard &node) {
  TSearchProblem *pProblem = node.m_pProblem;
  if (!pProblem || !pProblem->m_TempRegister || !node.IsRegisterKeyComplete())
    return false;
  TPassMarkerGuard marker(node);
  return marker.IsKeyComplete() &&
         pProblem->m_TempRegister->LookUp(node.m_shPliesLeft, node.m_squares,
                                          node.m_specialHeuristics,
                                          node.m_heurParams) == REGISTER_MATE;
}
