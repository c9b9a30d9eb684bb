#include "search/short/KingOnEdge.h"

#include "board/node/BoardTables.h"
#include "board/movegen/LegalReplies.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/pawns/PromotionWins.h"
#include "board/predicates/reach/WhiteCaptureTests.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/figures/ScratchPlyChecks.h"

namespace {

int KingsDistance(const TChessboard& b) { return SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare()); }

// The capture of a black officer leaves the white queen safe.
bool IsWinningCapture(TChessboard& child, TPieceCode captured)
{
    if (PieceKind(captured) <= KIND_PAWN || PieceKind(captured) == KIND_KING || child.m_nWhiteQueens == 0)
        return false;
    int queen = -1;
    if (child.m_bWhitePieceSquaresValid && child.m_squares[child.m_whiteQueenSquare] == WHITE_QUEEN)
        queen = child.m_whiteQueenSquare;
    for (int s = 0; s < 64 && queen < 0; ++s)
        if (child.m_squares[s] == WHITE_QUEEN)
            queen = s;
    if (queen < 0)
        return false;
    uint8_t found;
    if (child.FindBlackPieceReachingSquare(SquareFile(queen), SquareRank(queen), &found))
        return false;
    // A defender pinned against its own king off the line to the queen does
    // not keep the black king from taking it.
    uint8_t defender;
    return SquareDistance(child.BlackKingSquare(), queen) > 1 ||
           child.FindWhitePieceCoveringSquare(SquareFile(queen), SquareRank(queen), &defender);
}

// A reply that freed the king is refuted at the last level.
bool IsRefutedAtLastLevel(TChessboard& child)
{
    if (FindMateInOne(child) || IsPromotionWin(child))
        return true;
    if (child.m_nWhiteQueens == 0)
        return false;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = child.m_squares[s];
        if (!IsBlackPiece(code) || PieceKind(code) == KIND_KING || PieceKind(code) == KIND_PAWN)
            continue;
        if (EvaluateBlackPieceMobility(child, s) == 0)
            continue;
        return CanWhiteCaptureOnSquare(child, SquareFile(s), SquareRank(s), NO_SQUARE);
    }
    return true;
}

bool IsOnEdgeAsWanted(const TChessboard& b, bool bKingsNear, bool bExactlyTwo)
{
    if (b.BlackKingEdgeDistance() != 0)
        return false;
    if (!bKingsNear)
        return true;
    return bExactlyTwo ? KingsDistance(b) == 2 : KingsDistance(b) <= 2;
}

} // namespace

bool CanKeepBlackKingOnEdge(TChessboard& node, uint8_t depth, bool bKingsNear)
{
    if (!node.m_pContext || node.m_shPliesLeft < 1)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    if (node.IsWhiteToMove()) {
        if (IsOnEdgeAsWanted(node, bKingsNear, true))
            return true;
        const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
            const TPieceCode captured = node.m_squares[moves[walk.Index()].m_to];
            TChessboard& child = walk.Child();
            if (IsWinningCapture(child, captured))
                return true;
            if (child.m_blackKingChecker != NO_CHECK && AllRepliesKeepBlackKingOnEdge(child, depth, bKingsNear))
                return true;
        }
        return false;
    }
    if (HasUncapturableBlackCheck(node))
        return false;
    const int king = node.BlackKingSquare();
    const uint8_t n = node.GenerateBlackMovesFromSquare(king, moves);
    for (uint8_t i = 0; i < n; ++i) {
        const int to = moves[i].m_to;
        if (to < 9 || to > 54 || SquareFile(to) == 0 || SquareFile(to) == 7)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        const TBlackMoveResult made = child.MakeBlackMove(move, false);
        if (made == BLACK_MOVE_REFUTES)
            return false;
        if (made == BLACK_MOVE_MADE && !CanKeepBlackKingOnEdge(child, depth, bKingsNear))
            return false;
    }
    return true;
}

bool AllRepliesKeepBlackKingOnEdge(TChessboard& node, uint8_t depth, bool bKingsNear)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, replies);
    TLegalBlackReplies walk(node, replies, n);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        if (IsOnEdgeAsWanted(child, bKingsNear, false))
            continue;
        const bool bRefuted = depth >= 2 ? CanKeepBlackKingOnEdge(child, static_cast<uint8_t>(depth - 1), bKingsNear)
                                         : IsRefutedAtLastLevel(child);
        if (!bRefuted)
            return false;
    }
    return !walk.Refuted() && (walk.AnyMade() || node.m_blackKingChecker != NO_CHECK);
}
