#include "problems/StartNode.h"

#include <memory>

#include "search/runtime/SearchContext.h"

void InitEmptyStartNode(TChessboard& node)
{
    node = TChessboard();
    // Whatever the record's defaults are, a start node begins with these.
    node.m_whiteKingFile = node.m_whiteKingRank = -1;
    node.m_blackKingFile = node.m_blackKingRank = -1;
    node.m_whiteKingChecker = node.m_blackKingChecker = NO_CHECK;
    node.m_specialHeuristics = 0;
    node.m_heurParams = 0;
    node.m_kingFlags = KF_FRESH;
    node.m_nodeFlags = 0;
    node.m_moveFlags &= static_cast<uint8_t>(~MF_ONE_COLOR_MASK);
    node.m_passState = PASS_HEURISTICS;
    for (uint8_t& square : node.m_dontLetFigureUnblockSquares)
        square = 255;
}

TMultithreadedChessboard::TMultithreadedChessboard(int16_t shThreads, int32_t nCores, bool bWithContext)
{
    InitEmptyStartNode(*this);
    if (bWithContext)
        AttachNewSearchContext(*this);
    m_shThreads = shThreads;
    m_shCores = static_cast<int16_t>(nCores);
}

void TMultithreadedChessboard::SetThreadCount(int16_t shThreads)
{
    m_nPreviousThreads = m_shThreads;
    m_shThreads = shThreads;
}
