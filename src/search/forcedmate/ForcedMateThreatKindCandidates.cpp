// The candidates of the threat kinds: no list of checks to start from, since
// the kind's threat filter admits every check before any threat test; then
// the frame every threat kind shares (battery moves, queen captures, pawn
// steps after a queen was won, promotions when short of force).

#include "search/forcedmate/ForcedMateCandidates.h"

#include <algorithm>

#include "board/predicates/combined/CandidateAdders.h"
#include "board/node/Chessboard.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSelection.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/heuristics/forcedmatesteps/ThreatFilters.h"
#include "search/runtime/SearchContext.h"

TThreatLevel ThreatLevelOfKindAt(const TChessboard& node, uint8_t kind)
{
    if (kind == 5 && UsesMateInTwoPlusThreat(node))
        return TThreatLevel::TwoPlus;
    return ThreatLevelOfKind(kind);
}

uint8_t GenerateFFMMovesForThreatKind(TChessboard& node, uint8_t kind, bool bFirstSet, TMove* list, const TMove* pOnly)
{
    uint8_t n = HasFewFlightSquares(node) ? GenerateWhitePawnAdvances(node, 0, list) : 0;
    if (node.m_whiteKingChecker != NO_CHECK)
        n = GenerateWhiteMoves2(node, n, list);
    n = AddThreatMoves(node, ThreatLevelOfKindAt(node, kind), bFirstSet, n, list, pOnly);
    n = GenerateWhiteMoves3(node, n, list);
    n = AddLoneBlackQueenCaptures(node, n, list);
    if (WhiteJustTookQueen(node))
        n = kind == 3 ? AddThreatMovesKind3(node, n, list, pOnly) : AddPawnThreatMoves(node, kind, n, list, pOnly);
    if (node.m_nWhiteQueens >= 2)
        n = AddCapturesOfQueenOrChecker(node, n, list);
    if (kind >= 5 && node.m_pContext->Fields().m_bFFMAddCaptures)
        n = FFMKindCommonStep(node, n, list);
    n = AddPromotionsWhenShortOfForce(node, n, list);
    return AddSortIndicationMove(node, std::min<uint8_t>(n, MAX_MOVES), list);
}
