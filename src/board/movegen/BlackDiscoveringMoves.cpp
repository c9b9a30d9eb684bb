#include "board/movegen/BlackDiscoveringMoves.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

namespace {

int Put(TMove* out, int n, int from, int to, int kind = 0)
{
    out[n] = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(kind));
    return n + 1;
}

int PutPawnMove(TMove* out, int n, int from, int to)
{
    if (SquareRank(to) != 0)
        return Put(out, n, from, to);
    for (int kind : {KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT})
        n = Put(out, n, from, to, kind);
    return n;
}

bool OnDiagonalWith(int a, int b)
{
    return a != b && std::abs(SquareFile(a) - SquareFile(b)) == std::abs(SquareRank(a) - SquareRank(b));
}

} // namespace

uint8_t GenerateBlackKingDiscoveringMoves(const TChessboard& b, int file, int rank, TMove* out)
{
    const int king = MakeSquare(file, rank), wk = b.WhiteKingSquare();
    const bool bStraight = file == b.m_whiteKingFile || rank == b.m_whiteKingRank;
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((!df && !dr) || !OnBoard(f, r))
                continue;
            const int t = MakeSquare(f, r);
            if (IsBlackPiece(b.m_squares[t]))
                continue;
            if (bStraight ? (f == b.m_whiteKingFile || r == b.m_whiteKingRank) : OnDiagonalWith(t, wk))
                continue;
            n = Put(out, n, king, t);
        }
    // Castling along the eighth rank when the white king stands on it with
    // the rank open between the kings: the rook then checks.
    if (king != 60 || b.m_whiteKingRank != 7 || b.m_blackKingChecker != NO_CHECK || !geometry::IsLineClear(b.m_squares, king, wk))
        return static_cast<uint8_t>(n);
    const uint8_t rights = b.CastlingRightsValue(false);
    if ((rights & 1) && b.m_squares[63] == BLACK_ROOK && !b.m_squares[61] && !b.m_squares[62] &&
        !IsSquareAttackedByWhite(b, 5, 7) && !IsSquareAttackedByWhite(b, 6, 7))
        n = Put(out, n, king, 62);
    if ((rights & 2) && b.m_squares[56] == BLACK_ROOK && !b.m_squares[57] && !b.m_squares[58] && !b.m_squares[59] &&
        !IsSquareAttackedByWhite(b, 2, 7) && !IsSquareAttackedByWhite(b, 3, 7))
        n = Put(out, n, king, 58);
    return static_cast<uint8_t>(n);
}

uint8_t GenerateBlackPawnDiscoveringMoves(const TChessboard& b, int file, int rank, TMove* out)
{
    const int pawn = MakeSquare(file, rank), wk = b.WhiteKingSquare();
    if (rank == 0)
        return 0;
    int n = 0;
    if (file != b.m_whiteKingFile && b.m_squares[pawn - 8] == EMPTY) {
        n = PutPawnMove(out, n, pawn, pawn - 8);
        if (rank == 6 && b.m_squares[pawn - 16] == EMPTY)
            n = Put(out, n, pawn, pawn - 16);
    }
    const bool bStraight = file == b.m_whiteKingFile || rank == b.m_whiteKingRank;
    for (int df : {-1, 1}) {
        const int f = file + df;
        if (f < 0 || f > 7)
            continue;
        const int t = pawn - 8 + df;
        if (!bStraight && OnDiagonalWith(t, wk))
            continue;
        if (IsWhitePiece(b.m_squares[t]) && b.m_squares[t] != WHITE_KING)
            n = PutPawnMove(out, n, pawn, t);
        else if (rank == 3 && b.m_squares[t] == EMPTY && b.m_squares[pawn + df] == WHITE_PAWN && IsLastMoveFromTo(b, t - 8, pawn + df))
            n = Put(out, n, pawn, t);
    }
    return static_cast<uint8_t>(n);
}
