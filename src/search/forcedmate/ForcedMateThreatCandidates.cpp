#include "board/node/Chessboard.h"
#include "search/forcedmate/ForcedMateCandidates.h"

bool UsesMateInTwoPlusThreat(const TChessboard& node)
{
    return node.m_shPliesAtRoot >= 23 && node.m_shPliesLeft + 5 >= node.m_shPliesAtRoot;
}
