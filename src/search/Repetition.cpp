#include "search/Repetition.h"

#include "board/Chessboard.h"
#include "search/SearchProblem.h"

bool RepeatsEarlierPosition(const TChessboard &node) {
  const TChessboard *earlier = node.FindRepeatedAncestor(4, SEARCH_STACK_SLOTS);
  if (!earlier)
    return false;
  const uint16_t horizon =
      node.m_pProblem ? node.m_pProblem->m_wPlies : node.m_shPliesAtRoot;
  const uint16_t plies = earlier->m_shPliesLeft;
  return ((plies ^ node.m_shPliesLeft) & 1) == 0 && plies != 0 &&
         plies <= horizon;
}
