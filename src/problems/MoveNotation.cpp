#include "problems/MoveNotation.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/ChessException.h"
#include "board/texts/MoveText.h"
#include "board/texts/SquareNames.h"
#include "problems/TextUtilities.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

// The promotion letter of a move's kind bits; a pawn "promotion" prints a blank.
char PromotionLetter(int kind)
{
    return kind == KIND_PAWN ? ' ' : PieceKindLetter(kind);
}

// Whether a man of code c on s could move to t on board b, by its move
// pattern alone (pawns only by capturing onto an occupied square).
bool CouldReach(const TChessboard& b, TPieceCode c, int s, int t)
{
    switch (c & KIND_MASK) {
    case KIND_PAWN:
        return b.m_squares[t] != EMPTY && std::abs(SquareFile(t) - SquareFile(s)) == 1 &&
               SquareRank(t) - SquareRank(s) == ((c & COLOR_WHITE) ? 1 : -1);
    case KIND_KNIGHT:
        return geometry::IsKnightJump(s, t);
    case KIND_BISHOP:
    case KIND_ROOK:
    case KIND_QUEEN: {
        const int d = geometry::g_Direction[s][t];
        return d != geometry::DIR_NONE && (c & geometry::SliderBit(d)) && geometry::IsLineClear(b.m_squares, s, t);
    }
    default:
        return false;
    }
}

// A board of the same position with no heuristic restrictions, for tests of
// plain legality.
TChessboard PlainCopy(const TChessboard& board)
{
    TChessboard copy = board;
    copy.m_specialHeuristics = 0;
    copy.m_heurParams = 0;
    return copy;
}

// The legal moves of the side to move into out (room for MOVE_LIST_SIZE);
// with from < 64 only that square's moves (the evasions when in check).
int GenerateLegalMoves(const TChessboard& board, TMove* out, int from)
{
    TChessboard b = PlainCopy(board);
    if (!b.IsWhiteToMove()) {
        int n = b.GenerateBlackMoves(out);
        if (from < 64)
            n = static_cast<int>(std::remove_if(out, out + n, [&](const TMove& m) { return m.m_from != from; }) - out);
        return n;
    }
    if (b.m_whiteKingChecker >= 0) {
        uint8_t n = b.GenerateWhiteMovesOutOfCheck(out);
        n = FilterLegalWhiteMoves(b, out, n);
        if (from < 64)
            n = static_cast<uint8_t>(std::remove_if(out, out + n, [&](const TMove& m) { return m.m_from != from; }) - out);
        return n;
    }
    if (from < 64)
        return (b.m_squares[from] & COLOR_WHITE) ? FilterLegalWhiteMoves(b, out, b.GenerateWhiteMovesFromSquare(from, out)) : 0;
    int total = 0;
    for (int s = 0; s < 64; ++s) {
        if (!(b.m_squares[s] & COLOR_WHITE))
            continue;
        TMove batch[32];
        const uint8_t n = FilterLegalWhiteMoves(b, batch, b.GenerateWhiteMovesFromSquare(s, batch));
        for (int i = 0; i < n && total < MOVE_LIST_SIZE; ++i)
            out[total++] = batch[i];
    }
    return total;
}

} // namespace

std::string MoveToFullNotation(const TMove& move, const TChessboard* pBoard)
{
    const int from = move.m_from, to = move.m_to;
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    char separator = '-';
    std::string text;
    if (pBoard && from < 64 && to < 64) {
        const TPieceCode piece = pBoard->m_squares[from];
        const int kind = piece & KIND_MASK;
        if (kind == KIND_KING && std::abs(SquareFile(to) - SquareFile(from)) > 1)
            return from < to ? "0-0" : "0-0-0";
        if (pBoard->m_squares[to] != EMPTY || (kind == KIND_PAWN && SquareFile(from) != SquareFile(to)))
            separator = ':';
        if (kind != KIND_PAWN)
            text += PieceKindLetter(kind);
    }
    text += SquareName(from);
    text += separator;
    text += SquareName(to);
    if (promotion)
        text += PromotionLetter(promotion);
    return text;
}

std::string MoveToStringOnBoard(const TChessboard& before, const TMove& move, TCaptureMark mark)
{
    const bool bOnBoard = move.m_from < 64 && move.m_to < 64;
    const TPieceCode piece = bOnBoard ? before.m_squares[move.m_from] : static_cast<TPieceCode>(EMPTY);
    const bool bEnPassant = mark == TCaptureMark::WithEnPassant && PieceKind(piece) == KIND_PAWN
                            && SquareFile(move.m_from) != SquareFile(move.m_to);
    const bool bCapture = bOnBoard && (before.m_squares[move.m_to] != EMPTY || bEnPassant);
    char buffer[16] = {};
    MoveToString(move, buffer, piece, bCapture);
    return buffer;
}

uint8_t ListAmbiguousMovers(const TChessboard& board, uint8_t* out)
{
    if (!board.m_pParent)
        return 0;
    const TChessboard& p = *board.m_pParent;
    const int from = board.m_lastMove.m_from, to = board.m_lastMove.m_to;
    if (from > 63 || to > 63)
        return 0;
    const TPieceCode code = p.m_squares[from];
    if (code == EMPTY || (code & KIND_MASK) == KIND_KING)
        return 0;
    const bool white = (code & COLOR_WHITE) != 0;
    const int king = white ? p.WhiteKingSquare() : p.BlackKingSquare();
    const bool kingKnown = (white ? p.m_whiteKingFile : p.m_blackKingFile) >= 0;
    uint8_t n = 0;
    for (int s = 0; s < 64 && n < MAX_AMBIGUOUS_MOVERS; ++s) {
        if (s == from || p.m_squares[s] != code || !CouldReach(p, code, s, to))
            continue;
        if (kingKnown) {
            const int line = geometry::g_Direction[king][s];
            // Moving along the pin line keeps the king covered.
            if (line != geometry::DIR_NONE && geometry::g_Direction[king][to] != line &&
                (white ? IsPinnedToWhiteKing(p, SquareFile(s), SquareRank(s))
                       : IsPinnedToBlackKing(p, SquareFile(s), SquareRank(s))))
                continue;
        }
        out[n++] = static_cast<uint8_t>(s);
    }
    return n;
}

