#include "search/short/PatternMates.h"

#include "board/checks/CheckingMoveScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/KingLines.h"
#include "search/short/BlackKingFreeSquares.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/CoveringPieces.h"

namespace {

// A capture onto a square from which a discovered check or a pin follows.
bool SetsUpLineThreat(const TChessboard& child, const TMove& move)
{
    const int to = move.m_to;
    const TPieceCode man = child.m_squares[to];
    return IsSquareScreeningBlackKing(child, to) ||
           ((man & (KIND_BISHOP | KIND_ROOK)) && DoesLinePieceAimAtBlackKingThroughOne(child, to));
}

// A direct check that the pattern search also tries as the first move of a
// mate in two.  A pawn's en passant that checks only through the line of the
// taken pawn must mate at once; one that masks a line from its own square is
// a discovered check.
bool MayForceMateNextMove(const TChessboard& node, const TMove& m, int king)
{
    const TPieceCode man = node.m_squares[m.m_from];
    if ((man & KIND_MASK) == KIND_KING)
        return true; // castling
    if ((man & KIND_MASK) != KIND_PAWN)
        return false;
    if (m.m_flags & MOVE_PROMOTION_MASK)
        return true;
    const bool enPassant = ((m.m_from ^ m.m_to) & 7) != 0 && node.m_squares[m.m_to] == EMPTY;
    return enPassant && (checking_moves::PawnAttacks<true>(m.m_to, king) ||
                         board_scratch::DoesMoveUncover(node.m_squares, king, m.m_from, m.m_to, COLOR_WHITE));
}

} // namespace

bool FindMateInTwoByPatterns(TChessboard& node)
{
    if (!node.IsWhiteToMove() || node.m_blackKingChecker != NO_CHECK || node.m_shPliesLeft < 1)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    if (node.m_whiteKingChecker != NO_CHECK) {
        const int n = node.GenerateWhiteMovesOutOfCheck(moves);
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
            TChessboard& child = walk.Child();
            const TMove& m = walk.Move();
            if (child.m_blackKingChecker != NO_CHECK) {
                if (!child.CanBlackEscapeCheck())
                    return true;
                continue;
            }
            const bool capture = node.m_squares[m.m_to] != EMPTY && m.m_from != m.m_to;
            if (capture && node.m_shPliesLeft > 1 &&
                (SquareDistance(m.m_to, child.BlackKingSquare()) <= 1 || SetsUpLineThreat(child, m)) &&
                AllBlackRepliesAllowMateInOne(child))
                return true;
        }
        return false;
    }
    // With little material the black king's free squares may show that no
    // direct check of an officer (or of any man) can do it.
    const TScope scope = ScopeOfDirectChecks(node);
    if (scope == TScope::NoMate)
        return false;
    // Each check by its shape: the plain direct checks of a man must mate at
    // once; promotions, castling, an en-passant capture that checks with the
    // pawn itself and every discovered check may also force mate next move.
    // A double check is visited twice, once for each shape, so that the
    // discovered one also gets the test of a mate next move.
    const int king = node.BlackKingSquare();
    auto trial = [&](const TMove& m, bool bDirect) {
        if (bDirect && !MayForceMateNextMove(node, m, king))
            return TryMoveGivesMate(node, m.m_from & 7, m.m_from >> 3, m.m_to & 7, m.m_to >> 3);
        if (const uint8_t kind = m.PromotionKind())
            return TryMoveGivesMate(node, m.m_from, m.m_to, kind);
        if (m.m_from == 4 && node.m_squares[4] == WHITE_KING && (m.m_to == 2 || m.m_to == 6))
            return TryMoveGivesMate(node, m.m_to); // castling
        return TryMoveGivesMate(node, m.m_from, m.m_to);
    };
    if (checking_moves::VisitCheckingMoves<true, false>(node, scope != TScope::PawnsOnly, trial))
        return true;
    if (node.m_shPliesLeft <= 1)
        return false;
    // Captures that unmask or aim a line piece at the king.
    for (int s = 0; s < 64; ++s) {
        if (!(node.m_squares[s] & COLOR_WHITE))
            continue;
        TMove captures[8];
        const int k = node.GenerateCapturesOfWhitePiece(s, captures);
        for (TLegalWhiteMoves walk(node, captures, k); walk.Next();) {
            TChessboard& child = walk.Child();
            const TMove& m = walk.Move();
            if (SetsUpLineThreat(child, m) && AllBlackRepliesAllowMateInOne(child))
                return true;
        }
    }
    return false;
}
