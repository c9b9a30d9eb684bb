#include "search/heuristics/positiontest/LoneQueenChecks.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using geometry::IsOpenLineBetween;

namespace {

// The two askers of the question differ in small points (both judge the
// lines on the board before the check, the queen on its square): the reply
// ordering asks for a white attacker beside the king, looks at the common
// neighbours once the check stands and writes the queen square it had to
// look up; the edge block asks for any white man reaching the queen's
// square, needs the man on the square undefended and looks at the common
// neighbours before the check.
enum class TQueenCheckForm { Reply, EdgeBlock };

int FindWhiteQueen(const TChessboard& node)
{
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_QUEEN)
            return s;
    return 255;
}

// The queen on t (in the trial position) cannot be taken: no black man
// reaches it, and the king only where White covers it.
template <TQueenCheckForm F>
bool IsQueenHeldOn(const TChessboard& child, int t)
{
    uint8_t men[64];
    if (child.FindBlackPieceReachingSquare(SquareFile(t), SquareRank(t), men))
        return false;
    if (SquareDistance(t, child.BlackKingSquare()) != 1)
        return true;
    if constexpr (F == TQueenCheckForm::Reply) {
        return child.ListWhitePiecesAttackingSquareExt(SquareFile(t), SquareRank(t), men) > 0;
    } else {
        // A white man pinned to its own king still guards the queen against
        // the black king, which may never step into an attack.
        return GetWhitePiecesReachingSquare2(child, SquareFile(t), SquareRank(t), men) > 0;
    }
}

template <TQueenCheckForm F>
bool CanLoneQueenCheckHoldSquare(TChessboard& node, int file, int rank)
{
    constexpr bool bReply = F == TQueenCheckForm::Reply;
    if (node.m_nWhiteQueens != 1)
        return false;
    int q = node.m_bWhitePieceSquaresValid ? node.m_whiteQueenSquare : FindWhiteQueen(node);
    if constexpr (bReply)
        if (!node.m_bWhitePieceSquaresValid)
            node.m_whiteQueenSquare = static_cast<uint8_t>(q);
    if (q > 63 || (!bReply && node.m_squares[q] != WHITE_QUEEN))
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const int n = FilterLegalWhiteMoves(node, moves, GenerateWhiteCheckingMoves(node, moves));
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
            return child.MakeWhiteMove(m) && IsQueenHeldOn<F>(child, s);
        }
        if (!IsOpenLineBetween(node.m_squares, t, bk) || !IsOpenLineBetween(node.m_squares, s, t))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(m) || !IsQueenHeldOn<F>(child, t))
            continue;
        if (!bReply && IsSquareAttackedByBlackExceptKing(node, file, rank))
            continue;
        const int d = SquareDistance(s, bk);
        if (d > 2 || (d == 2 && (bReply ? TestCommonNeighbourSquares(child, s, bk) : TestCommonNeighbourSquares(node, bk, s))))
            return true;
    }
    return false;
}

} // namespace

bool TestLoneQueenMove(TChessboard& node, int file, int rank)
{
    return CanLoneQueenCheckHoldSquare<TQueenCheckForm::Reply>(node, file, rank);
}

bool CanQueenWinPieceOnSquare(TChessboard& node, int file, int rank)
{
    return CanLoneQueenCheckHoldSquare<TQueenCheckForm::EdgeBlock>(node, file, rank);
}
