#include "search/short/BlackReplyProbes.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/BlackCaptureValue.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/SquareReach.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

bool IsOfficer(TPieceCode code)
{
    const int kind = code & KIND_MASK;
    return kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT;
}

int EdgeDistance(int square)
{
    return std::min(g_EdgeDistance[SquareFile(square)], g_EdgeDistance[SquareRank(square)]);
}

// After White's capture on t (not yet made on the node), Black can take a
// white officer other than the capturing one.
bool CanBlackTakeAnotherOfficer(TChessboard& node, const TMove& capture)
{
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (s != capture.m_from && IsWhitePiece(code) && IsOfficer(code) && CanBlackReachSquareAfterWhiteMove(node, s, capture))
            return true;
    }
    return false;
}

} // namespace

bool HasBlackPieceEscapeFromMateInOne(TChessboard& node, int square, bool bCapturesOnly)
{
    return HasBlackPieceReplyEscaping(node, square, bCapturesOnly, nullptr);
}

bool HasBlackPieceReplyEscaping(TChessboard& node, int square, bool bCapturesOnly, bool (*pHolds)(TChessboard& child))
{
    TMove moves[32];
    const uint8_t n = node.GenerateBlackMovesFromSquare(square, moves);
    for (int i = 0; i < n; ++i) {
        const int to = moves[i].m_to;
        const bool bEnPassant = node.m_squares[square] == BLACK_PAWN && SquareFile(to) != SquareFile(square);
        if (bCapturesOnly && node.m_squares[to] == EMPTY && !bEnPassant)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = moves[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUTES || (made == BLACK_MOVE_MADE && (!pHolds || pHolds(child)) && !FindMateInOne(child)))
            return true;
    }
    return false;
}

bool AreAllBlackMovesHeavyPieceSacrifices(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = FilterLegalBlackMoves(node, moves, GenerateBlackMovesBySquare(node, moves));
    for (int i = 0; i < n; ++i) {
        const int from = moves[i].m_from, to = moves[i].m_to;
        const TPieceCode code = node.m_squares[from];
        if (code != BLACK_ROOK && code != BLACK_QUEEN)
            return false;
        bool bDefended;
        {
            board_scratch::TLiftedMan lifted(node, from);
            bDefended = IsSquareAttackedByBlackExceptKing(node, SquareFile(to), SquareRank(to));
        }
        if (bDefended)
            return false;
        uint8_t men[32];
        if (board_scratch::IsNextTo(node.BlackKingSquare(), to) && GetWhitePiecesReachingSquare(node, SquareFile(to), SquareRank(to), men) < 2)
            return false;
    }
    return true;
}

bool AreAllBlackMovesRefutable(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, moves);
    TLegalBlackReplies walk(node, moves, n);
    while (walk.Next()) {
        const TMove& m = walk.Reply();
        const TPieceCode code = node.m_squares[m.m_from];
        // A pass stands on the king's square: like a king move it is
        // refuted only by a mate in one.
        if (code == BLACK_KING) {
            if (!FindMateInOne(walk.Child()))
                return false;
        } else if (code == BLACK_ROOK || code == BLACK_QUEEN) {
            if (!TestWhiteKingNeighbourhoodForSquare(walk.Child(), m.m_to))
                return false;
        } else {
            return false;
        }
    }
    return !walk.Refuted();
}

bool CanWhiteWinBlackOfficer(TChessboard& node)
{
    const int passBits = node.m_moveFlags & MF_ONE_COLOR_MASK;
    for (int t = 0; t < 64; ++t) {
        const TPieceCode code = node.m_squares[t];
        if (!IsBlackPiece(code) || !IsOfficer(code))
            continue;
        if ((passBits == 1 || passBits == 2) && SquareColor(t) != (passBits & 1))
            continue;
        // Every capture the capturers' list gives counts, also one the move
        // maker would refuse for the material it leaves: the question is
        // whether the officer is won, not whether the search goes on there.
        TMove captures[16];
        const int k = node.GenerateWhiteCapturesOnSquare(t, captures);
        for (int i = 0; i < k; ++i) {
            TMove capture = captures[i];
            // The king takes only a man no black piece guards.
            if (capture.m_from == node.WhiteKingSquare()) {
                board_scratch::TSquareOverride lifted(node, capture.m_from, EMPTY);
                if (IsSquareAttackedByBlack(node, t & 7, t >> 3))
                    continue;
            }
            if (capture.PromotionKind())
                capture.m_flags = static_cast<uint8_t>((capture.m_flags & ~MOVE_PROMOTION_MASK) | KIND_QUEEN);
            if (!CanBlackTakeAnotherOfficer(node, capture))
                return true;
        }
    }
    return false;
}

bool AreAllBlackMovesAnsweredInPreselection(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, moves);
    const int king = node.BlackKingSquare();
    for (int i = 0; i < n; ++i) {
        const TMove m = moves[i];
        if (m.m_from == king && m.m_to != king && EdgeDistance(m.m_to) < EdgeDistance(king))
            continue;
        const bool bCapture = m.m_from != m.m_to && node.m_squares[m.m_to] != EMPTY;
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = m;
        const TBlackMoveResult made = child.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES || bCapture)
            return false;
        if (child.m_nBlackKnights + child.m_nBlackBishops + child.m_nBlackRooks + child.m_nBlackQueens == 0)
            return false;
        if (!CanWhiteWinBlackOfficer(child))
            return false;
    }
    return true;
}
