// Black's captures of White's men and White's lasting promotions.

#include "board/predicates/combined/BlackCaptureTests.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/combined/PawnStops.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/movegen/AttackTests.h"

using board_scratch::IsNextTo;

namespace {

bool IsOfficer(TPieceCode c) { return c == WHITE_QUEEN || c == WHITE_ROOK || c == WHITE_BISHOP || c == WHITE_KNIGHT; }

template <class F>
bool AnyWhiteOfficer(const TChessboard& b, int except, F&& test)
{
    if (b.m_bWhitePieceSquaresValid) {
        uint8_t seen[8];
        int n = 0;
        auto visit = [&](int s) {
            for (int i = 0; i < n; ++i)
                if (seen[i] == s)
                    return false;
            seen[n++] = static_cast<uint8_t>(s);
            return s != except && IsOfficer(b.m_squares[s]) && test(s);
        };
        if (b.m_nWhiteQueens && visit(b.m_whiteQueenSquare))
            return true;
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
            if (visit(b.m_whiteRookSquares[i]))
                return true;
        for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i)
            if (visit(b.m_whiteBishopSquares[i]))
                return true;
        for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i)
            if (visit(b.m_whiteKnightSquares[i]))
                return true;
        return false;
    }
    for (int s = 0; s < 64; ++s)
        if (s != except && IsOfficer(b.m_squares[s]) && test(s))
            return true;
    return false;
}

} // namespace

bool CanBlackCaptureOn(TChessboard& b, int s)
{
    if (s < 0 || s > 63)
        return false;
    const int f = s & 7, r = s >> 3;
    if (IsSquareExposedToBlack(b, f, r))
        return true;
    const int checker = b.m_blackKingChecker;
    if ((checker != NO_CHECK && checker != s) || b.IsWhiteToMove())
        return false;
    // En passant of the white pawn that has just double-stepped onto s.
    return CanBlackTakeEnPassantOn(b, s);
}

bool CanBlackCaptureLastMovedPiece(TChessboard& b)
{
    const int T = b.m_lastMove.m_to;
    if (T > 63 || b.m_squares[T] == WHITE_KING || b.m_squares[T] == WHITE_PAWN)
        return false;
    const int heavy = b.m_nWhiteQueens + b.m_nWhiteRooks;
    if (heavy > 1 && heavy + b.m_nWhiteBishops + b.m_nWhiteKnights > 3)
        return false;
    if (b.m_pParent && b.m_lastMove.m_from != T) {
        const TPieceCode taken = b.m_pParent->m_squares[T];
        const int kind = taken & KIND_MASK;
        if (IsBlackPiece(taken) && kind >= KIND_BISHOP)
            return false;
        if (taken == BLACK_PAWN && IsNextTo(T, b.BlackKingSquare()))
            return false;
    }
    return CanBlackCaptureOn(b, T);
}

bool CanBlackCaptureWhitePieceExcept(TChessboard& b, int except)
{
    return AnyWhiteOfficer(b, except, [&](int s) { return CanBlackCaptureOn(b, s); });
}

bool CanBlackCaptureWhitePiece(TChessboard& b) { return CanBlackCaptureWhitePieceExcept(b, -1); }

bool CanBlackCaptureAfterWhiteMove(TChessboard& b, int from, int to)
{
    if (from < 0 || from > 63 || to < 0 || to > 63)
        return false;
    board_scratch::TSavedNode saved(b);
    TPieceCode man = b.m_squares[from];
    board_scratch::RemoveMan(b, from);
    board_scratch::RemoveMan(b, to);
    const bool bPromotes = man == WHITE_PAWN && to >= 56;
    if (bPromotes)
        man = WHITE_QUEEN;
    b.SetSquare(static_cast<uint8_t>(to), man);
    return bPromotes ? CanBlackCaptureWhitePieceExcept(b, to) : CanBlackCaptureWhitePiece(b);
}

