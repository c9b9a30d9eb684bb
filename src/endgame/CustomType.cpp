#include "endgame/CustomType.h"

#include <algorithm>
#include <cctype>

#include "board/node/Chessboard.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/node/NodeProblemFacts.h"
#include "board/node/NodeStack.h"
#include "board/node/SquareList.h"
#include "board/node/SpecialHeuristics.h"
#include "endgame/GlobalRegister.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableType.h"
#include "board/nodetests/BlackImmobility.h"
#include "board/nodetests/PrecalculatedTableProbe.h"

namespace {

constexpr int MAX_FREE_MEN = 7;

uint8_t PlainCode(uint8_t code)
{
    return (code & KIND_MASK) == 0 ? 0 : static_cast<uint8_t>(code & ~PIECE_MARK);
}

void AppendSquare(std::string& out, int s)
{
    out.push_back(static_cast<char>('a' + (s & 7)));
    out.push_back(static_cast<char>('1' + (s >> 3)));
}

// The digit value of a kind in the custom number: king 2 ... pawn 7, black
// men 6 more.
int KindValue(uint8_t code)
{
    int v = 0;
    switch (code & KIND_MASK) {
    case KIND_KING: v = 2; break;
    case KIND_QUEEN: v = 3; break;
    case KIND_ROOK: v = 4; break;
    case KIND_BISHOP: v = 5; break;
    case KIND_KNIGHT: v = 6; break;
    case KIND_PAWN: v = 7; break;
    default: break;
    }
    return (code & COLOR_BLACK) ? v + 6 : v;
}

// Black pawns file by file from a, each file from the top down.
template <class F>
void ForEachBlackPawn(const TChessboard& b, F&& f)
{
    for (int file = 0; file < 8; ++file)
        for (int rank = 7; rank >= 0; --rank)
            if (PlainCode(b.m_squares[file + 8 * rank]) == BLACK_PAWN)
                f(file + 8 * rank);
}

bool CanBlackPawnMove(const TChessboard& b, int s)
{
    if (s < 8)
        return false;
    if (b.m_squares[s - 8] == EMPTY)
        return true;
    for (int dx : {-1, 1}) {
        const int f = (s & 7) + dx;
        if (f >= 0 && f < 8 && IsWhitePiece(b.m_squares[s - 8 + dx]) && (b.m_squares[s - 8 + dx] & KIND_MASK) != KIND_KING)
            return true;
    }
    return false;
}

int MenOnBoard(const TChessboard& b)
{
    int n = 0;
    for (uint8_t c : b.m_squares)
        n += PlainCode(c) != 0;
    return n;
}

} // namespace

TCustomTypeLists CollectCustomTypeLists(const TChessboard& b)
{
    TCustomTypeLists lists;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = PlainCode(b.m_squares[s]);
        if (!code || code == WHITE_QUEEN || code == BLACK_KING || code == BLACK_PAWN)
            continue;
        lists.m_fixed.insert(static_cast<uint8_t>(s));
    }
    // Pawns from the bottom up, so that a pawn above a fixed one is judged
    // with it in place.
    for (int s = 0; s < 64; ++s) {
        if (PlainCode(b.m_squares[s]) != BLACK_PAWN)
            continue;
        bool bHeldBelow = true;
        for (int t = s - 8; t >= 8 && bHeldBelow; t -= 8)
            bHeldBelow = lists.m_fixed.count(static_cast<uint8_t>(t)) != 0;
        if ((s >> 3) >= 2 && !bHeldBelow)
            continue;
        lists.m_fixed.insert(static_cast<uint8_t>(s));
        if (!CanBlackPawnMove(b, s))
            lists.m_blockedPawns.insert(static_cast<uint8_t>(s));
    }
    return lists;
}

int GetBlackPawnRangeRank(int square, const TChessboard& b, const std::set<uint8_t>& fixed, std::set<uint8_t>& claimed)
{
    const int f = square & 7;
    int r = square >> 3;
    const auto isFixed = [&](int s) { return fixed.count(static_cast<uint8_t>(s)) != 0; };
    while (r < 6) {
        const int above = f + 8 * (r + 1);
        if (isFixed(above) || claimed.count(static_cast<uint8_t>(above)))
            break;
        const int here = f + 8 * r;
        const auto blocksBeside = [&](int s) { return isFixed(s) && !IsBlackPiece(b.m_squares[s]); };
        if ((f > 0 && blocksBeside(here - 1)) || (f < 7 && blocksBeside(here + 1)))
            break;
        ++r;
    }
    claimed.insert(static_cast<uint8_t>(f + 8 * r));
    return r;
}

