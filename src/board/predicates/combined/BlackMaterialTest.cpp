#include "board/predicates/combined/BlackMaterialTest.h"

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/MaterialValue.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/makers/BlackKingNeighbourhood.h"

bool IsBlackMaterialTestMet(TChessboard& node)
{
    const int whiteOfficers = endgame_material::WhiteOfficers(node);
    const int blackOfficers = endgame_material::BlackOfficers(node);
    const int whiteHeavy = node.m_nWhiteRooks + node.m_nWhiteQueens;
    const int blackHeavy = node.m_nBlackRooks + node.m_nBlackQueens;
    if (whiteOfficers == 1 || (whiteOfficers == 2 && whiteHeavy == 0) ||
        (whiteOfficers == 2 && blackOfficers + (blackHeavy >= 2 ? 1 : 0) >= 4))
        return true;
    if ((node.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && blackOfficers > 0 && CountBlackPawnsNearPromotion(node, true) >= 3)
        return true;
    const int black = material::BlackOfficerValue(node);
    const int white = material::WhiteOfficerValue(node);
    if (black < 11)
        return false;
    const int free = CountBlackMaterialNotAttacked(node) - node.m_nBlackPawns;
    return free >= 11 && free >= 3 * white / 2 && CountFlightsWithKingLifted(node) >= 3;
}