bool CanBlackAlwaysCaptureOn(TChessboard& b, int square)
{
    if (b.m_shPliesLeft < 2)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    int n = 0;
    if (b.m_whiteKingChecker == NO_CHECK) {
        for (int s = 0; s < 64; ++s)
            if (IsWhitePiece(b.m_squares[s]))
                n += b.GenerateWhiteMovesFromSquare(s, moves + n);
    } else {
        n = b.GenerateWhiteMovesOutOfCheck(moves);
    }
    for (TLegalWhiteMoves walk(b, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (!CanBlackCaptureOn(child, square))
            return false;
    }
    return true;
}

bool CanWhiteAlwaysPromote(TChessboard& b)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = b.GenerateBlackMoves(moves);
    TLegalBlackReplies walk(b, moves, n);
    while (walk.Next())
        if (!HasSafeWhitePromotion(walk.Child()))
            return false;
    if (walk.Refuted())
        return false;
    return walk.AnyMade() || b.m_blackKingChecker != NO_CHECK;
}

bool CanBlackSavePieceOn(TChessboard& b, int file, int rank)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return false;
    const int square = MakeSquare(file, rank);
    // Still en prise where it stands after the reply: a white pawn or another
    // white man takes it there.
    const auto isLost = [](const TChessboard& child, int s) {
        return child.CanWhitePawnCaptureOn(SquareFile(s), SquareRank(s)) || TestWhiteKingNeighbourhoodForSquare(child, s);
    };
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = b.GenerateBlackMoves(moves);
    TLegalBlackReplies walk(b, moves, n);
    while (walk.Next()) {
        const TMove& reply = walk.Reply();
        const TPieceCode taken = b.m_squares[reply.m_to];
        TChessboard& child = walk.Child();
        if (reply.m_from == square && reply.m_to != square) {
            if (IsOfficer(taken) || !isLost(child, reply.m_to))
                return true;
        } else if (!isLost(child, square)) {
            return true;
        }
    }
    return walk.Refuted();
}

bool IsSoleGuardOfBlackPromotion(TChessboard& b, int square)
{
    if (square < 0 || square > 63 || !IsWhitePiece(b.m_squares[square]))
        return false;
    uint8_t found[64];
    for (int p = 8; p < 16; ++p) {
        if (b.m_squares[p] != BLACK_PAWN)
            continue;
        const int f = SquareFile(p);
        int targets[3];
        int nTargets = 0;
        if (b.m_squares[p - 8] == EMPTY)
            targets[nTargets++] = p - 8;
        if (f > 0 && IsWhitePiece(b.m_squares[p - 9]))
            targets[nTargets++] = p - 9;
        if (f < 7 && IsWhitePiece(b.m_squares[p - 7]))
            targets[nTargets++] = p - 7;
        for (int i = 0; i < nTargets; ++i) {
            const int t = targets[i], tf = SquareFile(t), tr = SquareRank(t);
            bool bHeld;
            {
                board_scratch::TLiftedMan pawn(b, p);
                if (t == square || !b.CanPieceReach(t, square))
                    continue;
                board_scratch::TLiftedMan guard(b, square);
                // Black could still reach the square, or another white man
                // covers it: the guard is not alone.
                bHeld = !ListBlackKingNeighbourAttackers(b, tf, tr, nullptr) && !b.FindWhitePieceCoveringSquare(tf, tr, found);
            }
            if (!bHeld)
                continue;
            if (nTargets == 1)
                return true;
            bool bOthersHeld = true;
            for (int j = 0; j < nTargets && bOthersHeld; ++j) {
                const int u = targets[j];
                if (u == t)
                    continue;
                if (!IsSquareAttackedByWhite(b, SquareFile(u), SquareRank(u))) {
                    bOthersHeld = false;
                    continue;
                }
                board_scratch::TLiftedMan pawn(b, p);
                bOthersHeld = !b.FindBlackPieceReachingSquare(SquareFile(u), SquareRank(u), found);
            }
            if (bOthersHeld)
                return true;
            break;
        }
    }
    return false;
}
