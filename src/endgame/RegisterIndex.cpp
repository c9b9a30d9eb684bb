// The position index of a type: the place weights, the runs of equal men in
// combination mode, a board's index and an index's placement.

#include "endgame/GlobalRegister.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/Chessboard.h"
#include "board/node/PieceCodes.h"
#include "endgame/CombinationIndexMapping.h"
#include "endgame/TableType.h"

namespace {

constexpr uint8_t TRIANGLE_SQUARES[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27}; // a1 b1 c1 d1 b2 c2 d2 c3 d3 d4
constexpr int8_t TRIANGLE_NUMBER[64] = {
    0,  1,  2,  3,  -1, -1, -1, -1, -1, 4,  5,  6,  -1, -1, -1, -1, -1, -1, 7,  8,  -1, -1,
    -1, -1, -1, -1, -1, 9,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

bool IsPawnLetter(char c) { return c == 'P' || c == 'p'; }

// A board code without its mark (a blocked black pawn is a pawn); 0 for an
// empty or marked-empty square.
uint8_t PlainCode(uint8_t code)
{
    return (code & KIND_MASK) == 0 ? 0 : static_cast<uint8_t>(code & ~PIECE_MARK);
}

} // namespace

void TGlobalRegister::SetUpLetters()
{
    std::fill(std::begin(m_aFirstPlaceOfCode), std::end(m_aFirstPlaceOfCode), -1);
    const std::string letters = m_sType.substr(0, m_sType.find('+'));
    m_nLetters = static_cast<uint8_t>(std::min<size_t>(letters.size(), 6));
    m_bHasPawns = letters.find_first_of("Pp") != std::string::npos;
    m_bWildcards = letters.find_first_of("Xx") != std::string::npos;
    for (int i = 0; i < 8; ++i) {
        m_abPawnPlace[i] = i < m_nLetters && IsPawnLetter(letters[i]);
        m_aCode[i] = i < m_nLetters ? PieceCodeOfLetter(letters[i]) : 0;
    }
    for (int i = m_nLetters - 1; i >= 0; --i)
        if (m_aCode[i])
            m_aFirstPlaceOfCode[m_aCode[i]] = static_cast<int8_t>(i);
    m_vRunMapping.resize(m_nLetters);
    m_vRunLength.assign(m_nLetters, 0);
    m_vRunRadix.assign(m_nLetters, 0);
}

void TGlobalRegister::ComputeStrides()
{
    if (m_sType.find('+') != std::string::npos)
        return;
    const int n = m_nLetters + 2;
    const uint64_t kingRadix = m_bHasPawns || m_bWildcards ? 32 : 10;
    for (int i = 0; i < 8; ++i)
        m_anPlaceWeight[i] = i < n ? 1 : 0;
    for (int i = 0; i <= n - 2; ++i)
        m_anPlaceWeight[i] = kingRadix;
    for (int i = 0; i <= n - 3; ++i)
        m_anPlaceWeight[i] *= 64;
    for (int j = n - 3; j >= 1; --j) {
        if (m_bCombinations && m_sType[j] == m_sType[j - 1]) {
            int s = j - 1;
            while (s > 0 && m_sType[s - 1] == m_sType[j])
                --s;
            if (m_vRunMapping[s]) {
                for (int i = 0; i < s; ++i)
                    m_anPlaceWeight[i] *= m_vRunRadix[s];
                j = s; // the loop goes on with the place before the run
                continue;
            }
        }
        for (int i = 0; i < j; ++i)
            m_anPlaceWeight[i] *= m_abPawnPlace[j] ? 48 : 64;
    }
    // The element count: the weight of the first place times its radix.
    uint64_t count = m_nLetters == 0 ? kingRadix * 64 : m_anPlaceWeight[0];
    if (m_nLetters > 0)
        count *= m_bCombinations && m_vRunMapping[0] ? m_vRunRadix[0] : (m_abPawnPlace[0] ? 48 : 64);
    if (m_bWildcards)
        count >>= 3;
    m_nElementCount = count;
}

bool TGlobalRegister::CreateMappings()
{
    m_vRunMapping.clear();
    m_vRunMapping.resize(m_nLetters);
    m_vRunLength.assign(m_nLetters, 0);
    m_vRunRadix.assign(m_nLetters, 0);
    if (m_nLetters < 4)
        return false;
    bool bAny = false;
    for (int i = 0; i + 1 < m_nLetters;) {
        int k = 1;
        while (i + k < m_nLetters && m_sType[i + k] == m_sType[i] && k < 5)
            ++k;
        if (k >= 2) {
            auto mapping = CreateCombinationMapping(IsPawnLetter(m_sType[i]), k);
            if (!mapping)
                return false;
            m_vRunRadix[i] = mapping->GetCombinationCount();
            m_vRunLength[i] = static_cast<uint8_t>(k);
            m_vRunMapping[i] = std::move(mapping);
            bAny = true;
        }
        i += k;
    }
    return bAny;
}

bool TGlobalRegister::SetCombinations(bool bOn)
{
    const bool bMade = bOn && CreateMappings();
    if (!bMade) {
        m_vRunMapping.clear();
        m_vRunMapping.resize(m_nLetters);
        m_vRunLength.assign(m_nLetters, 0);
        m_vRunRadix.assign(m_nLetters, 0);
    }
    m_bCombinations = bMade;
    ComputeStrides();
    return bMade == bOn;
}

uint64_t TGlobalRegister::IndexOfPlaces(uint8_t* places, int whiteKing, int blackKing) const
{
    int wf = whiteKing & 7, wr = whiteKing >> 3;
    const bool flipFile = wf >= 4;
    const bool flipRank = !m_bHasPawns && wr >= 4;
    if (flipFile)
        wf = 7 - wf;
    if (flipRank)
        wr = 7 - wr;
    const bool transpose = !m_bHasPawns && wr > wf;
    const auto map = [&](int s) {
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
    if (flipFile || flipRank || transpose) {
        for (int i = 0; i < m_nLetters; ++i)
            places[i] = static_cast<uint8_t>(map(places[i]));
        if (m_bCombinations)
            for (int i = 0; i < m_nLetters; ++i)
                if (m_vRunMapping[i])
                    std::sort(places + i, places + i + m_vRunLength[i]);
    }
    for (int i = 0; i < m_nLetters; ++i) {
        if (m_bCombinations && m_vRunMapping[i]) {
            index += m_vRunMapping[i]->GetIndexOfSquares(places + i) * m_anPlaceWeight[i];
            i += m_vRunLength[i] - 1;
            continue;
        }
        index += static_cast<uint64_t>(m_abPawnPlace[i] ? places[i] - 8 : places[i]) * m_anPlaceWeight[i];
    }
    const int k = map(whiteKing);
    index += static_cast<uint64_t>(map(blackKing)) * m_anPlaceWeight[m_nLetters];
    return index + static_cast<uint64_t>(m_bHasPawns ? (k & 7) + 4 * (k >> 3) : TRIANGLE_NUMBER[k]);
}

bool TGlobalRegister::TryIndexOfSquares(const uint8_t* pSquares, int whiteKing, int blackKing, uint64_t& index) const
{
    uint8_t places[8];
    uint8_t seen[8] = {};
    int men = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = PlainCode(pSquares[s]);
        if (!code || (code & KIND_MASK) == KIND_KING)
            continue;
        const int first = m_aFirstPlaceOfCode[code];
        if (first < 0 || ++men > m_nLetters)
            return false;
        // Equal men take their places in the order the scan meets them.
        const int place = first + seen[first]++;
        if (place >= m_nLetters || m_aCode[place] != code)
            return false;
        if (m_abPawnPlace[place] && (s < 8 || s >= 56))
            return false;
        places[place] = static_cast<uint8_t>(s);
    }
    if (men != m_nLetters)
        return false;
    index = IndexOfPlaces(places, whiteKing, blackKing);
    return true;
}

bool TGlobalRegister::IndexOfBoard(const TChessboard& node, uint64_t& index) const
{
    if (node.m_whiteKingFile < 0 || node.m_blackKingFile < 0)
        return false;
    if (IsCustom())
        return TryCustomIndexOfSquares(node.m_squares, index);
    return TryIndexOfSquares(node.m_squares, node.WhiteKingSquare(), node.BlackKingSquare(), index);
}

bool TGlobalRegister::PlacementOfIndex(uint64_t index, TTablePlacement& out) const
{
    if (index >= m_nElementCount || IsCustom())
        return false;
    uint64_t a = index;
    if (m_bHasPawns) {
        const int v = static_cast<int>(a % 32);
        out.m_whiteKing = static_cast<uint8_t>((v & 3) + 8 * (v >> 2));
        a /= 32;
    } else {
        out.m_whiteKing = TRIANGLE_SQUARES[a % 10];
        a /= 10;
    }
    out.m_blackKing = static_cast<uint8_t>(a % 64);
    a /= 64;
    if (SquareDistance(out.m_whiteKing, out.m_blackKing) < 2)
        return false;
    uint64_t occupied = (uint64_t{1} << out.m_whiteKing) | (uint64_t{1} << out.m_blackKing);
    out.m_nMen = m_nLetters;
    const auto put = [&](int place, int s) {
        if (occupied & (uint64_t{1} << s))
            return false;
        occupied |= uint64_t{1} << s;
        out.m_code[place] = m_aCode[place];
        out.m_square[place] = static_cast<uint8_t>(s);
        return true;
    };
    for (int j = m_nLetters - 1; j >= 0; --j) {
        if (m_bCombinations && j > 0 && m_sType[j] == m_sType[j - 1]) {
            int s = j - 1;
            while (s > 0 && !m_vRunMapping[s])
                --s;
            const auto& mapping = m_vRunMapping[s];
            if (mapping) {
                const uint64_t digit = a % m_vRunRadix[s];
                a /= m_vRunRadix[s];
                const uint8_t* row = mapping->GetSquaresOfIndex(digit);
                const int offset = m_abPawnPlace[s] ? 8 : 0;
                for (int k = 0; k < m_vRunLength[s]; ++k)
                    if (!put(s + k, row[k] + offset))
                        return false;
                j = s;
                continue;
            }
        }
        int sq;
        if (m_abPawnPlace[j]) {
            sq = static_cast<int>(a % 48) + 8;
            a /= 48;
        } else {
            sq = static_cast<int>(a % 64);
            a /= 64;
        }
        if (!put(j, sq))
            return false;
    }
    return true;
}

bool TGlobalRegister::SetPositionFromIndex(uint64_t index, TChessboard& node) const
{
    if (IsCustom()) {
        uint8_t squares[64];
        if (!SquaresOfCustomIndex(index, squares))
            return false;
        std::copy(squares, squares + 64, node.m_squares);
        node.RecountPieces(true);
        return true;
    }
    TTablePlacement p;
    if (!PlacementOfIndex(index, p))
        return false;
    std::fill(std::begin(node.m_squares), std::end(node.m_squares), EMPTY);
    node.m_squares[p.m_whiteKing] = WHITE_KING;
    node.m_squares[p.m_blackKing] = BLACK_KING;
    for (int i = 0; i < p.m_nMen; ++i)
        node.m_squares[p.m_square[i]] = p.m_code[i];
    node.m_whiteKingFile = static_cast<int8_t>(p.m_whiteKing & 7);
    node.m_whiteKingRank = static_cast<int8_t>(p.m_whiteKing >> 3);
    node.m_blackKingFile = static_cast<int8_t>(p.m_blackKing & 7);
    node.m_blackKingRank = static_cast<int8_t>(p.m_blackKing >> 3);
    node.RecountPieces(true);
    return true;
}

int TGlobalRegister::GetPawnFlags(uint8_t* pFlags) const
{
    int pawns = 0;
    for (int i = 0; i < 8; ++i) {
        pFlags[i] = m_abPawnPlace[i];
        pawns += m_abPawnPlace[i];
    }
    return pawns;
}

bool TGlobalRegister::HasRepeatedPiece() const
{
    for (size_t i = 0; i < m_sType.size(); ++i)
        if (m_sType.find(m_sType[i], i + 1) != std::string::npos)
            return true;
    return false;
}

uint8_t TGlobalRegister::GetPieceCount() const
{
    if (IsCustom())
        return static_cast<uint8_t>(m_vCustomPlaces.size() + m_FixedSquares.size());
    return static_cast<uint8_t>(m_nLetters + 2);
}

uint8_t TGlobalRegister::TableFlags() const
{
    return static_cast<uint8_t>((m_bHasPawns && m_bPawnsOn48 ? TABLE_FLAG_PAWNS_ON_48 : 0) |
                                (m_bCombinations ? TABLE_FLAG_COMBINATIONS : 0) |
                                (m_nElementSize == 2 ? TABLE_FLAG_TWO_BYTES : 0));
}
