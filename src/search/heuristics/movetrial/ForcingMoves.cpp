#include "search/heuristics/movetrial/ForcingMoves.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/predicates/reach/ForcingMovePredicates.h"
#include "board/predicates/reach/KingLines.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/nodetests/EndgameMaterial.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/short/NodeTests.h"
#include "board/movegen/AttackTests.h"

namespace {

using endgame_material::BlackOfficers;

// Some white man other than the king can move to or take on the square
// without leaving a pin.
bool CanWhiteManReach(const TChessboard& node, int square)
{
    uint8_t men[MAX_ATTACKERS * 2 + 2];
    const uint8_t n = GetWhitePiecesReachingSquare2(node, square & 7, square >> 3, men);
    for (uint8_t i = 0; i < n; ++i)
        if (!(men[i] & TChessboard::ATTACKER_PINNED) && (men[i] & 63) != node.WhiteKingSquare())
            return true;
    return false;
}

// White could take a black queen of the node instead: the king takes it
// undefended, or, unless another man checks the white king, a white man
// reaches it.
bool CouldWinBlackQueen(TChessboard& node)
{
    const int wk = node.WhiteKingSquare();
    for (int q = 0; q < 64; ++q) {
        if (node.m_squares[q] != BLACK_QUEEN)
            continue;
        if (SquareDistance(q, wk) == 1) {
            board_scratch::TLiftedMan lifted(node, wk);
            if (!IsSquareAttackedByBlack(node, q & 7, q >> 3))
                return true;
        }
        const int checker = node.m_whiteKingChecker;
        if ((checker == NO_CHECK || checker == q) && CanWhiteManReach(node, q))
            return true;
    }
    return false;
}

// On the child after White's move: Black can take the man on the square,
// by the king where White does not cover it, by another man, or en passant
// of the pawn that has just made its double step.
bool CanBlackTakeOn(TChessboard& child, int square)
{
    const int king = child.BlackKingSquare(), f = square & 7, r = square >> 3;
    if (SquareDistance(king, square) == 1) {
        board_scratch::TLiftedMan lifted(child, king);
        if (!IsSquareCoveredByWhite(child, f, r))
            return true;
    }
    uint8_t found[2];
    if (child.FindBlackPieceReachingSquare(f, r, found))
        return true;
    const TMove& last = child.m_lastMove;
    if (last.m_to != square || child.m_squares[square] != WHITE_PAWN || r != 3 || last.m_from != square - 16)
        return false;
    for (const int side : {-1, 1}) {
        const int pf = f + side;
        if (pf < 0 || pf > 7 || child.m_squares[pf + 8 * r] != BLACK_PAWN)
            continue;
        if (!child.DoesBlackEnPassantExposeKing(PackMove(static_cast<uint8_t>(pf + 8 * r), static_cast<uint8_t>(square - 8))))
            return true;
    }
    return false;
}

// The boxed-king rule on the child C after White's move M from the node N:
// White ahead in material, the black king with at most c flights (c 1 after
// winning an officer, or a pawn with a man that alone holds back a black
// promotion), no white man to win, and a black man other than the king with
// a safe move exactly when the king has a flight.
bool IsBoxingMove(TChessboard& node, TChessboard& child, const TMove& move)
{
    if (child.m_shPliesLeft <= 2 || WhiteMaterial(child) <= BlackMaterial(child))
        return false;
    const int flights = CountFlightsWithKingLifted(child);
    int c = 0;
    const TPieceCode taken = move.m_from == move.m_to ? TPieceCode{EMPTY} : node.m_squares[move.m_to];
    if (taken != EMPTY) {
        const int kind = PieceKind(taken);
        c = kind == KIND_PAWN ? (IsSoleGuardOfBlackPromotion(child, move.m_to) ? 1 : 0) : 1;
    }
    return flights <= c && FindWinnableWhitePiece(child) == 255 && HasBlackPieceWithSafeMove(child) == (flights != 0);
}

// The threat test of a quiet move: mate in one after a pass where the
// moved man can be taken or a queen could be won instead, else a short mate.
bool ThreatensMate(TChessboard& child, bool bMateInOneOnly)
{
    return bMateInOneOnly ? IsMateInOneAfterBlackPass(child) : IsShortMateAfterBlackPass(child);
}

} // namespace

uint8_t CollectForcingWhiteMoves(TChessboard& node, TMove* out)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    uint8_t count = 0;
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        const int t = moves[i].m_to;
        if (child.m_blackKingChecker == NO_CHECK) {
            const TPieceCode taken = moves[i].IsPass() ? TPieceCode{EMPTY} : node.m_squares[t];
            const bool bQueenInstead = (taken == BLACK_PAWN || taken == BLACK_BISHOP || taken == BLACK_KNIGHT) &&
                                       node.m_nWhiteRooks + node.m_nWhiteQueens > 0 && BlackOfficers(node) <= 4 &&
                                       CouldWinBlackQueen(node);
            if (ThreatensMate(child, bQueenInstead || CanBlackTakeOn(child, t))) {
                out[count++] = moves[i];
                continue;
            }
        }
        if (IsBoxingMove(node, child, moves[i]))
            out[count++] = moves[i];
    }
    return count;
}

bool HasSafeForcingWhiteMove(TChessboard& node)
{
    TMove forcing[MOVE_LIST_SIZE];
    const uint8_t n = CollectForcingWhiteMoves(node, forcing);
    const int king = node.BlackKingSquare();
    for (TLegalWhiteMoves walk(node, forcing, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        const int t = forcing[i].m_to, checker = child.m_blackKingChecker;
        if (checker == DOUBLE_CHECK) {
            if (SquareDistance(t, king) != 1)
                return true;
            board_scratch::TLiftedMan lifted(child, child.BlackKingSquare());
            if (IsSquareCoveredByWhite(child, t & 7, t >> 3))
                return true;
            continue;
        }
        // A discovered check is judged by the man that gives it.
        if (!CanBlackTakeOn(child, checker == NO_CHECK ? t : checker))
            return true;
    }
    return false;
}

uint8_t AppendThreatMoves(TChessboard& node, uint8_t count, TMove* list)
{
    const uint8_t given = count;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    for (uint8_t i = 0; i < n && count < MAX_MOVES; ++i) {
        bool bListed = false;
        for (uint8_t j = 0; j < given && !bListed; ++j)
            bListed = list[j] == moves[i];
        if (bListed)
            continue;
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        const int t = moves[i].m_to;
        const TPieceCode taken = moves[i].IsPass() ? TPieceCode{EMPTY} : node.m_squares[t];
        const bool bCapture = taken != EMPTY;
        if (child.m_blackKingChecker != NO_CHECK || child.HasSingleBlackLegalMove() ||
            (bCapture && node.m_squares[moves[i].m_from] != WHITE_PAWN && IsSquareScreeningBlackKing(child, t))) {
            list[count++] = moves[i];
            continue;
        }
        bool bMateInOneOnly;
        if (!bCapture || node.m_nWhiteRooks + node.m_nWhiteQueens == 0 || BlackOfficers(node) > 4)
            bMateInOneOnly = true;
        else if (board_scratch::PieceValueOf(taken) <= 3 && node.m_nBlackQueens > 0 && CouldWinBlackQueen(node))
            bMateInOneOnly = true;
        else
            bMateInOneOnly = CanBlackTakeOn(child, t);
        if (ThreatensMate(child, bMateInOneOnly) || IsBoxingMove(node, child, moves[i]))
            list[count++] = moves[i];
    }
    return count;
}
