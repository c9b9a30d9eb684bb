#include "problems/MovesFromText.h"

#include <cstring>
#include <vector>

#include "board/node/BoardGeometry.h"
#include "board/node/ChessException.h"
#include "board/texts/MoveText.h"
#include "board/texts/SquareNames.h"
#include "problems/BoardVerdicts.h"
#include "problems/MoveNotation.h"
#include "problems/TextUtilities.h"
#include "search/runtime/SearchContext.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

// A letter the figure names know.
bool IsFigureLetter(char letter)
{
    try {
        FigureLetterToPiece(letter);
        return true;
    } catch (const ChessException&) {
        return false;
    }
}

const char kFindPosFromError[] = "Error in FindPosFrom()";

bool IsLowerFile(char c)
{
    return c >= 'a' && c <= 'h';
}

void AddCandidate(std::vector<uint8_t>& candidates, int square)
{
    for (uint8_t c : candidates)
        if (c == square)
            return;
    candidates.push_back(static_cast<uint8_t>(square));
}

// The first piece met from `to` along each direction of [first, last).
void CollectSliders(const TChessboard& board, TPieceCode piece, int to, int first, int last, std::vector<uint8_t>& out)
{
    for (int d = first; d < last; ++d) {
        const int p = FirstPieceOnRay(board.m_squares, to, d);
        if (p >= 0 && board.m_squares[p] == piece)
            AddCandidate(out, p);
    }
}

void CollectPawnCaptures(const TChessboard& board, TPieceCode pawn, int to, bool bWhite, std::vector<uint8_t>& out)
{
    const int behind = bWhite ? -8 : 8;
    const int file = to & 7;
    const int base = to + behind;
    if (base < 0 || base > 63)
        return;
    if (file > 0 && board.m_squares[base - 1] == pawn)
        AddCandidate(out, base - 1);
    if (file < 7 && board.m_squares[base + 1] == pawn)
        AddCandidate(out, base + 1);
}

// Skips blanks (space, tab) at the front.
std::string_view TrimFront(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return text.substr(i);
}

} // namespace

uint8_t FindPosFrom(const TChessboard& board, TPieceCode piece, uint8_t to, char hint)
{
    if (to > 63)
        throw ChessException(kFindPosFromError);
    if ((piece & (COLOR_WHITE | COLOR_BLACK)) == 0)
        piece = static_cast<TPieceCode>(piece | (board.IsWhiteToMove() ? COLOR_WHITE : COLOR_BLACK));
    const bool bWhite = IsWhitePiece(piece);
    const int kind = PieceKind(piece);
    const TPieceCode* sq = board.m_squares;
    std::vector<uint8_t> candidates;
    const int rank = to >> 3;

    switch (kind) {
    case KIND_KING: {
        const int file = bWhite ? board.m_whiteKingFile : board.m_blackKingFile;
        const int kingRank = bWhite ? board.m_whiteKingRank : board.m_blackKingRank;
        if (file < 0 || kingRank < 0)
            throw ChessException(kFindPosFromError);
        return static_cast<uint8_t>(file + 8 * kingRank);
    }
    case KIND_PAWN: {
        const int forward = bWhite ? 8 : -8;
        const TPieceCode enemyPawn = bWhite ? BLACK_PAWN : WHITE_PAWN;
        const int doubleRank = bWhite ? 3 : 4;    // the rank a double step reaches
        const int passantRank = bWhite ? 5 : 2;   // where an en-passant capture lands
        if (sq[to] == EMPTY) {
            const int one = to - forward;
            if (one >= 0 && one < 64 && sq[one] == piece) {
                AddCandidate(candidates, one);
            } else if (rank == doubleRank && sq[one] == EMPTY) {
                const int two = to - 2 * forward;
                if (sq[two] == piece)
                    AddCandidate(candidates, two);
            } else if (rank == passantRank && sq[one] == enemyPawn && board.m_pParent
                       && board.m_lastMove.m_to == one && board.m_lastMove.m_from == one + 2 * forward) {
                CollectPawnCaptures(board, piece, to, bWhite, candidates);
            }
        } else {
            CollectPawnCaptures(board, piece, to, bWhite, candidates);
        }
        break;
    }
    case KIND_BISHOP: CollectSliders(board, piece, to, DIR_FIRST_DIAGONAL, DIR_COUNT, candidates); break;
    case KIND_ROOK: CollectSliders(board, piece, to, 0, DIR_FIRST_DIAGONAL, candidates); break;
    case KIND_QUEEN: CollectSliders(board, piece, to, 0, DIR_COUNT, candidates); break;
    case KIND_KNIGHT: {
        const TKnightJumps& jumps = g_KnightJumps[to];
        for (int i = 0; i < jumps.m_nJumps; ++i)
            if (sq[to + jumps.m_offsets[i]] == piece)
                AddCandidate(candidates, to + jumps.m_offsets[i]);
        break;
    }
    default: throw ChessException(kFindPosFromError);
    }

    if (candidates.size() == 1)
        return candidates[0];
    if (candidates.size() > 1) {
        std::vector<uint8_t> kept;
        for (uint8_t c : candidates) {
            const bool bKeep = IsLowerFile(hint) ? (c & 7) == hint - 'a' : (c >> 3) == hint - '1';
            if (bKeep)
                kept.push_back(c);
        }
        if (kept.size() == 1)
            return kept[0];
    }
    throw ChessException(kFindPosFromError);
}

