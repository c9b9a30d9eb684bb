#include "search/heuristics/preselection/FirstPassCaptures.h"

#include <cstdlib>

#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

bool IsPawn(TPieceCode code) { return code != EMPTY && PieceKind(code) == KIND_PAWN; }

// Every diagonal neighbour of the square on the board holds a man that
// passes the test.
template <class Holds>
bool AllDiagonalNeighbours(const TChessboard& board, int square, Holds holds)
{
    const int f = SquareFile(square), r = SquareRank(square);
    for (int df : {-1, 1})
        for (int dr : {-1, 1})
            if (OnBoard(f + df, r + dr) && !holds(board.m_squares[MakeSquare(f + df, r + dr)]))
                return false;
    return true;
}

int IsBishopTrapped(const TChessboard& board, int square)
{
    if (board.m_nBlackRooks + board.m_nBlackQueens == 0)
        return 0;
    const int f = SquareFile(square), r = SquareRank(square);
    const int wkFile = board.m_whiteKingFile;
    if (r == 0 && board.m_whiteKingRank == 0 && wkFile != f) {
        bool bWalled = true;
        for (int df : {-1, 1})
            if (OnBoard(f + df, 1) && !IsPawn(board.m_squares[MakeSquare(f + df, 1)]))
                bWalled = false;
        if (bWalled) {
            const int step = f > wkFile ? 1 : -1;
            for (int g = f; g >= 0 && g < 8; g += step)
                if (IsBlackPawnCode(board.m_squares[MakeSquare(g, 1)]))
                    return 2;
        }
    }
    const bool bEdge = f == 0 || f == 7 || r == 0 || r == 7;
    return bEdge && AllDiagonalNeighbours(board, square, IsPawn) ? 1 : 0;
}

// A black man beside a walled-in rook can neither move nor lose its cover.
bool IsWallStone(const TChessboard& board, int rook, int square)
{
    const TPieceCode code = board.m_squares[square];
    const int f = SquareFile(square), r = SquareRank(square);
    if (IsBlackPawnCode(code)) {
        if (r > 0 && board.m_squares[square - 8] == EMPTY)
            return false;
        for (int df : {-1, 1})
            if (OnBoard(f + df, r - 1) && IsWhitePiece(board.m_squares[MakeSquare(f + df, r - 1)]))
                return false;
    } else if (code == BLACK_BISHOP) {
        if (!AllDiagonalNeighbours(board, square, IsBlackPawnCode))
            return false;
    } else {
        return false;
    }
    TChessboard lifted = board;
    lifted.m_squares[rook] = EMPTY;
    return IsSquareAttackedByBlack(lifted, f, r);
}

int IsRookTrapped(const TChessboard& board, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    int walls[4], n = 0;
    if (f != 0)
        walls[n++] = square - 1;
    if (f != 7)
        walls[n++] = square + 1;
    if (r != 0)
        walls[n++] = square - 8;
    if (r != 7)
        walls[n++] = square + 8;
    for (int i = 0; i < n; ++i)
        if (!IsBlackPiece(board.m_squares[walls[i]]) || !IsWallStone(board, square, walls[i]))
            return 0;
    return 1;
}

} // namespace

int IsBlackPieceTrapped(const TChessboard& board, int square)
{
    switch (board.m_squares[square]) {
    case BLACK_BISHOP: return IsBishopTrapped(board, square);
    case BLACK_ROOK: return IsRookTrapped(board, square);
    default: return 0;
    }
}

bool IsPawnPathAttackedByBlack(const TChessboard& board, int file, int rank)
{
    for (int q = 6; q > rank; --q)
        if (IsSquareAttackedByBlack(board, file, q))
            return true;
    return false;
}

bool IsEdgeSquareTakenOnlyByKnight(const TChessboard& board, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (f != 0 && f != 7 && r != 0 && r != 7)
        return false;
    uint8_t takers[40];
    const int n = board.ListBlackPiecesAbleToCapture(f, r, takers);
    bool bKnight = false;
    for (int i = 0; i < n; ++i) {
        const TPieceCode code = board.m_squares[takers[i] & 0x3F];
        if (code == BLACK_KNIGHT)
            bKnight = true;
        else if (code != BLACK_KING)
            return false;
    }
    if (!bKnight)
        return false;
    return SquareDistance(square, board.BlackKingSquare()) != 1 || IsSquareAttackedByWhite(board, f, r);
}

bool IsLineThroughSquareBackedByBlack(const TChessboard& board, const TMove& move, int square)
{
    const int T = move.m_to;
    if (T == square || square < 0 || square > 63)
        return false;
    const int df = SquareFile(square) - SquareFile(T), dr = SquareRank(square) - SquareRank(T);
    if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))
        return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = SquareFile(T) + sf, r = SquareRank(T) + sr; MakeSquare(f, r) != square; f += sf, r += sr)
        if (board.m_squares[MakeSquare(f, r)] != EMPTY)
            return false;
    const uint8_t bit = sf != 0 && sr != 0 ? 0x04 : 0x08;
    for (int f = SquareFile(square) + sf, r = SquareRank(square) + sr; OnBoard(f, r); f += sf, r += sr) {
        const TPieceCode code = board.m_squares[MakeSquare(f, r)];
        if (code != EMPTY)
            return IsBlackPiece(code) && (code & bit);
    }
    return false;
}

bool IsMatingCheckingCapture(TChessboard& board, int target, const TMove& move)
{
    TChessboard& child = CopyToChildSlot(board);
    TMove made = move;
    const int to = move.m_to;
    if (!child.MakeWhiteMove(made) || !IsSquareAttackedByWhite(child, SquareFile(target), SquareRank(target)) ||
        IsSquareAttackedByBlackExceptKing(child, SquareFile(to), SquareRank(to)) ||
        (SquareDistance(to, child.BlackKingSquare()) == 1 && !IsSquareAttackedByWhite(child, SquareFile(to), SquareRank(to))))
        return false;
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = child.GenerateBlackMovesOutOfCheck(replies);
    TLegalBlackReplies walk(child, replies, n);
    walk.Next();
    return !walk.AnyMade();
}

bool HasSafeCheckingCapture(TChessboard& board, int target)
{
    TMove checks[MOVE_LIST_SIZE];
    // Legal moves only: a man pinned to the white king, or the king onto a
    // covered square, is gone before the tests below.
    const uint8_t n = FilterLegalWhiteMoves(board, checks, GenerateWhiteCheckingMoves(board, checks));
    const int K = board.BlackKingSquare();
    for (uint8_t i = 0; i < n; ++i) {
        const TMove& m = checks[i];
        const int to = m.m_to;
        if (!IsBlackPiece(board.m_squares[to]))
            continue;
        if (board.m_squares[m.m_from] != WHITE_KING) {
            bool bRetaken;
            {
                board_scratch::TSquareOverride vacated(board, m.m_from, EMPTY);
                bRetaken = IsSquareAttackedByBlackExceptKing(board, SquareFile(to), SquareRank(to));
            }
            uint8_t reaching[32];
            if (bRetaken || (SquareDistance(to, K) == 1 &&
                             GetWhitePiecesReachingSquare(board, SquareFile(to), SquareRank(to), reaching) < 2))
                continue;
        }
        if (target < 0 || to == target || IsMatingCheckingCapture(board, target, m))
            return true;
    }
    return false;
}
