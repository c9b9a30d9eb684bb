#pragma once
#include "board/Chessboard.h"

// The material count the heuristics weigh forces by: queen 9, rook 5, bishop
// and knight 3, pawn 1, the king not counted.  Callers that keep the count
// in a byte or a word cast the answer themselves.
namespace material {

constexpr int OfficerValue(int queens, int rooks, int bishops, int knights)
{
    return 9 * queens + 5 * rooks + 3 * (bishops + knights);
}

constexpr int Value(int queens, int rooks, int bishops, int knights, int pawns)
{
    return OfficerValue(queens, rooks, bishops, knights) + pawns;
}

inline int WhiteOfficerValue(const TChessboard& b)
{
    return OfficerValue(b.m_nWhiteQueens, b.m_nWhiteRooks, b.m_nWhiteBishops, b.m_nWhiteKnights);
}

inline int BlackOfficerValue(const TChessboard& b)
{
    return OfficerValue(b.m_nBlackQueens, b.m_nBlackRooks, b.m_nBlackBishops, b.m_nBlackKnights);
}

inline int WhiteValue(const TChessboard& b) { return WhiteOfficerValue(b) + b.m_nWhitePawns; }

inline int BlackValue(const TChessboard& b) { return BlackOfficerValue(b) + b.m_nBlackPawns; }

} // namespace material
