// Pawn predicates of the position test: a white pawn that still queens
// against a bare king, and a black pawn that stays stuck on its file.

#include "board/Chessboard.h"
#include "search/heuristics/PositionTest.h"

bool CanPawnPromoteAgainstBareKing(const TChessboard& node)
{
    if (!node.m_nWhitePawns || node.m_nWhiteKnights + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens < 2)
        return false;
    if (node.m_nBlackPawns + node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens != 0)
        return false;
    // White's moves left; single steps only.
    const int moves = (node.m_shPliesLeft + 1) / 2;
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_PAWN && 7 - (s >> 3) <= moves)
            return true;
    return false;
}

bool IsBlackPawnPathBlocked(const TChessboard& node, int file, int rank)
{
    if (rank == 0)
        return false;
    const auto isWhiteMan = [&](int f, int r) {
        const TPieceCode code = node.m_squares[f + 8 * r];
        return IsWhitePiece(code) && code != WHITE_KING;
    };
    for (int r = rank - 1; r >= 0; --r) {
        // A white man the pawn could take on its way opens a way on unless
        // that way is blocked too.
        if (file > 0 && isWhiteMan(file - 1, r) && !IsBlackPawnPathBlocked(node, file - 1, r))
            return false;
        if (file < 7 && isWhiteMan(file + 1, r) && !IsBlackPawnPathBlocked(node, file + 1, r))
            return false;
        const TPieceCode on = node.m_squares[file + 8 * r];
        if ((IsBlackPiece(on) && on != BLACK_KING) || on == WHITE_KING)
            return true;
    }
    return false;
}
