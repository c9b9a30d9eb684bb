#include "board/texts/MoveText.h"

#include <cstring>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/texts/SquareNames.h"

char PieceKindLetter(int kind)
{
    switch (kind) {
    case KIND_KING: return 'K';
    case KIND_BISHOP: return 'B';
    case KIND_ROOK: return 'R';
    case KIND_QUEEN: return 'Q';
    case KIND_KNIGHT: return 'N';
    default: return 'E';
    }
}

void MoveToString(const TMove& move, char* buffer, TPieceCode piece, bool bCapture)
{
    if (move.m_from == move.m_to) {
        std::strcpy(buffer, "-");
        return;
    }
    buffer[0] = 0;
    if (move.m_from > 63 || move.m_to > 63)
        return;
    int from = move.m_from, to = move.m_to;
    buffer[0] = SquareFileLetter(from);
    buffer[1] = SquareRankDigit(from);
    buffer[2] = bCapture ? ':' : '-';
    buffer[3] = SquareFileLetter(to);
    buffer[4] = SquareRankDigit(to);
    buffer[5] = 0;
    if (move.m_flags & MOVE_PROMOTION_MASK) {
        size_t n = std::strlen(buffer);
        const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
        // A pawn "promotion" prints a blank.
        buffer[n] = promotion == KIND_PAWN ? ' ' : PieceKindLetter(promotion);
        buffer[n + 1] = 0;
        return;
    }
    int kind = piece & KIND_MASK;
    if (kind == KIND_PAWN)
        return;
    if (kind == KIND_KING) {
        int df = (to & 7) - (from & 7);
        if (df >= 2 || df <= -2) {
            std::strcpy(buffer, (to & 7) == 6 ? "0-0" : "0-0-0");
            return;
        }
    }
    std::memmove(buffer + 1, buffer, std::strlen(buffer) + 1);
    buffer[0] = PieceKindLetter(kind);
}

uint8_t FigureLetterToPiece(char letter)
{
    switch (letter) {
    case 'B': case 'G': case 'b': case 'g': return KIND_BISHOP;
    case 'H': case 'Q': case 'h': case 'q': return KIND_QUEEN;
    case 'K': case 'k': return KIND_KING;
    case 'N': case 'S': case 'n': case 's': return KIND_KNIGHT;
    case 'P': case 'p': return KIND_PAWN;
    case 'R': case 'W': case 'r': case 'w': return KIND_ROOK;
    default: throw ChessException(std::string("Unknown figure letter: ") + letter);
    }
}

void ParseFullMoveDescription(TMove& move, const std::string& input, bool bWhite)
{
    if (input.empty())
        throw ChessException("Empty string");
    size_t first = input.find_first_not_of(' ');
    size_t last = input.find_last_not_of(' ');
    std::string text = first == std::string::npos ? std::string() : input.substr(first, last - first + 1);
    move.m_score = 0;

    if (text == "0-0" || text == "0-0-0") {
        uint8_t base = bWhite ? 4 : 60;
        move.m_from = base;
        move.m_to = static_cast<uint8_t>(text == "0-0" ? base + 2 : base - 2);
        move.m_flags = 0;
        return;
    }

    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    size_t length = text.size();
    // The promotion kind is written before the squares are read: a text that
    // fails on its squares still leaves the kind it named.
    uint8_t flags = 0;
    if (length > 0 && isLetter(text[length - 1])) {
        flags = FigureLetterToPiece(text[length - 1]);
        --length;
    }
    move.m_flags = flags;
    const char* p = text.c_str();
    if (length == 6)
        ++p;
    else if (length != 5)
        throw ChessException("Improper string length");

    // Squares off the board would become indexes past the 64 squares.
    const std::optional<int> from = ParseSquareName(std::string_view(p, 2));
    const std::optional<int> to = ParseSquareName(std::string_view(p + 3, 2));
    if (!from || !to)
        throw ChessException("Improper full description of move");
    move.m_from = static_cast<uint8_t>(*from);
    move.m_to = static_cast<uint8_t>(*to);
}

void TChessboard::GetLastMoveText(char* buffer) const
{
    const TMove& move = m_lastMove;
    if (m_pParent == nullptr) {
        MoveToString(move, buffer, move.m_to < 64 ? m_squares[move.m_to] : 0, false);
        return;
    }
    if (move.m_from > 63 || move.m_to > 63) {
        MoveToString(move, buffer, 0, false);
        return;
    }
    const TChessboard& parent = *m_pParent;
    TPieceCode piece = parent.m_squares[move.m_from];
    bool bCapture = parent.m_squares[move.m_to] != 0 && move.m_to != move.m_from;
    if (!bCapture && (m_squares[move.m_to] & KIND_MASK) == KIND_PAWN && (move.m_from & 7) != (move.m_to & 7)
        && parent.m_squares[move.m_to] == 0)
        bCapture = true; // en passant
    MoveToString(move, buffer, piece, bCapture);
}

std::pair<TMove, std::string> TChessboard::GetMoveText() const
{
    char buffer[8] = {};
    GetLastMoveText(buffer);
    return {m_lastMove, std::string(buffer)};
}

std::string MoveToCoordinates(const TMove& move)
{
    std::string text = SquareName(move.m_from) + SquareName(move.m_to);
    switch (move.m_flags & MOVE_PROMOTION_MASK) {
    case KIND_QUEEN: text += 'q'; break;
    case KIND_ROOK: text += 'r'; break;
    case KIND_BISHOP: text += 'b'; break;
    case KIND_KNIGHT: text += 'n'; break;
    default: break;
    }
    return text;
}
