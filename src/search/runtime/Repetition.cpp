#include "search/runtime/Repetition.h"

#include "board/Chessboard.h"
#include "search/runtime/SearchProblem.h"

uint16_t RepetitionHorizon(const TChessboard& node)
{
    return node.m_pProblem ? node.m_pProblem->m_wPlies : node.m_shPliesAtRoot;
}

bool RepeatsEarlierPosition(const TChessboard& node)
{
    return node.RepeatsEarlierPositionWithin(RepetitionHorizon(node));
}
