#include "board/predicates/reach/BlackReach.h"

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace geometry;

bool IsBlackManPinned(const TChessboard& b, int file, int rank)
{
    const int s = MakeSquare(file, rank);
    const int king = b.BlackKingSquare();
    const int d = g_Direction[king][s];
    if (s == king || d == DIR_NONE || !IsPinnedToBlackKing(b, file, rank))
        return false;
    const TPieceCode code = b.m_squares[s];
    if (code & SliderBit(d))
        return false; // moves along the pin line
    if (code == BLACK_PAWN && (d == DIR_UP || d == DIR_DOWN) && rank > 0 && b.m_squares[s - 8] == EMPTY)
        return false;
    return true;
}

bool CanBlackManReachSquareInTwo(TChessboard& b, int from, int target)
{
    TMove first[32];
    const uint8_t n = b.GenerateBlackMovesFromSquare(from, first);
    for (uint8_t i = 0; i < n; ++i)
        if (first[i].m_to == target)
            return true;
    const TPieceCode man = b.m_squares[from];
    for (uint8_t i = 0; i < n; ++i) {
        const int x = first[i].m_to;
        if (x == from)
            continue;
        board_scratch::TSquareOverride left(b, from, EMPTY);
        board_scratch::TSquareOverride arrived(b, x, man);
        TMove second[32];
        const uint8_t m = b.GenerateBlackMovesFromSquare(x, second);
        for (uint8_t j = 0; j < m; ++j)
            if (second[j].m_to == target)
                return true;
    }
    return false;
}

bool HasBlackPieceReachingSquare(TChessboard& b, int file, int rank)
{
    const int target = MakeSquare(file, rank);
    const int king = b.BlackKingSquare();
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        if (!IsBlackPiece(code))
            continue;
        if (s == target) {
            if (code == BLACK_PAWN)
                continue;
            TMove moves[32];
            const uint8_t n = b.GenerateBlackMovesFromSquare(s, moves);
            if (FilterLegalBlackMoves(b, moves, n) > 0)
                return true;
            continue;
        }
        bool bStraightToReach = code == BLACK_KING;
        if (code == BLACK_PAWN) {
            const bool bKingFile = SquareFile(s) == SquareFile(king) && s >= 8 && b.m_squares[s - 8] == EMPTY;
            const bool bLeft = s == king - 9 && (SquareFile(s) == 0 || (s >= 9 && IsWhitePiece(b.m_squares[s - 9])));
            const bool bRight = s == king - 7 && (SquareFile(s) == 7 || (s >= 7 && IsWhitePiece(b.m_squares[s - 7])));
            bStraightToReach = bKingFile || bLeft || bRight;
        }
        if (!bStraightToReach && IsBlackManPinned(b, SquareFile(s), SquareRank(s)))
            continue;
        if (CanBlackManReachSquareInTwo(b, s, target))
            return true;
    }
    return false;
}
