#include "search/heuristics/WhitePieceLoss.h"

#include "board/BoardGeometry.h"
#include "board/Chessboard.h"
#include "search/heuristics/TrialServices.h"

namespace {

// A white pawn that has just stepped two squares onto s, Black to move, and
// a black pawn beside it may take it en passant.
bool CanBlackTakeEnPassantOn(TChessboard& node, int s)
{
    if (node.IsWhiteToMove() || node.m_squares[s] != WHITE_PAWN || node.m_lastMove.m_to != s ||
        SquareRank(s) != 3 || s - node.m_lastMove.m_from != 16)
        return false;
    for (const int df : {-1, 1}) {
        const int f = SquareFile(s) + df;
        if (f < 0 || f > 7 || node.m_squares[MakeSquare(f, 3)] != BLACK_PAWN)
            continue;
        const TMove capture = MakeMove(static_cast<uint8_t>(MakeSquare(f, 3)), static_cast<uint8_t>(s - 8));
        if (!node.IsBlackEnPassantIllegal(capture))
            return true;
    }
    return false;
}

} // namespace

bool CanWhitePieceBeLost(TChessboard& node, int square)
{
    if (square < 0 || square > 63)
        return false;
    // The king beside the man where White does not cover it, or (when Black
    // is not held by a check from elsewhere) another black man reaching it.
    bool bTakeable = !node.IsSquareSafeFromBlack(square);
    const bool bFree = node.m_blackKingChecker == NO_CHECK || node.m_blackKingChecker == square;
    if (!bTakeable && bFree)
        bTakeable = CanBlackTakeEnPassantOn(node, square);
    if (!bTakeable)
        return false;
    return !TestWhitePieceMovesFromSquare(node, square) && !IsWhitePieceTrapped(node, square);
}