std::optional<std::string> ShortToFullNotation(const TChessboard& board, std::string_view input)
{
    if (input.find('-') != std::string_view::npos)
        return std::nullopt;
    const size_t colon = input.find(':');
    if (colon != std::string_view::npos && colon != 1)
        return std::nullopt;

    const std::string_view text = TrimFront(input);
    if (text.empty())
        throw ChessException(kFindPosFromError);
    const bool bPawn = text.size() == 2 || IsLowerFile(text[0]);
    const bool bTwoFiles = text.size() == 2 && IsLowerFile(text[0]) && IsLowerFile(text[1]);
    const TPieceCode kind = bPawn ? static_cast<TPieceCode>(KIND_PAWN) : FigureLetterToPiece(text[0]);

    // From the end: blanks, the marks, a promotion letter, then the square.
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    while (end > 0 && (text[end - 1] == '+' || text[end - 1] == 'x' || text[end - 1] == '#'))
        --end;
    char promotion = 0;
    while (end > 0 && std::strchr("BNQR", text[end - 1]) != nullptr) {
        promotion = text[end - 1];
        --end;
    }

    uint8_t to;
    size_t rankIndex;
    if (bTwoFiles) {
        if (!board.IsWhiteToMove())
            throw ChessException(kFindPosFromError);
        const int fromFile = text[0] - 'a', toFile = text[1] - 'a';
        int toRank = -1;
        for (int r = 1; r <= 5 && toRank < 0; ++r) {
            if (board.m_squares[fromFile + 8 * r] != WHITE_PAWN)
                continue;
            const int ahead = toFile + 8 * (r + 1);
            const int beside = toFile + 8 * r;
            if (board.m_squares[ahead] == BLACK_PAWN && (fromFile - toFile == 1 || toFile - fromFile == 1))
                toRank = r + 1;
            else if (r == 4 && board.m_squares[beside] == BLACK_PAWN && board.m_pParent
                     && board.m_lastMove.m_to == beside && board.m_lastMove.m_from == beside + 16)
                toRank = r + 1;
        }
        if (toRank < 0)
            throw ChessException(kFindPosFromError);
        to = static_cast<uint8_t>(toFile + 8 * toRank);
        rankIndex = 1;
    } else {
        const std::optional<int> square = end < 2 ? std::nullopt : ParseSquareName(text.substr(end - 2, 2));
        if (!square)
            throw ChessException(kFindPosFromError);
        to = static_cast<uint8_t>(*square);
        rankIndex = end - 1;
    }

    char hint = ' ';
    if (rankIndex >= 3) {
        size_t at = rankIndex - 2;
        // "Nbxd2": the capture mark stands between the hint and the square.
        if (text[at] == 'x' && at >= 2)
            --at;
        const char c = text[at];
        if (c == ' ' || IsFileLetter(c) || IsRankDigit(c))
            hint = c;
    }
    // A pawn capture names its own file first ("ed", "ed5"): that file tells
    // two capturing pawns apart.
    if (bPawn && IsLowerFile(text[0]) && text[0] - 'a' != (to & 7))
        hint = text[0];
    const uint8_t from = FindPosFrom(board, kind, to, hint);

    std::string full;
    if (!bPawn)
        full += text[0];
    full += SquareName(from);
    full += '-';
    full += SquareName(to);
    if (promotion)
        full += promotion;
    return full;
}

