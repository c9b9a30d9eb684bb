#include "search/forcedmate/ForcedMateCandidates.h"

#include "board/node/Chessboard.h"

bool UsesMateInTwoPlusThreat(const TChessboard& node)
{
    return node.m_shPliesAtRoot >= 23 && node.m_shPliesLeft + 5 >= node.m_shPliesAtRoot;
}
