// The candidates of the forced-mate kinds 6 to 9, whose White moves need not
// give check: the moves the threat filter of the kind's level admits (a
// quiet move when, were Black to pass, White would mate within the kind's
// reach), framed by the structural steps every threat kind takes: pawn
// advances against a boxed king, the ways out of check, battery moves,
// the capture of a lone queen, promotions while White is short of force.

#include <algorithm>

#include "board/CandidateGroups.h"
#include "board/Chessboard.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateKind2PreTry.h"
#include "search/heuristics/ForcedMateSelection.h"
#include "search/heuristics/ForcedMateSteps.h"
#include "search/heuristics/ThreatFilters.h"
#include "search/runtime/SearchContext.h"

uint8_t GenerateFFMMovesThreat(TChessboard& node, uint8_t kind, TMove* list, bool bFirst)
{
    uint8_t n = HasFewFlightSquares(node) ? GenerateWhitePawnAdvances(node, 0, list) : 0;
    if (node.m_whiteKingChecker >= 0)
        n = GenerateWhiteMoves2(node, n, list);
    n = AddThreatMoves(node, ThreatLevelOfKind(kind), bFirst, std::min<uint8_t>(n, MAX_MOVES), list);
    n = GenerateWhiteMoves3(node, n, list);
    n = AddLoneBlackQueenCaptures(node, std::min<uint8_t>(n, MAX_MOVES), list);
    // Right after the black queen fell the pawns often decide.
    if (DidWhiteJustTakeBlackQueen(node))
        n = AddPawnThreatMoves(node, kind, std::min<uint8_t>(n, MAX_MOVES), list);
    if (node.m_nWhiteQueens >= 2)
        n = AddCapturesOfQueenOrChecker(node, std::min<uint8_t>(n, MAX_MOVES), list);
    if (SolveStateOf(node).m_bFFMAddNeighbourCaptures)
        n = FFMKindCommonStep(node, std::min<uint8_t>(n, MAX_MOVES), list);
    n = AddPromotionsWhenShortOfForce(node, std::min<uint8_t>(n, MAX_MOVES), list);
    return AddFFMSortIndicationMove(node, std::min<uint8_t>(n, MAX_MOVES), list);
}
