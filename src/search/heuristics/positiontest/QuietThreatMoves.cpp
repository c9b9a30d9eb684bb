#include "search/heuristics/positiontest/QuietThreatMoves.h"

#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/short/BoundedForcingChecks.h"
#include "search/short/NodeTests.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/reach/LastMovedPieceEnPrise.h"

uint8_t CountQuietThreatMoves(TChessboard& root, uint8_t count, const TMove* moves)
{
    if (!root.m_pContext)
        return 0;
    uint8_t threats = 0;
    for (TLegalWhiteMoves walk(root, moves, count); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker >= 0 || IsLastMovedPieceEnPrise(child))
            continue;
        if (IsMateInTwoAfterBlackPass(child))
            ++threats;
    }
    return threats;
}

namespace {

// Black's rooks and queens (square order from a1): one can move freely.
bool HasMobileBlackHeavyPiece(TChessboard& b)
{
    if (b.m_nBlackQueens + b.m_nBlackRooks == 0)
        return false;
    for (int s = 0; s < 64; ++s) {
        const int kind = IsBlackPiece(b.m_squares[s]) ? PieceKind(b.m_squares[s]) : 0;
        if ((kind == KIND_ROOK || kind == KIND_QUEEN) && EvaluateBlackPieceMobility(b, s) != 0)
            return true;
    }
    return false;
}

} // namespace

bool FindMateByQuietThreats(TChessboard& node)
{
    if (node.m_shPliesLeft <= 1 || !node.m_pContext)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker != NO_CHECK || HasKingFlightSquare(child, child.m_blackKingFile, child.m_blackKingRank) || HasMobileBlackHeavyPiece(child) ||
            !IsMateInOneAfterBlackPass(child))
            continue;
        TMove defence = {};
        const uint8_t c = IsBlackMoveMateInOneTarget(child, &defence);
        if (c == 2)
            return true;
        if (c == 0 || node.m_squares[defence.m_to] != EMPTY)
            continue;
        TChessboard& after = CopyToChildSlot(child);
        if (after.MakeBlackMove(defence, false) == BLACK_MOVE_MADE && FindMateByQuietThreats(after))
            return true;
    }
    return false;
}