std::string MoveToText2(const TChessboard& board)
{
    if (!board.m_pParent)
        return std::string();
    const TChessboard& p = *board.m_pParent;
    const TMove& move = board.m_lastMove;
    const int from = move.m_from, to = move.m_to;
    if (from > 63 || to > 63)
        return std::string();

    uint8_t others[MAX_AMBIGUOUS_MOVERS];
    const uint8_t n = ListAmbiguousMovers(board, others);
    std::string d;
    if (n == 1) {
        d = std::string(1, SquareFile(others[0]) == SquareFile(from) ? SquareRankDigit(from) : SquareFileLetter(from));
    } else if (n >= 2) {
        d = SquareName(from);
    }

    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    TPieceCode piece = board.m_squares[to];
    if (promotion)
        piece = static_cast<TPieceCode>((piece & (COLOR_WHITE | COLOR_BLACK)) | KIND_PAWN);
    const int kind = piece & KIND_MASK;
    if (kind == KIND_KING && std::abs(SquareFile(to) - SquareFile(from)) == 2)
        return to == from + 2 ? "0-0" : "0-0-0";

    std::string text;
    if (kind != KIND_PAWN)
        text += PieceKindLetter(kind);
    text += d;
    const bool fileChange = SquareFile(from) != SquareFile(to);
    // A pass (from = to, the king's square) is the king and its square.
    const bool capture = (p.m_squares[to] != EMPTY && from != to) ||
                         (kind == KIND_PAWN && fileChange && p.m_squares[to] == EMPTY);
    if (capture) {
        if (kind == KIND_PAWN && d.empty())
            text += SquareFileLetter(from);
        else
            text += ':';
    } else if (d.size() == 2) {
        text += '-';
    }
    text += SquareName(to);
    if (promotion)
        text += PromotionLetter(promotion);
    return text;
}

void ThrowShortNotationNotSupported()
{
    throw ChessException("Short notation not supported.");
}

TMove ParseMove(const TChessboard& board, std::string_view received)
{
    if (received.empty())
        throw ChessException("Empty string");
    std::string_view text = received;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // The length test counts the text as received, blanks included.
    const size_t length = received.size();

    size_t capture = text.find(':');
    if (capture == std::string_view::npos)
        capture = text.find('x');
    if (capture == 0)
        throw ChessException("Improper move description");
    const bool castling = !text.empty() && text[0] == '0';
    if (!castling && ((capture != std::string_view::npos && IsAsciiLetter(text[capture - 1])) || length <= 4))
        ThrowShortNotationNotSupported();

    const bool white = board.IsWhiteToMove();
    TMove move{};
    ParseFullMoveDescription(move, std::string(text), white);

    const TPieceCode own = white ? COLOR_WHITE : COLOR_BLACK;
    const TPieceCode piece = board.m_squares[move.m_from];
    int kind = KIND_PAWN;
    if (castling)
        kind = KIND_KING;
    else if (text.size() > 3 && IsAsciiLetter(text[0]) && IsAsciiLetter(text[1]))
        kind = FigureLetterToPiece(text[0]);
    if (piece != (own | kind))
        throw ChessException("Improper move description");
    if (board.m_squares[move.m_to] & own)
        throw ChessException("Improper move description");

    // Castling is read from its own text only: written with squares, a
    // king's step of two files is no move the king can make.
    if (!castling && kind == KIND_KING && std::abs(SquareFile(move.m_to) - SquareFile(move.m_from)) > 1)
        throw ChessException("Illegal move");

    // The reach, en passant and castling rules (castling judged by the board
    // the search started from and the moves of the line) are those of the
    // legal-move generators.
    TMove legal[MOVE_LIST_SIZE];
    const int n = GenerateLegalMoves(board, legal, move.m_from);
    if (std::find(legal, legal + n, move) == legal + n)
        throw ChessException("Illegal move");

    // The move is made on a copy; the node protocol's next slot may hold a
    // line the window shows.
    if (board.m_shPliesLeft > 0) {
        TChessboard child = board;
        child.m_pParent = const_cast<TChessboard*>(&board);
        TMove trial = move;
        if (!child.MakeMoveChecked(trial))
            throw ChessException("Illegal move");
    }
    return move;
}

bool HasLegalMove(const TChessboard& board)
{
    TMove moves[MOVE_LIST_SIZE];
    return GenerateLegalMoves(board, moves, 64) > 0;
}

std::string MoveMarks(const TChessboard& after, bool bSystemMarks)
{
    const int8_t checker = after.IsWhiteToMove() ? after.m_whiteKingChecker : after.m_blackKingChecker;
    const bool check = checker >= 0;
    const bool canMove = HasLegalMove(after);
    if (check && !canMove)
        return bSystemMarks ? "x" : "#";
    if (check)
        return checker == DOUBLE_CHECK ? "++" : "+";
    if (!canMove && bSystemMarks)
        return "=";
    return std::string();
}

