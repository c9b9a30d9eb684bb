#pragma once
#include <cstdint>
#include <string>

class TChessboard;

// A placement of the men of one position type: the kings and one square per
// type letter, the men in letter order.
struct TTablePlacement {
    uint8_t m_whiteKing = 0;
    uint8_t m_blackKing = 0;
    uint8_t m_nMen = 0;
    uint8_t m_code[8] = {};   // piece codes of the board
    uint8_t m_square[8] = {};
};

// The position index of a type: a mixed-radix number whose places are, from
// the most significant, the type letters (64 squares, a pawn 48: a2 to h7),
// the black king (64) and the white king (10 squares of the a1-d1-d4 triangle
// without pawns, 32 of the a-d half board with pawns).  Without pawns the
// board is mirrored and transposed until the white king stands in the
// triangle; with pawns it is only mirrored until the king stands on files a-d.
// Equal men take ascending squares of the untransformed board in letter order.
class TTableIndex {
public:
    // letters: a type text in the fixed order (TableType.h).
    explicit TTableIndex(const std::string& letters);

    const std::string& Letters() const { return m_letters; }
    bool HasPawns() const { return m_bPawns; }
    // The number of indexes.
    uint64_t Count() const { return m_nCount; }

    // The index of a placement of this type (White to move or not: the index
    // holds no side).  The placement must be one of this type.
    uint64_t IndexOf(const TTablePlacement& p) const;
    // The index of a board of 64 piece codes with its kings; false when the
    // board does not hold exactly the type's men.
    bool IndexOfSquares(const uint8_t* squares, int whiteKing, int blackKing, uint64_t& index) const;
    bool IndexOfBoard(const TChessboard& node, uint64_t& index) const;
    // The placement of an index; false when it is none (men on one square,
    // kings on the same or adjacent squares, an index beyond the count).
    bool PlacementOf(uint64_t index, TTablePlacement& p) const;

private:
    std::string m_letters;
    bool m_bPawns = false;
    uint64_t m_nCount = 0;
    uint8_t m_codes[8] = {};
};

// The triangle number of a square (0 to 9), or -1.
int TriangleNumber(int square);
