// Small tests of the analysis pass of preselection.

#include "search/heuristics/SecondPassPredicates.h"

#include "board/BoardGeometry.h"
#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/NodeStack.h"

namespace {

bool IsBlackOfficerCode(TPieceCode code)
{
    const int kind = PieceKind(code);
    return IsBlackPiece(code) && (kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT);
}

bool IsWhiteOfficerCode(TPieceCode code)
{
    const int kind = PieceKind(code);
    return IsWhitePiece(code) && (kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT);
}

bool HasBlackPawnOn(const TChessboard& b, int file, int rank)
{
    return file >= 0 && file < 8 && rank >= 0 && rank < 8 && b.m_squares[MakeSquare(file, rank)] == BLACK_PAWN;
}

// The capturing pawn's own way from T up its file in the child.
bool IsFileAheadFree(TChessboard& child, int T)
{
    const int f = SquareFile(T);
    for (int r = SquareRank(T) + 1; r <= 7; ++r) {
        const TPieceCode code = child.m_squares[MakeSquare(f, r)];
        if (IsBlackPiece(code) || code == WHITE_PAWN)
            return false;
        if ((f > 0 && HasBlackPawnOn(child, f - 1, r)) || (f < 7 && HasBlackPawnOn(child, f + 1, r)))
            return false;
        if (child.IsSquareAttackedByBlack(f, r))
            return false;
    }
    return true;
}

} // namespace

int FindBlackOfficer(const TChessboard& node)
{
    for (TPieceCode code : {BLACK_BISHOP, BLACK_KNIGHT, BLACK_ROOK, BLACK_QUEEN})
        for (int s = 0; s < 64; ++s)
            if (node.m_squares[s] == code)
                return s;
    return -1;
}

bool IsBlackHelplessAfterCapture(TChessboard& child)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = child.GenerateBlackMoves(replies);
    bool bAnyLegal = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& after = CopyToChildSlot(child);
        TMove reply = replies[i];
        const TPieceCode mover = child.m_squares[reply.m_from];
        const TPieceCode taken = child.m_squares[reply.m_to];
        const TBlackMoveResult result = after.MakeBlackMove(reply, false);
        if (result == BLACK_MOVE_REFUSED)
            continue;
        bAnyLegal = true;
        if (result == BLACK_MOVE_REFUTES || IsWhiteOfficerCode(taken))
            return false;
        if (IsBlackOfficerCode(mover) && reply.m_from != reply.m_to && after.CompareCaptureValue())
            continue;
        // A reply after which a white pawn promotes in time would pass too;
        // that test is not asked until it answers for itself.
        return false;
    }
    return bAnyLegal || child.m_blackKingChecker != NO_CHECK;
}

bool DoesCaptureFreeWhitePawn(TChessboard& child)
{
    const TChessboard* parent = child.m_pParent;
    if (!parent)
        return false;
    const TChessboard& P = *parent;
    const int T = child.m_lastMove.m_to, F = child.m_lastMove.m_from;
    for (int s = 0; s < 64; ++s) {
        if (child.m_squares[s] != WHITE_PAWN)
            continue;
        const bool bCapturer = s == T;
        const int e = bCapturer ? F : s;
        if (SquareRank(e) == 7)
            continue;
        const int f = SquareFile(e);
        bool bNoted = false, bPassedOver = false;
        for (int r = SquareRank(e) + 1; r <= 7 && !bPassedOver; ++r) {
            const int q = MakeSquare(f, r);
            const TPieceCode code = P.m_squares[q];
            if (IsBlackPiece(code) || code == WHITE_PAWN) {
                if (q == T)
                    bNoted = true;
                else
                    bPassedOver = true;
                continue;
            }
            for (int df : {-1, 1}) {
                if (bPassedOver || !HasBlackPawnOn(P, f + df, r))
                    continue;
                if (MakeSquare(f + df, r) == T)
                    bNoted = true;
                else
                    bPassedOver = true;
            }
            if (bPassedOver)
                break;
            uint8_t capturers[MAX_ATTACKERS * 2];
            const int c = P.ListBlackPiecesAbleToCapture(f, r, capturers);
            if (c >= 2 || (c == 1 && (capturers[0] & 63) != T))
                bPassedOver = true;
            else if (c == 1)
                bNoted = true;
        }
        if (bPassedOver || !bNoted)
            continue;
        if (!bCapturer || IsFileAheadFree(child, T))
            return true;
    }
    return false;
}

int CountDiagonalMobility(const TChessboard& board, int square)
{
    int n = 0;
    for (int df : {-1, 1})
        for (int dr : {-1, 1})
            for (int f = SquareFile(square) + df, r = SquareRank(square) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
                 f += df, r += dr) {
                const TPieceCode code = board.m_squares[MakeSquare(f, r)];
                if (IsWhitePiece(code))
                    break;
                ++n;
                if (IsBlackPiece(code))
                    break;
            }
    return n;
}

int CountBlackPiecesAroundSquare(const TChessboard& board, int square)
{
    int n = 0;
    for (int s = 0; s < 64; ++s)
        if (SquareDistance(s, square) == 1 && IsBlackPiece(board.m_squares[s]))
            ++n;
    return n;
}

bool IsPawnPinnedToBlackKing(const TChessboard& board, int P)
{
    const int K = board.BlackKingSquare();
    return geometry::g_Direction[K][P] != geometry::DIR_NONE && board.IsPinnedToBlackKing(SquareFile(P), SquareRank(P));
}

bool IsStalemateTrapOnPushSquare(TChessboard& child, int file, int rank, const uint8_t* capturers, int n)
{
    if (n < 1 || child.m_nBlackQueens + child.m_nBlackRooks + child.m_nBlackBishops + child.m_nBlackKnights > 0)
        return false;
    const int P = MakeSquare(file, rank), u = P - 8;
    if (rank < 1 || child.m_squares[u] != EMPTY)
        return false;
    const int c0 = capturers[0] & 63;
    if (child.m_nBlackPawns > 1)
        for (int q = 8; q < 64; ++q) {
            if (q == P || child.m_squares[q] != BLACK_PAWN)
                continue;
            if (child.m_squares[q - 8] == EMPTY || q - 8 == c0)
                return false;
            for (int df : {-1, 1}) {
                const int f = SquareFile(q) + df;
                if (f < 0 || f > 7 || !IsWhitePiece(child.m_squares[q - 8 + df]))
                    continue;
                if (n > 1 || q - 8 + df != c0)
                    return false;
            }
        }
    board_scratch::TSavedNode saved(child);
    child.m_squares[P] = EMPTY;
    for (int i = 0; i < n; ++i) {
        const int c = capturers[i] & 63;
        const uint8_t valid = child.m_bWhitePieceSquaresValid;
        child.m_bWhitePieceSquaresValid = 0;
        const TPieceCode piece = child.m_squares[c];
        child.m_squares[u] = piece;
        child.m_squares[c] = EMPTY;
        const bool bFlight = child.CountBlackKingFlightSquares() > 0;
        child.m_squares[c] = piece;
        child.m_squares[u] = EMPTY;
        child.m_bWhitePieceSquaresValid = valid;
        if (bFlight)
            return false;
    }
    return true;
}
