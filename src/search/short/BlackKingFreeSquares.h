#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/movegen/KingNeighbours.h"
#include "board/predicates/combined/PositionPatterns.h"

// The black king's neighbour squares that hold no black man and that White
// does not attack, as a set, once Find has run; the occupied squares other
// than the king's are kept for the candidates' tests, and so are Black's
// knights and line pieces once FindBlackMen has run.
struct TFlightSquares {
    bool m_bFound = false;
    bool m_bBlackMenFound = false;
    uint64_t m_set = 0;
    uint64_t m_occupiedButKing = 0;
    // Black knights, and black men with the bishop's bit (bishops, queens)
    // and with the rook's.
    uint64_t m_blackKnights = 0;
    uint64_t m_blackDiagonal = 0;
    uint64_t m_blackStraight = 0;

    void FindBlackMen(const TChessboard& b)
    {
        const uint64_t black = geometry::SquaresWithBit(b.m_squares, COLOR_BLACK);
        m_blackKnights = b.m_nBlackKnights ? geometry::SquaresHoldingCode(b.m_squares, BLACK_KNIGHT) : 0;
        m_blackDiagonal = black & geometry::SquaresWithBit(b.m_squares, KIND_BISHOP);
        m_blackStraight = black & geometry::SquaresWithBit(b.m_squares, KIND_ROOK);
        m_bBlackMenFound = true;
    }

    void Find(const TChessboard& b)
    {
        const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
        m_set = king_neighbours::BlackKingFreeNeighbours(b, kf, kr);
        m_bFound = true;
        m_occupiedButKing = geometry::OccupiedSquares(b.m_squares) & ~(uint64_t{1} << (kf + 8 * kr));
    }
};

// With no queen, at most one officer, no pawn about to promote and the black
// king off the edge, the king's free squares bound which direct checks can
// mate.  Answers true in such a position only.
inline bool IsScarceMaterialAgainstKingOffEdge(const TChessboard& b)
{
    if (b.m_nWhiteQueens || (b.m_nodeFlags & NF_MANY_PIECES) || !b.m_bWhitePieceSquaresValid ||
        b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights > 1)
        return false;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (kf == 0 || kf == 7 || kr == 0 || kr == 7)
        return false;
    for (int s = 48; s < 56; ++s)
        if (b.m_squares[s] == WHITE_PAWN)
            return false;
    return true;
}

enum class TScope : uint8_t {
    AllKinds,  // direct checks of every man
    PawnsOnly, // direct checks of pawns only: a lone officer cannot mate directly
    NoMate,    // no move can mate
};

// With no queen and at most one officer, the black king's free neighbour
// squares bound what one move can still cover: a pawn's check covers none of
// them, a knight's one, a bishop's two on one diagonal, a rook's two, or three
// when it lands next to the king, which it can only do from the king's lines
// or from next to it (coming from elsewhere it already covers one of them).
// The free squares are counted on the king's box.
inline TScope ScopeOfDirectChecks(const TChessboard& b)
{
    if (!IsScarceMaterialAgainstKingOffEdge(b))
        return TScope::AllKinds;
    const int officers = b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
    uint8_t bOneDiagonal = 0, bOneRank = 0;
    const int nFree = AnalyzeBlackKingBox(b, &bOneDiagonal, &bOneRank);
    if (officers == 0)
        return nFree >= 1 ? TScope::NoMate : TScope::AllKinds;
    if (b.m_nWhiteBishops) {
        if (nFree >= 3)
            return TScope::NoMate;
        if (nFree == 2)
            return bOneDiagonal ? TScope::AllKinds : TScope::PawnsOnly;
        return TScope::AllKinds;
    }
    if (b.m_nWhiteKnights) {
        if (nFree >= 4)
            return TScope::NoMate;
        if (nFree == 3)
            return bOneRank ? TScope::PawnsOnly : TScope::NoMate;
        return TScope::AllKinds;
    }
    const int rook = b.m_whiteRookSquares[0], king = b.BlackKingSquare();
    const bool near = (rook & 7) == b.m_blackKingFile || (rook >> 3) == b.m_blackKingRank || SquareDistance(rook, king) == 1;
    return nFree >= (near ? 4 : 3) ? TScope::NoMate : TScope::AllKinds;
}
