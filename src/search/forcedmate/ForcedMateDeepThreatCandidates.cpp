// The candidates of the forced-mate kinds 6 to 9, whose White moves need not
// give check: a quiet move is tried when, were Black to pass, White would
// mate within the kind's reach.

#include <algorithm>

#include "board/BoardGeometry.h"
#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "board/PieceCodes.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/forcedmate/ForcedMateThreats.h"
#include "search/heuristics/ForcedMateSteps.h"
#include "search/short/ShortSolverSupport.h"

namespace {

bool IsWhitePawnPromoting(const TChessboard& node, const TMove& m)
{
    return node.m_squares[m.m_from] == WHITE_PAWN && m.m_to >= 56;
}

// A capture by a man other than a pawn that then stands on an open rank,
// file or diagonal to the black king: it is tried without a threat test.
bool IsCaptureOnOpenLineToKing(const TChessboard& node, const TChessboard& child, const TMove& m)
{
    return node.m_squares[m.m_to] != 0 && child.m_squares[m.m_to] != WHITE_PAWN &&
           geometry::IsOpenLineBetween(child.m_squares, m.m_to, child.BlackKingSquare());
}

} // namespace

uint8_t GenerateFFMMovesThreat(TChessboard& node, uint8_t kind, TMove* list)
{
    // White's legal moves, or its replies to a check, square by square.
    TMove moves[MOVE_LIST_SIZE + 8];
    uint8_t n = short_solvers::GenerateWhiteMoves(node, moves);
    n = n > 0 ? node.FilterLegalWhiteMoves(moves, std::min<uint8_t>(n, MAX_MOVES)) : 0;

    const bool bLoneQueen = node.m_nBlackQueens == 1 && node.m_nBlackRooks == 0;
    const int officers = node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
    const bool bShortOfOfficers = node.m_nWhiteQueens == 0 || (node.m_nWhiteQueens == 1 && officers < 3);

    // The checks and the threats, in square order.
    uint8_t count = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        if (child.m_blackKingChecker != NO_CHECK || IsCaptureOnOpenLineToKing(node, child, moves[i]) ||
            ThreatensMateForKind(child, kind))
            count = AppendFFMCandidate(list, count, moves[i]);
    }
    // Moves that win the queen or promote, whatever they threaten.
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        const bool bQueenCapture = bLoneQueen && node.m_squares[m.m_to] == BLACK_QUEEN;
        const bool bPromotion = bShortOfOfficers && IsWhitePawnPromoting(node, m) && m.PromotionKind() == KIND_QUEEN;
        if (bQueenCapture || bPromotion)
            count = AppendFFMCandidate(list, count, m);
    }
    if (node.m_nWhiteQueens >= 2)
        count = AddCapturesOfQueenOrChecker(node, count, list);
    TMove indicated{};
    if (FindSortIndicationMove(node, indicated))
        count = AppendFFMCandidate(list, count, indicated);
    return count;
}
