#include "problems/IndependentReading.h"

#include <cstdlib>

#include "board/node/Chessboard.h"
#include "board/node/PieceCodes.h"
#include "problems/BoardVerdicts.h"

namespace {

bool IsWhiteToMove(const TChessboard& board) { return (board.m_shPliesLeft & 1) != 0; }

TPieceCode At(const TChessboard& board, int square) { return board.m_squares[square]; }

bool IsPawnOf(TPieceCode code, bool bWhite)
{
    return PieceKind(code) == KIND_PAWN && (bWhite ? IsWhitePiece(code) : IsBlackPiece(code));
}

int KingSquare(const TChessboard& board, bool bWhite)
{
    for (int sq = 0; sq < 64; ++sq)
        if (At(board, sq) == (bWhite ? WHITE_KING : BLACK_KING))
            return sq;
    return -1;
}

// The last move was a double step of a pawn of the side not to move, and a
// pawn of the side to move beside it could take it en passant now.
bool EnPassantPossibleNow(const TChessboard& board)
{
    const TMove move = board.GetMoveText().first;
    const bool bWhiteToMove = IsWhiteToMove(board);
    const int to = move.m_to;
    if (!IsPawnOf(At(board, to), !bWhiteToMove) || SquareFile(move.m_from) != SquareFile(to))
        return false;
    const int fromRank = bWhiteToMove ? 6 : 1;
    const int toRank = bWhiteToMove ? 4 : 3;
    if (SquareRank(move.m_from) != fromRank || SquareRank(to) != toRank)
        return false;
    // In check only the double-stepped pawn itself may be taken away.
    const uint8_t check = GetCheckKind(board);
    if (check == 2)
        return false;
    if (check == 1) {
        const int king = KingSquare(board, bWhiteToMove);
        const int towardKing = bWhiteToMove ? -1 : 1; // the rank the pawn attacks
        if (king < 0 || SquareRank(king) != SquareRank(to) + towardKing || std::abs(SquareFile(king) - SquareFile(to)) != 1)
            return false;
    }
    for (int side : {-1, 1}) {
        const int file = SquareFile(to) + side;
        if (file >= 0 && file < 8 && IsPawnOf(At(board, MakeSquare(file, toRank)), bWhiteToMove))
            return true;
    }
    return false;
}

// Whether any move of the line from the start left or reached the square.
bool MovedAlongLine(const TChessboard& board, int square)
{
    for (const TChessboard* b = &board; b->m_pParent != nullptr; b = b->m_pParent) {
        const TMove move = b->GetMoveText().first;
        if (move.m_from == square || move.m_to == square)
            return true;
    }
    return false;
}

// The castlings of one colour: 2 for the a-file rook's, 1 for the h-file
// rook's, from the squares alone or from the line's history.
int CastlingsBySquares(const TChessboard& board, bool bWhite)
{
    const int rank = bWhite ? 0 : 7;
    const TPieceCode king = bWhite ? WHITE_KING : BLACK_KING;
    const TPieceCode rook = bWhite ? WHITE_ROOK : BLACK_ROOK;
    if (At(board, MakeSquare(4, rank)) != king)
        return 0;
    return (At(board, MakeSquare(0, rank)) == rook ? 2 : 0) + (At(board, MakeSquare(7, rank)) == rook ? 1 : 0);
}

int CastlingsByHistory(const TChessboard& board, const TChessboard& start, bool bWhite)
{
    const int rank = bWhite ? 0 : 7;
    const int kingSquare = MakeSquare(4, rank);
    if (CastlingsBySquares(start, bWhite) == 0 || MovedAlongLine(board, kingSquare))
        return 0;
    const int atStart = CastlingsBySquares(start, bWhite);
    int allowed = 0;
    if ((atStart & 2) != 0 && !MovedAlongLine(board, MakeSquare(0, rank)))
        allowed += 2;
    if ((atStart & 1) != 0 && !MovedAlongLine(board, MakeSquare(7, rank)))
        allowed += 1;
    return allowed;
}

} // namespace

bool IndependentReadingDiffers(const TChessboard& board)
{
    if (board.m_pParent == nullptr)
        return false;
    if (EnPassantPossibleNow(board))
        return true;
    const TChessboard* start = &board;
    while (start->m_pParent != nullptr)
        start = start->m_pParent;
    for (bool bWhite : {true, false})
        if (CastlingsBySquares(board, bWhite) != CastlingsByHistory(board, *start, bWhite))
            return true;
    return false;
}