uint64_t GetCustomPositionTypeNumber(const TChessboard& b, const TCustomTypeLists& lists)
{
    if (MenOnBoard(b) - static_cast<int>(lists.m_fixed.size()) > MAX_FREE_MEN)
        return 0;
    uint64_t number = lists.m_fixed.size();
    const int wk = b.WhiteKingSquare();
    number = lists.m_fixed.count(static_cast<uint8_t>(wk)) ? number * 64 + static_cast<uint64_t>(wk) : number * 16 + 2;
    for (uint8_t code : {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, BLACK_QUEEN, BLACK_ROOK,
                         BLACK_BISHOP, BLACK_KNIGHT})
        for (int s = 0; s < 64; ++s)
            if (PlainCode(b.m_squares[s]) == code && !lists.m_fixed.count(static_cast<uint8_t>(s)))
                number = number * 16 + static_cast<uint64_t>(KindValue(code));
    std::set<uint8_t> claimed;
    ForEachBlackPawn(b, [&](int s) {
        const uint64_t file = static_cast<uint64_t>(s & 7);
        if (lists.m_blockedPawns.count(static_cast<uint8_t>(s)))
            number = (number * 128 + 8 + file) * 9 + static_cast<uint64_t>(s >> 3);
        else if (!lists.m_fixed.count(static_cast<uint8_t>(s)))
            number = (number * 128 + 104 + file) * 9 + static_cast<uint64_t>(GetBlackPawnRangeRank(s, b, lists.m_fixed, claimed));
    });
    return number * 2 + 1;
}

std::string GetCustomPositionTypeString(const TChessboard& b, const std::set<uint8_t>& fixed, bool bFreePawns)
{
    const auto isFixed = [&](int s) { return fixed.count(static_cast<uint8_t>(s)) != 0; };
    std::string s;
    if (!isFixed(b.WhiteKingSquare()))
        s += 'K';
    const auto freeMen = [&](uint8_t code) {
        for (int q = 0; q < 64; ++q)
            if (PlainCode(b.m_squares[q]) == code && !isFixed(q))
                s += LetterOfPieceCode(code);
    };
    for (uint8_t code : {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN})
        freeMen(code);
    if (!isFixed(b.BlackKingSquare()))
        s += 'k';
    for (uint8_t code : {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT})
        freeMen(code);
    std::set<uint8_t> claimed;
    ForEachBlackPawn(b, [&](int q) {
        if (isFixed(q))
            return;
        s += 'p';
        if (!bFreePawns) {
            s.push_back('(');
            AppendSquare(s, (q & 7) + 8 * GetBlackPawnRangeRank(q, b, fixed, claimed));
            s.push_back(')');
        }
    });
    for (uint8_t code : {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, BLACK_KING,
                         BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN}) {
        std::string squares;
        // File by file, as the squares are written.
        for (int file = 0; file < 8; ++file)
            for (int rank = 0; rank < 8; ++rank)
                if (fixed.count(static_cast<uint8_t>(file + 8 * rank)) && PlainCode(b.m_squares[file + 8 * rank]) == code)
                    AppendSquare(squares, file + 8 * rank);
        if (squares.empty())
            continue;
        s.push_back('+');
        s.push_back((code & KIND_MASK) == KIND_KING ? (IsWhitePiece(code) ? 'K' : 'k') : LetterOfPieceCode(code));
        s += squares;
    }
    return s;
}

namespace {

// The board's custom number with its lists; none (and empty lists) with too
// many free men.
uint64_t CustomNumberOfBoard(const TChessboard& board, TCustomTypeLists& lists)
{
    lists = CollectCustomTypeLists(board);
    const uint64_t number = GetCustomPositionTypeNumber(board, lists);
    if (number == 0)
        lists = {};
    return number;
}

uint64_t CustomNumberIfFrozen(const TChessboard& board, TCustomTypeLists& lists, bool bRootOnly)
{
    const int blackOfficers = board.m_nBlackQueens + board.m_nBlackRooks + board.m_nBlackBishops + board.m_nBlackKnights;
    if ((bRootOnly && board.m_shPliesLeft <= 7) || blackOfficers < 2 || board.m_nWhiteQueens != 1)
        return 0;
    // The test runs without the white queen.
    TChessboard test = board;
    for (uint8_t& c : test.m_squares)
        if (c == WHITE_QUEEN)
            c = EMPTY;
    test.RecountPieces(false);
    TSquareList scratch;
    const bool bFrozen = (AreBlackPiecesImmobile(test, scratch) || AreBlackPiecesImmobileWithCaptureTest(test, scratch)) &&
                         AreWhitePiecesBlockedByBlackPawns(test);
    if (!bFrozen)
        return 0;
    return CustomNumberOfBoard(board, lists);
}

// A single-queen mate in play: its tables are made, or its pattern is set.
bool IsSingleQueenMateType(const TChessboard& board, bool bPrecalcMode)
{
    return (bPrecalcMode && (board.m_specialHeuristics & SH_SINGLEQUEENMATE)) || AllowsLargerTableTypes(board);
}

} // namespace

