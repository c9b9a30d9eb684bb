#include "search/short/PawnBlockades.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/reach/BlackTakesWithout.h"
#include "board/movegen/LegalMoveFilters.h"

bool HasBlackSafeNonKingMove(TChessboard& node)
{
    if (!node.m_pContext || node.m_shPliesLeft < 1)
        return false;
    if (node.IsWhiteToMove()) {
        if (node.m_whiteKingChecker != NO_CHECK)
            return false;
        return HasBlackSafeNonKingMove(board_scratch::MakePassChild(node, node.WhiteKingSquare()));
    }
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackPiece(code) || code == BLACK_KING)
            continue;
        TMove moves[32];
        const uint8_t n = FilterLegalBlackMoves(node, moves, node.GenerateBlackMovesFromSquare(s, moves));
        TLegalBlackReplies walk(node, moves, n);
        while (walk.Next())
            if (walk.Child().m_whiteKingChecker == NO_CHECK && !FindMateInOne(walk.Child()))
                return true;
        if (walk.Refuted())
            return true;
    }
    return false;
}

bool AreBlackPawnsHeldByWhiteBishop(TChessboard& b)
{
    if (b.m_shPliesLeft <= 15 || b.m_nWhiteBishops == 0 || b.m_nBlackPawns < 3 || HasBlackSafeNonKingMove(b))
        return false;
    int counted = 0;
    for (int p = 8; p < 64; ++p) {
        if (!IsBlackPawnCode(b.m_squares[p]))
            continue;
        const int f = p & 7, push = p - 8;
        if (b.m_squares[push] == EMPTY && !attacker_scan::IsPinnedFor<false>(b, p, push)) {
            for (int df : {-1, 1}) {
                if (f + df < 0 || f + df > 7 || !IsBlackPawnCode(b.m_squares[p + df]))
                    continue;
                if (!attacker_scan::IsPinnedFor<false>(b, p + df, p + df - 8))
                    return false;
                break;
            }
            if (CanBlackTakeOnSquareWithout(b, push & 7, push >> 3, p))
                return false;
            uint8_t attackers[64];
            const uint8_t n = b.ListWhitePiecesAttackingSquareDirect(push & 7, push >> 3, attackers);
            bool bBishop = false;
            for (uint8_t i = 0; i < n && !bBishop; ++i)
                bBishop = b.m_squares[attackers[i] & 63] == WHITE_BISHOP;
            if (!bBishop)
                return false;
            ++counted;
        }
        if ((f > 0 && IsWhitePiece(b.m_squares[p - 9])) || (f < 7 && IsWhitePiece(b.m_squares[p - 7])))
            return false;
    }
    return counted >= 3;
}
