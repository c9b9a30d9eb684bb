#include "board/checks/UncapturableCheck.h"

#include "board/movegen/BoardScratch.h"
#include "board/checks/CheckingMoveScan.h"
#include "board/node/Chessboard.h"
#include "board/checks/MovingPieceCapture.h"

namespace {

// The candidate, made on the scratch ply, checks and leaves its checking
// man standing.
bool GivesUncapturableCheck(TChessboard& node, TMove move)
{
    TChessboard& copy = board_scratch::CopyToChildSlot(node);
    if (!copy.MakeWhiteMove(move))
        return false;
    return !CanBlackTakeMovedMan(copy, move.m_to);
}

} // namespace

bool CanPieceGiveUncapturableCheck(TChessboard& node, int square)
{
    const TPieceCode code = node.m_squares[square];
    if (!IsWhitePiece(code) || !IsValidPieceCode(code))
        return false;
    if (!node.IsWhiteToMove()) {
        // Not defined with Black in check: no pass can be made there.
        if (node.m_blackKingChecker != NO_CHECK)
            return false;
        TChessboard& copy = board_scratch::CopyToChildSlot(node);
        if (!copy.MakeBlackPassMove())
            return false;
        return CanPieceGiveUncapturableCheck(copy, square);
    }
    auto visit = [&](const TMove& m, bool) { return GivesUncapturableCheck(node, m); };
    return checking_moves::VisitManChecks<true>(node, square, node.BlackKingSquare(), true, visit);
}