uint64_t GetPositionTypeNumber(const TChessboard& board, TCustomTypeLists& lists, bool bPrecalcMode)
{
    lists = {};
    if (const uint64_t simple = GetPositionTypeNumberSimple(board); simple != 0 || MenOnBoard(board) <= 7)
        return simple;
    if (IsSingleQueenMateType(board, bPrecalcMode))
        return CustomNumberOfBoard(board, lists);
    if (board.m_shPliesLeft != board.m_shPliesAtRoot)
        return 0;
    return CustomNumberIfFrozen(board, lists, true);
}

std::string GetPositionTypeString(const TChessboard& board)
{
    TCustomTypeLists lists;
    GetPositionTypeNumber(board, lists);
    return lists.m_fixed.empty() ? GetSimplePositionTypeString(board) : GetCustomPositionTypeString(board, lists.m_fixed, false);
}

uint64_t GetPositionTypeNumberForMenu(const TChessboard& board, TCustomTypeLists& lists)
{
    lists = {};
    if (const uint64_t simple = GetPositionTypeNumberSimple(board); simple != 0 || MenOnBoard(board) <= 7)
        return simple;
    if (IsSingleQueenMateType(board, NodeProblemFacts(board).m_bPrecalcMode))
        return CustomNumberOfBoard(board, lists);
    return CustomNumberIfFrozen(board, lists, false);
}

TGlobalRegister::TGlobalRegister(uint64_t typeNumber, const TChessboard& board, const std::set<uint8_t>& fixed,
                                 bool bFreePawns)
    : m_nTypeNumber(typeNumber)
{
    m_bFreePawns = bFreePawns;
    m_bBlackPasses = board.OneColorPlayMode() != 0;
    m_FixedSquares = fixed;
    m_sType = GetCustomPositionTypeString(board, fixed, bFreePawns);
    m_b2Bit = 0;
    SetUpLetters();
    m_bHasPawns = 1;
    SetUpCustom();
}

void TGlobalRegister::SetUpCustom()
{
    uint8_t next = 0;
    for (int s = 0; s < 64; ++s)
        m_aSquareNumber[s] = m_FixedSquares.count(static_cast<uint8_t>(s)) ? 255 : next++;
    const uint64_t freeRadix = 64 - m_FixedSquares.size();
    const size_t plus = m_sType.find('+');
    const std::string head = m_sType.substr(0, plus);
    m_vCustomPlaces.clear();
    for (size_t i = 0; i < head.size(); ++i) {
        const char c = head[i];
        TCustomPlace place{c == 'K' ? static_cast<uint8_t>(WHITE_KING) : c == 'k' ? static_cast<uint8_t>(BLACK_KING) : PieceCodeOfLetter(c),
                           -1, freeRadix};
        // "p(e5)": a pawn that only moves down its file from e5.
        if (i + 4 < head.size() && head[i + 1] == '(' && head[i + 4] == ')') {
            place.m_top = static_cast<int8_t>((head[i + 2] - 'a') + 8 * (head[i + 3] - '1'));
            uint64_t radix = 1;
            for (int s = place.m_top - 8; s > 0 && !m_FixedSquares.count(static_cast<uint8_t>(s)); s -= 8)
                ++radix;
            place.m_radix = radix;
            i += 4;
        }
        m_vCustomPlaces.push_back(place);
    }
    // "+Pf2g2h2": the fixed men of a kind.
    m_vFixedMen.clear();
    for (size_t i = plus; i != std::string::npos && i + 1 < m_sType.size();) {
        const char letter = m_sType[i + 1];
        const uint8_t code = letter == 'K'   ? static_cast<uint8_t>(WHITE_KING)
                             : letter == 'k' ? static_cast<uint8_t>(BLACK_KING)
                                             : PieceCodeOfLetter(letter);
        size_t j = i + 2;
        for (; j + 1 < m_sType.size() && m_sType[j] != '+'; j += 2)
            m_vFixedMen.emplace_back(static_cast<uint8_t>((m_sType[j] - 'a') + 8 * (m_sType[j + 1] - '1')), code);
        i = j < m_sType.size() && m_sType[j] == '+' ? j : std::string::npos;
    }
    m_nElementCount = 1;
    for (const TCustomPlace& p : m_vCustomPlaces)
        m_nElementCount *= p.m_radix;
}

