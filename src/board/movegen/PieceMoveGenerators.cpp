#include "board/movegen/PieceMoveGenerators.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackerScan.h"
#include "board/movegen/PieceMoves.h"
#include "board/node/MoveWriting.h"

using namespace geometry;
using move_writing::Put;
using move_writing::PutPromotions;

using namespace piece_moves;

uint8_t GenerateWhiteRookMoves(const TChessboard& node, int square, TMove* out)
{
    return RookMoves(node.m_squares, square, COLOR_BLACK, out);
}

uint8_t GenerateWhiteBishopMoves(const TChessboard& node, int square, TMove* out)
{
    return BishopMoves(node.m_squares, square, COLOR_BLACK, out);
}

uint8_t GenerateBlackRookMoves(const TChessboard& node, int square, TMove* out)
{
    return RookMoves(node.m_squares, square, COLOR_WHITE, out);
}

uint8_t GenerateBlackBishopMoves(const TChessboard& node, int square, TMove* out)
{
    return BishopMoves(node.m_squares, square, COLOR_WHITE, out);
}

uint8_t GenerateWhiteKnightMoves(const TChessboard& node, int file, int rank, TMove* out)
{
    return KnightMoves(node.m_squares, file + 8 * rank, COLOR_WHITE, out);
}

uint8_t GenerateBlackKnightMoves(const TChessboard& node, int file, int rank, TMove* out)
{
    return KnightMoves(node.m_squares, file + 8 * rank, COLOR_BLACK, out);
}

bool IsLastMoveFromTo(const TChessboard& node, int from, int to)
{
    return piece_moves::IsLastMoveFromTo(node, from, to);
}

namespace {

uint8_t GenerateWhitePawnMovesIgnoringCheck(const TChessboard& node, int f, int r, TMove* out)
{
    return PawnMoves<true>(node, f, r, out);
}

} // namespace

uint8_t GenerateWhitePawnMoves(const TChessboard& node, int f, int r, TMove* out)
{
    if (node.m_whiteKingChecker >= 0)
        return GenerateWhitePawnMovesOutOfCheck(node, f, r, out);
    return GenerateWhitePawnMovesIgnoringCheck(node, f, r, out);
}

uint8_t GenerateWhitePawnMovesVariant(const TChessboard& node, int f, int r, TMove* out)
{
    if (node.m_whiteKingChecker >= 0)
        return node.GenerateWhitePawnCapturesOfChecker(f, r, out);
    return PawnMoves<true, true>(node, f, r, out);
}

uint8_t GenerateWhitePawnMovesOffKingLine(const TChessboard& node, int f, int r, TMove* out)
{
    uint8_t n = GenerateWhitePawnMoves(node, f, r, out);
    int king = node.BlackKingSquare(), s = f + 8 * r;
    bool onFile = f == node.m_blackKingFile, onRank = r == node.m_blackKingRank;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        int to = out[i].m_to;
        bool straight = ((to ^ s) & 7) == 0;
        if (straight ? onFile : (!onFile && !onRank && IsDiagonal(g_Direction[king][to])))
            continue;
        out[kept++] = out[i];
    }
    return static_cast<uint8_t>(kept);
}

uint8_t GenerateBlackPawnMoves(const TChessboard& node, int f, int r, TMove* out)
{
    return PawnMoves<false>(node, f, r, out);
}

// The pawn's moves that can answer the check: captures of the checker and
// steps between a line checker and the king by a pawn its king does not pin,
// and en passant of a checking pawn (the maker tests that capture's pins).
uint8_t GenerateWhitePawnMovesOutOfCheck(const TChessboard& node, int file, int rank, TMove* out)
{
    int checker = node.m_whiteKingChecker;
    if (checker < 0 || checker >= 64)
        return 0;
    int king = node.WhiteKingSquare();
    const int from = file + 8 * rank;
    uint8_t n = GenerateWhitePawnMovesIgnoringCheck(node, file, rank, out);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        int to = out[i].m_to;
        const bool enPassant = to == checker + 8 && node.m_squares[checker] == BLACK_PAWN && node.m_squares[to] == EMPTY;
        bool answers = enPassant || ((to == checker || IsSquareStrictlyBetween(to, checker, king)) &&
                                     !attacker_scan::IsPinnedFor<true>(node, from, to));
        if (answers)
            out[kept++] = out[i];
    }
    return static_cast<uint8_t>(kept);
}
