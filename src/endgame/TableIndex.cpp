#include "endgame/TableIndex.h"

#include <algorithm>
#include <cstdlib>

#include "board/Chessboard.h"
#include "board/PieceCodes.h"
#include "endgame/TableType.h"

namespace {

constexpr uint8_t TRIANGLE_SQUARES[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27}; // a1 b1 c1 d1 b2 c2 d2 c3 d3 d4

// A board code with its mark bit dropped (a blocked black pawn is a pawn);
// 0 for an empty or marked-empty square.
uint8_t PlainCode(uint8_t code)
{
    if ((code & KIND_MASK) == 0)
        return 0;
    return static_cast<uint8_t>(code & ~PIECE_MARK);
}

bool KingsTouch(int a, int b)
{
    return std::abs((a & 7) - (b & 7)) <= 1 && std::abs((a >> 3) - (b >> 3)) <= 1;
}

} // namespace

int TriangleNumber(int square)
{
    for (int i = 0; i < 10; ++i)
        if (TRIANGLE_SQUARES[i] == square)
            return i;
    return -1;
}

TTableIndex::TTableIndex(const std::string& letters) : m_letters(letters)
{
    m_bPawns = letters.find_first_of("Pp") != std::string::npos;
    m_nCount = m_bPawns ? 32 : 10;
    m_nCount *= 64;
    for (size_t i = 0; i < letters.size() && i < 8; ++i) {
        m_codes[i] = PieceCodeOfLetter(letters[i]);
        m_nCount *= (letters[i] == 'P' || letters[i] == 'p') ? 48 : 64;
    }
}

uint64_t TTableIndex::IndexOf(const TTablePlacement& p) const
{
    int wk = p.m_whiteKing;
    const bool flipFile = (wk & 7) >= 4;
    const bool flipRank = !m_bPawns && (wk >> 3) >= 4;
    const int f = flipFile ? 7 - (wk & 7) : wk & 7;
    const int r = flipRank ? 7 - (wk >> 3) : wk >> 3;
    const bool transpose = !m_bPawns && f < r;
    auto map = [&](int s) {
        int x = s & 7, y = s >> 3;
        if (flipFile)
            x = 7 - x;
        if (flipRank)
            y = 7 - y;
        if (transpose)
            std::swap(x, y);
        return x + 8 * y;
    };
    uint64_t index = 0;
    for (int i = 0; i < p.m_nMen; ++i) {
        const bool pawn = (p.m_code[i] & KIND_MASK) == KIND_PAWN;
        const int s = map(p.m_square[i]);
        index = pawn ? index * 48 + static_cast<uint64_t>(s - 8) : index * 64 + static_cast<uint64_t>(s);
    }
    index = index * 64 + static_cast<uint64_t>(map(p.m_blackKing));
    const int k = map(wk);
    return m_bPawns ? index * 32 + static_cast<uint64_t>((k & 7) + 4 * (k >> 3))
                    : index * 10 + static_cast<uint64_t>(TriangleNumber(k));
}

bool TTableIndex::IndexOfSquares(const uint8_t* squares, int whiteKing, int blackKing, uint64_t& index) const
{
    TTablePlacement p;
    p.m_whiteKing = static_cast<uint8_t>(whiteKing);
    p.m_blackKing = static_cast<uint8_t>(blackKing);
    p.m_nMen = static_cast<uint8_t>(m_letters.size());
    uint8_t placed[8] = {}; // per letter place: 1 once a man stands on it
    int men = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = PlainCode(squares[s]);
        if (!code || (code & KIND_MASK) == KIND_KING)
            continue;
        if (++men > p.m_nMen)
            return false;
        // Equal men fill their places in letter order as the scan meets them.
        int i = 0;
        while (i < p.m_nMen && (m_codes[i] != code || placed[i]))
            ++i;
        if (i == p.m_nMen)
            return false;
        placed[i] = 1;
        p.m_code[i] = code;
        p.m_square[i] = static_cast<uint8_t>(s);
    }
    if (men != p.m_nMen)
        return false;
    index = IndexOf(p);
    return true;
}

bool TTableIndex::IndexOfBoard(const TChessboard& node, uint64_t& index) const
{
    if (node.m_whiteKingFile < 0 || node.m_blackKingFile < 0)
        return false;
    return IndexOfSquares(node.m_squares, node.WhiteKingSquare(), node.BlackKingSquare(), index);
}

bool TTableIndex::PlacementOf(uint64_t index, TTablePlacement& p) const
{
    if (index >= m_nCount)
        return false;
    if (m_bPawns) {
        const int v = static_cast<int>(index % 32);
        p.m_whiteKing = static_cast<uint8_t>((v & 3) + 8 * (v >> 2));
        index /= 32;
    } else {
        p.m_whiteKing = TRIANGLE_SQUARES[index % 10];
        index /= 10;
    }
    p.m_blackKing = static_cast<uint8_t>(index % 64);
    index /= 64;
    if (p.m_blackKing == p.m_whiteKing || KingsTouch(p.m_whiteKing, p.m_blackKing))
        return false;
    uint64_t occupied = (uint64_t{1} << p.m_whiteKing) | (uint64_t{1} << p.m_blackKing);
    p.m_nMen = static_cast<uint8_t>(m_letters.size());
    for (int i = p.m_nMen - 1; i >= 0; --i) {
        const bool pawn = (m_codes[i] & KIND_MASK) == KIND_PAWN;
        const int s = pawn ? static_cast<int>(index % 48) + 8 : static_cast<int>(index % 64);
        index /= pawn ? 48 : 64;
        if (occupied & (uint64_t{1} << s))
            return false;
        occupied |= uint64_t{1} << s;
        p.m_code[i] = m_codes[i];
        p.m_square[i] = static_cast<uint8_t>(s);
    }
    return true;
}
