// Tests that look one Black move ahead from a node with Black to move: does
// some reply escape White's attack, how constrained is Black, and does every
// reply allow the short mate.  A legal reply that the move maker refuses for
// a heuristic alone is an escape: a heuristic never turns a reply into a mate.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/LegalMoveFilters.h"

uint8_t ListLegalBlackReplies(TChessboard& node, TMove* out)
{
    uint8_t n = GenerateBlackMovesBySquare(node, out);
    const bool bPass = n > 0 && out[n - 1].m_from == out[n - 1].m_to;
    if (bPass)
        --n;
    n = FilterLegalBlackMoves(node, out, n);
    if (bPass) {
        const uint8_t king = static_cast<uint8_t>(node.BlackKingSquare());
        out[n++] = PackMove(king, king);
    }
    return n;
}

bool HasBlackEscapingReply(TChessboard& node)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = ListLegalBlackReplies(node, replies);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, false);
        if (made != BLACK_MOVE_MADE)
            return true; // refused for a heuristic, or it cuts the line
        // The test doubts the mate, or the shallowest verification search
        // finds none.
        if (TestPositionByHeuristics<false>(child, nullptr) != PT_PASSES ||
            FindMateWithinDepthRange(child, 2, 2, 1, TBoundedHorizon::Heuristic) == 0)
            return true;
    }
    return false;
}

uint8_t ClassifyFewBlackReplies(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    int legal = 0;
    if (node.m_blackKingChecker != NO_CHECK) {
        legal = FilterLegalBlackMoves(node, moves, node.GenerateBlackMovesOutOfCheck(moves));
    } else {
        // Square by square, stopping once Black has three moves.
        for (int s = 0; s < 64 && legal < 3; ++s) {
            if (!IsBlackPiece(node.m_squares[s]))
                continue;
            TMove own[MOVE_LIST_SIZE];
            const uint8_t kept = FilterLegalBlackMoves(node, own, node.GenerateBlackMovesFromSquare(s, own));
            for (uint8_t i = 0; i < kept && legal < 3; ++i)
                moves[legal++] = own[i];
        }
    }
    switch (legal) {
    case 0: return node.m_blackKingChecker != NO_CHECK ? 1 : 0;
    case 1: return 1;
    case 2:
        return PieceKind(node.m_squares[moves[0].m_from]) == KIND_PAWN && PieceKind(node.m_squares[moves[1].m_from]) == KIND_PAWN &&
                       node.BlackKingEdgeDistance() == 0 && !HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank)
                   ? 2
                   : 0;
    default: return 0;
    }
}

bool AreAllBlackRepliesMated(TChessboard& node)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = ListLegalBlackReplies(node, replies);
    if (n == 0)
        return node.m_blackKingChecker != NO_CHECK;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        if (child.MakeBlackMove(reply, false) != BLACK_MOVE_MADE || !FindMateInTwoCapped(child))
            return false;
    }
    return true;
}