TChessboard* MakeMove(TChessboard& board, std::string_view input, TMadeMoveCallback pfnCallback)
{
    try {
        std::string converted;
        if (auto full = ShortToFullNotation(board, input)) {
            converted = *full;
            input = converted;
        }
        if (board.m_shPliesLeft == 0 || !board.m_pContext)
            return nullptr;
        const std::string_view text = TrimFront(input);
        const bool bWhite = board.IsWhiteToMove();
        TMove move{};
        if (!text.empty() && text[0] == '0') {
            const uint8_t king = bWhite ? 4 : 60;
            if (text == "0-0-0")
                move = ::PackMove(king, static_cast<uint8_t>(king - 2));
            else if (text == "0-0")
                move = ::PackMove(king, static_cast<uint8_t>(king + 2));
            else
                return nullptr;
        } else {
            if (text.size() < 5)
                return nullptr;
            const bool bPiece = IsAsciiLetter(text[1]);
            const size_t f = bPiece ? 1 : 0;
            if (text.size() < f + 5)
                return nullptr;
            const int kind = bPiece ? FigureLetterToPiece(text[0]) : static_cast<uint8_t>(KIND_PAWN);
            const std::optional<int> fromSquare = ParseSquareName(text.substr(f, 2));
            const std::optional<int> toSquare = ParseSquareName(text.substr(f + 3, 2));
            if (!fromSquare || !toSquare)
                return nullptr;
            const int from = *fromSquare, to = *toSquare;
            const TPieceCode piece = board.m_squares[from];
            const TPieceCode own = bWhite ? COLOR_WHITE : COLOR_BLACK;
            if (PieceKind(piece) != kind || !(piece & own) || (board.m_squares[to] & own))
                return nullptr;
            const int d = g_Direction[from][to];
            if (d != DIR_NONE && !IsLineClear(board.m_squares, from, to))
                return nullptr;
            // Only a figure letter is a promotion letter; any other trailing
            // character (a capture mark among them) is none.
            char promotion = text.size() > f + 5 ? text[f + 5] : 0;
            if (promotion == 'x' || promotion == 'X' || !IsFigureLetter(promotion))
                promotion = 0;
            const int lastRank = bWhite ? 7 : 0;
            const bool bPromotes = kind == KIND_PAWN && (to >> 3) == lastRank;
            if (bPromotes != (promotion != 0))
                return nullptr;
            move = ::PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to),
                              promotion ? FigureLetterToPiece(promotion) : 0);
        }
        if (!ListLegalMovesFromSquare(board, move))
            throw ChessException("Invalid move in MakeMove() : " + std::string(input));

        TChessboard& child = NextNodeSlot(board);
        child = board;
        child.m_pParent = &board;
        if (!child.MakeMoveChecked(move))
            return nullptr;
        if (pfnCallback)
            pfnCallback(move.AsWord(), -1);
        return &child;
    } catch (...) {
        return nullptr;
    }
}

TChessboard* ApplyMoveList(TChessboard& board, std::string_view text, TMadeMoveCallback pfnCallback)
{
    if (text.empty())
        return nullptr;
    TChessboard* pCurrent = &board;
    int expected = 1;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= text.size())
            return pCurrent;
        const std::string number = std::to_string(expected) + ".";
        if (text.compare(i, number.size(), number) == 0) {
            i += number.size();
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
                ++i;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        if (end - i > 15)
            return nullptr;
        TChessboard* pNext = MakeMove(*pCurrent, text.substr(i, end - i), pfnCallback);
        if (!pNext)
            return nullptr;
        pCurrent = pNext;
        if (pCurrent->IsWhiteToMove())
            ++expected;
        if (end >= text.size())
            return pCurrent;
        i = end;
    }
}

bool CanPlayVariantMove(const TChessboard& board, const TVariantMove& vm)
{
    const int from = vm.m_move.m_from, to = vm.m_move.m_to;
    if (from > 63 || to > 63)
        return false;
    int kind = KIND_PAWN;
    const std::string& text = vm.m_sText;
    if (text.size() >= 2 && (IsAsciiLetter(text[1]) || text[1] == '-')) {
        if (text[0] == '0') {
            kind = KIND_KING;
        } else {
            try {
                kind = FigureLetterToPiece(text[0]);
            } catch (const ChessException&) {
                return false;
            }
        }
    }
    const bool bWhite = board.IsWhiteToMove();
    const TPieceCode own = bWhite ? COLOR_WHITE : COLOR_BLACK;
    const TPieceCode piece = board.m_squares[from];
    if (!(piece & own) || (board.m_squares[to] & own))
        return false;
    if (PieceKind(piece) != KIND_KING) {
        const int kingFile = bWhite ? board.m_whiteKingFile : board.m_blackKingFile;
        const int kingRank = bWhite ? board.m_whiteKingRank : board.m_blackKingRank;
        if (kingFile >= 0) {
            const int king = kingFile + 8 * kingRank;
            const int line = g_Direction[king][from];
            if (line != DIR_NONE) {
                const bool bPinned = bWhite ? IsPinnedToWhiteKing(board, from & 7, from >> 3)
                                            : IsPinnedToBlackKing(board, from & 7, from >> 3);
                const int toLine = g_Direction[king][to];
                const bool bStaysOnLine = toLine == line || toLine == Opposite(line);
                if (bPinned && !bStaysOnLine)
                    return false;
            }
        }
    }
    if ((PieceKind(piece) & kind) != kind)
        return false;
    if (PieceKind(piece) == KIND_KNIGHT)
        return true;
    // A stored move of a line piece whose squares share no line is refused
    // before any walk between them.
    if (g_Direction[from][to] == DIR_NONE)
        return false;
    return IsLineClear(board.m_squares, from, to);
}

std::string StripMoveNumbers(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const bool bNumberStart = c >= '1' && c <= '9' && (i == 0 || text[i - 1] == ' ');
        if (bNumberStart) {
            while (i < text.size() && text[i] != '.' && text[i] != ' ')
                ++i;
            if (i < text.size())
                ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}
