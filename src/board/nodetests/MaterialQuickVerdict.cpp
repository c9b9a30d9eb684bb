#include "board/nodetests/MaterialQuickVerdict.h"

#include "board/node/Chessboard.h"

TMaterialCounts MaterialCountsOf(const TChessboard& node)
{
    TMaterialCounts m;
    m.m_nWhiteQueens = node.m_nWhiteQueens;
    m.m_nWhiteRooks = node.m_nWhiteRooks;
    m.m_nWhiteBishops = node.m_nWhiteBishops;
    m.m_nWhiteKnights = node.m_nWhiteKnights;
    m.m_nWhitePawns = node.m_nWhitePawns;
    m.m_nBlackQueens = node.m_nBlackQueens;
    m.m_nBlackRooks = node.m_nBlackRooks;
    m.m_nBlackBishops = node.m_nBlackBishops;
    m.m_nBlackKnights = node.m_nBlackKnights;
    m.m_nBlackPawns = node.m_nBlackPawns;
    return m;
}

namespace {

using V = TMaterialVerdict;

// White with one piece (W = 2) against exactly one black man.
V OnePieceAgainstOne(const TMaterialCounts& m)
{
    const bool bMinor = m.m_nWhiteBishops + m.m_nWhiteKnights == 1;
    if (!bMinor)
        return V::Open;
    if (m.m_nWhiteKnights == 1 && m.m_nBlackPawns == 1)
        return V::Open;
    if (m.m_nBlackQueens == 1)
        return V::NoMateJudged;
    return V::MateInOneTest;
}

// White with one piece against two black men.
V OnePieceAgainstTwo(const TMaterialCounts& m)
{
    if (m.m_nWhiteBishops + m.m_nWhiteKnights == 0)
        return V::Open;
    if (m.m_nBlackPawns == 0)
        return V::MateInOneTestOnEdge;
    if (m.m_nWhiteKnights == 1)
        return V::Open;
    // A bishop against a pawn and one more man.
    if (m.m_nBlackPawns == 1 && m.m_nBlackQueens + m.m_nBlackRooks == 1)
        return V::MateInTwoTest;
    return V::Open;
}

} // namespace

TMaterialVerdict MaterialQuickVerdict(const TMaterialCounts& m)
{
    const int white = m.m_nWhiteQueens + m.m_nWhiteRooks + m.m_nWhiteBishops + m.m_nWhiteKnights + m.m_nWhitePawns;
    const int black = m.m_nBlackQueens + m.m_nBlackRooks + m.m_nBlackBishops + m.m_nBlackKnights + m.m_nBlackPawns;
    const bool bTwoKnights = white == 2 && m.m_nWhiteKnights == 2;
    if (white == 0)
        return V::NoMatePossible;
    if (white == 1 && black == 0)
        return m.m_nWhiteBishops + m.m_nWhiteKnights == 1 ? V::NoMatePossible : V::Open;
    const int men = 1 + white + black; // the white king counts, the black one not
    if (men == 3) {
        if (black == 0)
            return bTwoKnights ? V::MateInOneTest : V::Open;
        return OnePieceAgainstOne(m);
    }
    if (men == 4) {
        if (white == 1)
            return OnePieceAgainstTwo(m);
        if (bTwoKnights && black == 1 && m.m_nBlackQueens == 1)
            return V::MateInOneTest;
        if (bTwoKnights && black == 1 && m.m_nBlackRooks == 1)
            return V::MateInTwoTest;
        return V::Open;
    }
    if (bTwoKnights && m.m_nBlackPawns + m.m_nBlackBishops + m.m_nBlackKnights == 0)
        return V::MateInOneTest;
    return V::Open;
}
