#include "endgame/TableType.h"

#include <algorithm>
#include <cstring>

#include "board/node/Chessboard.h"
#include "board/node/PieceCodes.h"

namespace {

int LetterCode(char c)
{
    const char* p = c ? std::strchr(TYPE_LETTERS, c) : nullptr;
    return p ? static_cast<int>(p - TYPE_LETTERS) + 1 : 0;
}

} // namespace

std::string GetSimplePositionTypeString(const TChessboard& b)
{
    const uint8_t counts[10] = {b.m_nWhiteQueens, b.m_nWhiteRooks, b.m_nWhiteBishops, b.m_nWhiteKnights, b.m_nWhitePawns,
                                b.m_nBlackQueens, b.m_nBlackRooks, b.m_nBlackBishops, b.m_nBlackKnights, b.m_nBlackPawns};
    std::string s;
    for (int i = 0; i < 10; ++i)
        s.append(counts[i], TYPE_LETTERS[i]);
    return s;
}

uint64_t TypeNumberOfLetters(const std::string& letters)
{
    if (letters.size() > 7)
        return 0;
    uint64_t n = 0;
    for (char c : letters) {
        const int code = LetterCode(c);
        if (!code)
            return 0;
        n = n * 16 + static_cast<uint64_t>(code);
    }
    return n << 1;
}

std::string PositionTypeNumberToText(uint64_t number, bool bMayBeCustom)
{
    if (bMayBeCustom && number > 0x10000000)
        return "CustomRegister (details not available)";
    std::string s;
    for (uint64_t n = number >> 1; n && s.size() < 7; n >>= 4) {
        const unsigned d = n & 15;
        if (d >= 1 && d <= 12)
            s.insert(s.begin(), TYPE_LETTERS[d - 1]);
    }
    return s;
}

std::string MakeFileSafePattern(const std::string& letters)
{
    std::string s;
    int depth = 0;
    bool bAfterPlus = false, bPlusSeen = false;
    for (char c : letters) {
        s += c;
        if (c == '(')
            ++depth;
        else if (c == ')')
            depth = std::max(0, depth - 1);
        else if (c == '+') {
            bAfterPlus = bPlusSeen = true;
            continue;
        }
        if (depth == 0 && c >= 'a' && c <= 'z' && (!bPlusSeen || bAfterPlus))
            s += '_';
        bAfterPlus = false;
    }
    return s;
}

bool NormalizeTypeText(const std::string& text, std::string& letters, std::string& error)
{
    std::string s = text;
    // Kings may be written or left out; one of each at most.
    for (char k : {'K', 'k'}) {
        const auto n = std::count(s.begin(), s.end(), k);
        if (n > 1) {
            error = "a type holds one king of each colour";
            return false;
        }
        s.erase(std::remove(s.begin(), s.end(), k), s.end());
    }
    for (char c : s)
        if (LetterCode(c) == 0 || LetterCode(c) > 10) {
            error = std::string("unknown letter '") + c + "' in the type (use QRBNPqrbnp)";
            return false;
        }
    if (s.empty() || s.size() > static_cast<size_t>(MAX_TYPE_LETTERS)) {
        error = "a type holds 1 to 5 men besides the kings";
        return false;
    }
    std::stable_sort(s.begin(), s.end(), [](char a, char b) { return LetterCode(a) < LetterCode(b); });
    letters = s;
    return true;
}

uint8_t PieceCodeOfLetter(char letter)
{
    switch (letter) {
    case 'Q': return WHITE_QUEEN;
    case 'R': return WHITE_ROOK;
    case 'B': return WHITE_BISHOP;
    case 'N': return WHITE_KNIGHT;
    case 'P': return WHITE_PAWN;
    case 'q': return BLACK_QUEEN;
    case 'r': return BLACK_ROOK;
    case 'b': return BLACK_BISHOP;
    case 'n': return BLACK_KNIGHT;
    case 'p': return BLACK_PAWN;
    default: return 0;
    }
}

char LetterOfPieceCode(uint8_t code)
{
    const bool white = code & COLOR_WHITE;
    switch (code & KIND_MASK) {
    case KIND_QUEEN: return white ? 'Q' : 'q';
    case KIND_ROOK: return white ? 'R' : 'r';
    case KIND_BISHOP: return white ? 'B' : 'b';
    case KIND_KNIGHT: return white ? 'N' : 'n';
    case KIND_PAWN: return white ? 'P' : 'p';
    default: return 0;
    }
}
