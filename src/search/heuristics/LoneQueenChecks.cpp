#include "search/heuristics/LoneQueenChecks.h"

#include "board/BoardGeometry.h"
#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "search/heuristics/SquareGeometry.h"

using geometry::IsOpenLineBetween;

namespace {

int FindWhiteQueen(const TChessboard& node)
{
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_QUEEN)
            return s;
    return 255;
}

// The queen on t (in the trial position) cannot be taken: no black man
// reaches it, and the king only where White does not cover it.
bool IsQueenHeldOn(const TChessboard& child, int t)
{
    uint8_t men[64];
    if (child.FindBlackPieceReachingSquare(SquareFile(t), SquareRank(t), men))
        return false;
    return SquareDistance(t, child.BlackKingSquare()) != 1 ||
           child.ListWhitePiecesAttackingSquareExt(SquareFile(t), SquareRank(t), men) > 0;
}

} // namespace

bool TestLoneQueenMove(TChessboard& node, int file, int rank)
{
    if (node.m_nWhiteQueens != 1)
        return false;
    if (!node.m_bWhitePieceSquaresValid)
        node.m_whiteQueenSquare = static_cast<uint8_t>(FindWhiteQueen(node));
    const int q = node.m_whiteQueenSquare;
    if (q > 63)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const int n = node.FilterLegalWhiteMoves(moves, node.GenerateWhiteCheckingMoves(moves));
    const int s = MakeSquare(file, rank);
    const int bk = node.BlackKingSquare();
    // The moves are legal, so a queen pinned to its king never leaves the line.
    for (int i = 0; i < n; ++i) {
        if (moves[i].m_from != q)
            continue;
        const int t = moves[i].m_to;
        if (t == s) {
            TChessboard& child = CopyToChildSlot(node);
            TMove m = moves[i];
            return child.MakeWhiteMove(m) && IsQueenHeldOn(child, s);
        }
        // The lines are judged as they stand once the queen has left.
        if (!IsOpenLineBetween(node.m_squares, t, bk, q) || !IsOpenLineBetween(node.m_squares, s, t, q))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(m) || !IsQueenHeldOn(child, t))
            continue;
        const int d = SquareDistance(s, bk);
        if (d > 2 || (d == 2 && TestCommonNeighbourSquares(child, s, bk)))
            return true;
    }
    return false;
}
