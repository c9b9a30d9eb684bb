#include "search/short/PatternMates.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/KingLines.h"
#include "search/short/BlackKingFreeSquares.h"
#include "search/short/ShortSolvers.h"

namespace {

// A capture onto a square from which a discovered check or a pin follows.
bool SetsUpLineThreat(const TChessboard& child, const TMove& move)
{
    const int to = move.m_to;
    const TPieceCode man = child.m_squares[to];
    return IsSquareScreeningBlackKing(child, to) ||
           ((man & (KIND_BISHOP | KIND_ROOK)) && child.DoesLinePieceAimAtBlackKingThroughOne(to));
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
    TFlightSquares flights;
    const TScope scope = ScopeOfDirectChecks(node, flights);
    if (scope == TScope::NoMate)
        return false;
    // Every check: a mate at once, or (with plies to spare) a check after
    // which every reply allows a mate in one.
    const int n = node.GenerateWhiteCheckingMoves(moves);
    const int king = node.BlackKingSquare();
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (scope == TScope::PawnsOnly && node.m_squares[m.m_from] != WHITE_PAWN &&
            !board_scratch::DoesMoveUncover(node.m_squares, king, m.m_from, m.m_to, COLOR_WHITE))
            continue;
        if (TryMatingCheckWithKind(node, m.m_from, m.m_to, m.m_flags))
            return true;
    }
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
