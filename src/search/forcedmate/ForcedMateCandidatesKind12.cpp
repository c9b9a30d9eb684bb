// The candidates of the forced-mate kinds 1 and 2: White's checks widened by
// the cheapest forcing ideas, mate-in-one threats and the exceptions a
// checks-only search would miss.

#include "search/forcedmate/ForcedMateCandidates.h"

#include <algorithm>

#include "board/predicates/combined/CandidateAdders.h"
#include "board/node/Chessboard.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSelection.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/heuristics/forcedmatesteps/MateThreatSteps.h"
#include "search/heuristics/forcedmatesteps/ThreatFilters.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

// The threat-filter levels the exceptions use: "#1" and "#2+".
constexpr TThreatLevel kThreatLevelMateInOne = TThreatLevel::One;
constexpr TThreatLevel kThreatLevelMateInTwoPlus = TThreatLevel::TwoPlus;

} // namespace

uint8_t GenerateFFMMovesKind1Or2(TChessboard& node, uint8_t kind, bool bFirstSet, TMove* list, bool bRepeatedPosition,
                                 const TMove* pOnly)
{
    const bool bInCheck = node.m_whiteKingChecker >= 0;
    uint8_t n = std::min<uint8_t>(GenerateWhiteCheckingMoves(node, list), MAX_MOVES);
    if (n > 0)
        n = FilterLegalWhiteMoves(node, list, n);
    if (HasFewFlightSquares(node))
        n = GenerateWhitePawnAdvances(node, n, list);
    if (bInCheck)
        n = GenerateWhiteMoves2(node, n, list);
    n = AddSafeCapturesThreateningMate(node, n, list);
    if (kind == 2)
        n = AddPawnMovesThreateningMate(node, n, list);
    n = AddBishopMovesThreateningMate(node, n, list);
    // In check, the mate-in-one threats are tried with the second filter
    // member in both sets: the check must be met, and a threat that meets it
    // is worth the search however the run verifies its heuristics.
    if (bInCheck && MayCaptureChecker(node))
        n = AddThreatMoves(node, kThreatLevelMateInOne, false, n, list, pOnly);
    // A position the line already reached needs a new idea: the threats of
    // mate in two and more.
    if (bRepeatedPosition)
        n = AddThreatMoves(node, kThreatLevelMateInTwoPlus, bFirstSet, n, list, pOnly);
    if (node.m_nWhiteQueens >= 2)
        n = AddCapturesOfQueenOrChecker(node, n, list);
    n = AddPromotionsWhenShortOfForce(node, n, list);
    return AddSortIndicationMove(node, std::min<uint8_t>(n, MAX_MOVES), list);
}
