#pragma once
#include <cstdint>

class TChessboard;

// The men of a position by kind, kings left out.
struct TMaterialCounts {
    uint8_t m_nWhiteQueens = 0, m_nWhiteRooks = 0, m_nWhiteBishops = 0, m_nWhiteKnights = 0, m_nWhitePawns = 0;
    uint8_t m_nBlackQueens = 0, m_nBlackRooks = 0, m_nBlackBishops = 0, m_nBlackKnights = 0, m_nBlackPawns = 0;
};

TMaterialCounts MaterialCountsOf(const TChessboard& node);

// What the material alone says of a position with White to move.  Only
// NoMatePossible is a proof; the other "no mate" and the short-test answers
// are judgements that hold for the few sparse material sets they name.
enum class TMaterialVerdict : uint8_t {
    NoMatePossible, // the lone white king, or one minor piece against the bare king
    NoMateJudged,   // a minor piece against a queen
    Open,           // the material says nothing: a search or a table decides
    MateInOneTest,  // decided by whether White mates at once
    MateInOneTestOnEdge, // as MateInOneTest with the black king on the edge, else no mate
    MateInTwoTest,  // decided by whether White mates within two moves
};

TMaterialVerdict MaterialQuickVerdict(const TMaterialCounts& m);
