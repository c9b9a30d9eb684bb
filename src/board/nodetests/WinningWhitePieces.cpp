#include "board/nodetests/WinningWhitePieces.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/nodetests/SquareReach.h"
#include "board/nodetests/WhiteCaptureRule.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;
using board_scratch::TLiftedMan;
using board_scratch::TSquareOverride;

namespace {

// Which black capturers win the moved piece at once; the others only when
// White cannot take back.
enum class TMovedPiece { Major, Minor, Pawn };

bool CountsAtOnce(TMovedPiece moved, TPieceCode capturer)
{
    switch (moved) {
    case TMovedPiece::Major: return !(capturer & KIND_ROOK);
    case TMovedPiece::Minor: return capturer == BLACK_PAWN;
    default: return false;
    }
}

// The black king may take on t: no white man covers t with the king lifted
// (and, when given, with the white mover lifted too).
bool KingMayTake(TChessboard& b, int t)
{
    TSquareOverride king(b, b.BlackKingSquare(), EMPTY);
    return !IsSquareCoveredByWhite(b, t & 7, t >> 3);
}

bool CanBlackWinAfterMove(TChessboard& b, int from, int to, TMovedPiece moved)
{
    const TPieceCode* sq = b.m_squares;
    int bk = b.BlackKingSquare();
    bool unmasks;
    if (sq[from] == WHITE_PAWN && ((from ^ to) & 7) && sq[to] == EMPTY)
        unmasks = b.DoesWhiteEnPassantDiscoverCheck(PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to)));
    else
        unmasks = board_scratch::DoesMoveUncover(sq, bk, from, to, COLOR_WHITE);
    TLiftedMan mover(b, from);
    if (unmasks)
        return SquareDistance(to, bk) == 1 && KingMayTake(b, to);
    uint8_t takers[40];
    int n = b.ListBlackPiecesAbleToCapture(to & 7, to >> 3, takers);
    for (int i = 0; i < n; ++i) {
        int s = takers[i];
        TPieceCode code = sq[s];
        if (code == BLACK_KING) {
            if (KingMayTake(b, to))
                return true;
        } else if (CountsAtOnce(moved, code) || !CanWhiteCaptureWithTwoRemoved(b, to & 7, to >> 3, from, s)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool CanBlackWinWhiteQueenOrRook(TChessboard& node, int skip)
{
    TPieceCode wanted = node.m_nWhiteQueens ? WHITE_QUEEN : WHITE_ROOK;
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == wanted && s != skip && IsBlackMoveLegal(node, s & 7, s >> 3, NO_SQUARE))
            return true;
    return false;
}

bool CanBlackWinRookAfterMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank)
{
    return CanBlackWinAfterMove(node, fromFile + 8 * fromRank, toFile + 8 * toRank, TMovedPiece::Major);
}

bool CanBlackWinMinorPieceAfterMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank)
{
    return CanBlackWinAfterMove(node, fromFile + 8 * fromRank, toFile + 8 * toRank, TMovedPiece::Minor);
}

bool CanBlackWinPawnAfterMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank)
{
    return CanBlackWinAfterMove(node, fromFile + 8 * fromRank, toFile + 8 * toRank, TMovedPiece::Pawn);
}

bool IsLastCaptureNearBlackKingSafe(TChessboard& node)
{
    int t = node.m_lastMove.m_to;
    if (!node.m_pParent || node.m_pParent->m_squares[t] == EMPTY || node.m_lastMove.m_from == node.m_lastMove.m_to)
        return false;
    int bk = node.BlackKingSquare();
    int distance = SquareDistance(t, bk);
    if (distance > 3)
        return false;
    if (node.m_blackKingChecker < 0 || node.m_blackKingChecker == t) {
        if (distance == 1 && KingMayTake(node, t))
            return false;
        uint8_t taker;
        return !node.FindBlackPieceReachingSquare(t & 7, t >> 3, &taker);
    }
    return distance != 1 || !KingMayTake(node, t);
}