bool TGlobalRegister::TryCustomIndexOfSquares(const uint8_t* pSquares, uint64_t& index) const
{
    const auto isFixed = [&](int s) { return m_FixedSquares.count(static_cast<uint8_t>(s)) != 0; };
    // Free pawns in their order (files a to h, each from the seventh rank
    // down), other men in square order.
    std::vector<int> pawns;
    for (int file = 0; file < 8; ++file)
        for (int rank = 6; rank >= 1; --rank)
            if (PlainCode(pSquares[file + 8 * rank]) == BLACK_PAWN && !isFixed(file + 8 * rank))
                pawns.push_back(file + 8 * rank);
    size_t nextPawn = 0;
    int nextOf[256] = {};
    index = 0;
    for (const TCustomPlace& p : m_vCustomPlaces) {
        int s = -1;
        if (p.m_code == BLACK_PAWN) {
            if (nextPawn >= pawns.size())
                return false;
            s = pawns[nextPawn++];
        } else {
            for (int q = nextOf[p.m_code]; q < 64 && s < 0; ++q)
                if (PlainCode(pSquares[q]) == p.m_code && !isFixed(q))
                    s = q, nextOf[p.m_code] = q + 1;
            if (s < 0)
                return false;
        }
        uint64_t digit;
        if (p.m_top >= 0) {
            if ((p.m_top - s) % 8 != 0 || s > p.m_top || static_cast<uint64_t>((p.m_top - s) / 8) >= p.m_radix)
                return false;
            digit = static_cast<uint64_t>((p.m_top - s) / 8);
        } else {
            digit = m_aSquareNumber[s];
        }
        index = index * p.m_radix + digit;
    }
    return nextPawn == pawns.size();
}

bool TGlobalRegister::PlaceFixedPieces(uint8_t* pSquares) const
{
    for (const auto& [s, code] : m_vFixedMen) {
        if (pSquares[s] != EMPTY)
            return false;
        pSquares[s] = code;
    }
    return true;
}

size_t TGlobalRegister::CustomManSquares(uint64_t index, uint8_t* pSquares) const
{
    uint8_t squareOfNumber[64] = {};
    for (int s = 0; s < 64; ++s)
        if (m_aSquareNumber[s] != 255)
            squareOfNumber[m_aSquareNumber[s]] = static_cast<uint8_t>(s);
    for (size_t k = m_vCustomPlaces.size(); k-- > 0;) {
        const TCustomPlace& p = m_vCustomPlaces[k];
        const uint64_t digit = index % p.m_radix;
        index /= p.m_radix;
        pSquares[k] = static_cast<uint8_t>(p.m_top >= 0 ? p.m_top - 8 * static_cast<int>(digit) : squareOfNumber[digit]);
    }
    return m_vCustomPlaces.size();
}

bool TGlobalRegister::SquaresOfCustomIndex(uint64_t index, uint8_t* pSquares) const
{
    if (index >= m_nElementCount)
        return false;
    std::fill(pSquares, pSquares + 64, EMPTY);
    uint8_t at[64];
    CustomManSquares(index, at);
    int wk = -1, bk = -1;
    for (size_t k = m_vCustomPlaces.size(); k-- > 0;) {
        const TCustomPlace& p = m_vCustomPlaces[k];
        const int s = at[k];
        if (pSquares[s] != EMPTY || (p.m_code == BLACK_PAWN && (s < 8 || s >= 56)))
            return false;
        pSquares[s] = p.m_code;
        if (p.m_code == WHITE_KING)
            wk = s;
        if (p.m_code == BLACK_KING)
            bk = s;
    }
    if (!PlaceFixedPieces(pSquares))
        return false;
    for (int s = 0; s < 64; ++s) {
        wk = pSquares[s] == WHITE_KING ? s : wk;
        bk = pSquares[s] == BLACK_KING ? s : bk;
    }
    return wk >= 0 && bk >= 0 && SquareDistance(wk, bk) >= 2;
}
