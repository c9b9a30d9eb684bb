#include "board/texts/Fen.h"

#include <algorithm>
#include <array>

#include "board/node/ChessException.h"
#include "board/texts/FenPlacement.h"
#include "board/texts/MoveText.h"
#include "board/texts/SquareNames.h"
#include "board/movegen/KingMoves.h"

namespace {

// Castling rights with R as the root board of the line.
uint8_t CastlingRightsWithRoot(const TChessboard& b, const TChessboard& root)
{
    const uint8_t white = b.CastlingRightsValue(true, &root), black = b.CastlingRightsValue(false, &root);
    return static_cast<uint8_t>(((white & 1) ? CASTLE_WHITE_KING : 0) | ((white & 2) ? CASTLE_WHITE_QUEEN : 0) |
                                ((black & 1) ? CASTLE_BLACK_KING : 0) | ((black & 2) ? CASTLE_BLACK_QUEEN : 0));
}

char PieceLetter(TPieceCode code)
{
    char letter;
    switch (code & KIND_MASK) {
    case KIND_KING: letter = 'K'; break;
    case KIND_PAWN: letter = 'P'; break;
    case KIND_BISHOP: letter = 'B'; break;
    case KIND_ROOK: letter = 'R'; break;
    case KIND_QUEEN: letter = 'Q'; break;
    case KIND_KNIGHT: letter = 'N'; break;
    default: return 'E';
    }
    return (code & COLOR_BLACK) ? static_cast<char>(letter - 'A' + 'a') : letter;
}

// The piece of a placement letter: the letter gives the kind (English or
// Polish), its case the colour; 0 for any other character.
TPieceCode PieceOfLetter(char c)
{
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return EMPTY;
    try {
        const uint8_t kind = FigureLetterToPiece(c);
        return static_cast<TPieceCode>(kind | (c >= 'a' ? COLOR_BLACK : COLOR_WHITE));
    } catch (const ChessException&) {
        return EMPTY;
    }
}

// Reads the placement into 64 squares (a1 = 0); false for any fault.
bool ReadPlacement(std::string_view p, TPieceCode squares[64])
{
    std::fill(squares, squares + 64, EMPTY);
    size_t i = 0;
    for (int rank = 7;; --rank) {
        if (rank < 0)
            return false; // a ninth rank
        int file = 0;
        while (i < p.size() && p[i] != '/') {
            if (file >= 8)
                return false;
            const char c = p[i++];
            if (c >= '0' && c <= '9') {
                if (c == '0' || c == '9')
                    return false;
                file += c - '0';
            } else {
                const TPieceCode piece = PieceOfLetter(c);
                if (piece == EMPTY)
                    return false;
                squares[file + 8 * rank] = piece;
                ++file;
            }
        }
        if (file != 8)
            return false;
        if (i >= p.size())
            return rank == 0;
        ++i; // the "/"
    }
}

size_t SkipBlanks(std::string_view text, size_t i)
{
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i;
}

} // namespace

uint8_t GetCastlingRights(const TChessboard& board)
{
    return CastlingRightsWithRoot(board, *GetCastlingRootBoard(board));
}

bool SetFromFen(TChessboard& board, std::string_view text, bool& bCastlingRestricted, bool& bEnPassantGiven,
                std::string* pError)
{
    bCastlingRestricted = false;
    const auto fail = [&](const char* reason) {
        if (pError)
            *pError = reason;
        return false;
    };

    const size_t blank = text.find(' ');
    if (blank == 0)
        return fail(IMPROPER_FEN_CODE);
    bool requestK = true, requestQ = true, requestk = true, requestq = true;
    bool enPassant = false;
    std::string_view placement = text;
    if (blank != std::string_view::npos) {
        // Castling requests are looked for in the whole rest of the text.
        const std::string_view rest = text.substr(blank);
        requestK = rest.find('K') != std::string_view::npos;
        requestQ = rest.find('Q') != std::string_view::npos;
        requestk = rest.find('k') != std::string_view::npos;
        requestq = rest.find('q') != std::string_view::npos;
        placement = text.substr(0, blank);
        size_t i = SkipBlanks(text, blank); // side field
        if (i < text.size()) {
            i = text.find(' ', i + 1);
            if (i != std::string_view::npos) {
                i = SkipBlanks(text, i); // castling field
                if (i < text.size()) {
                    i = text.find(' ', i + 1);
                    if (i != std::string_view::npos) {
                        i = SkipBlanks(text, i); // en-passant field
                        enPassant = i < text.size() && text[i] != '-';
                    }
                }
            }
        }
    }
    if (placement.find('{') != std::string_view::npos || placement.find('/') == std::string_view::npos)
        return fail(IMPROPER_FEN_CODE);

    TPieceCode squares[64];
    if (!ReadPlacement(placement, squares))
        return fail(IMPROPER_FEN_CODE);

    // The new position is checked on a copy; the board changes only when all is well.
    TChessboard scratch = board;
    std::copy(squares, squares + 64, scratch.m_squares);
    try {
        scratch.CheckValidity(true);
    } catch (const ChessException& e) {
        if (pError)
            *pError = e.what();
        return false;
    }
    // A board that is its own root is judged as the new position.
    const TChessboard* root = GetCastlingRootBoard(board);
    const uint8_t rights = CastlingRightsWithRoot(scratch, root == &board ? scratch : *root);
    if (((rights & CASTLE_WHITE_KING) && !requestK) || ((rights & CASTLE_WHITE_QUEEN) && !requestQ) ||
        ((rights & CASTLE_BLACK_KING) && !requestk) || ((rights & CASTLE_BLACK_QUEEN) && !requestq))
        bCastlingRestricted = true;
    if (enPassant)
        bEnPassantGiven = true;
    board = scratch;
    return true;
}

void SetFromFenOrThrow(TChessboard& board, std::string_view text, bool& bCastlingRestricted, bool& bEnPassantGiven)
{
    std::string error;
    if (!SetFromFen(board, text, bCastlingRestricted, bEnPassantGiven, &error))
        throw ChessException(error);
}

bool IsValidFen(std::string_view text)
{
    TChessboard scratch;
    scratch.m_nodeFlags = 0;
    scratch.m_passState = PASS_HEURISTICS;
    bool bRestricted = false, bEnPassant = false;
    return SetFromFen(scratch, text, bRestricted, bEnPassant);
}

std::string ToFenPlacement(const TChessboard& board, bool bPlacementOnly, uint16_t nFullMove)
{
    std::string fen = WriteFenPlacement(board.m_squares, PieceLetter);
    if (bPlacementOnly)
        return fen;

    fen += board.IsWhiteToMove() ? " w " : " b ";
    const uint8_t rights = GetCastlingRights(board);
    if (rights == 0)
        fen += '-';
    if (rights & CASTLE_WHITE_KING)
        fen += 'K';
    if (rights & CASTLE_WHITE_QUEEN)
        fen += 'Q';
    if (rights & CASTLE_BLACK_KING)
        fen += 'k';
    if (rights & CASTLE_BLACK_QUEEN)
        fen += 'q';

    fen += ' ';
    const TMove& last = board.m_lastMove;
    bool bPassed = false;
    if (board.m_pParent && last.m_from < 64 && last.m_to < 64 && SquareFile(last.m_from) == SquareFile(last.m_to)) {
        const int from = last.m_from, to = last.m_to;
        const TPieceCode piece = board.m_squares[to];
        const bool white = board.IsWhiteToMove();
        if (white ? (piece == BLACK_PAWN && SquareRank(from) == 6 && SquareRank(to) == 4)
                  : (piece == WHITE_PAWN && SquareRank(from) == 1 && SquareRank(to) == 3)) {
            fen += SquareName((from + to) / 2);
            bPassed = true;
        }
    }
    if (!bPassed)
        fen += '-';

    const int fullMove = nFullMove != 0 ? nFullMove : (board.m_shPliesAtRoot - board.m_shPliesLeft) / 2 + 1;
    fen += " 0 " + std::to_string(fullMove);
    return fen;
}

std::string ToFen(const TChessboard& board, bool bPlacementOnly)
{
    return ToFenPlacement(board, bPlacementOnly, 0);
}

size_t ExpandPlacementRank(std::string_view placement, size_t start, TPieceCode out[8])
{
    std::fill(out, out + 8, EMPTY);
    size_t i = start;
    int filled = 0;
    while (filled < 8 && i < placement.size() && placement[i] != '/') {
        const char c = placement[i];
        if (c >= '0' && c <= '9') {
            filled = std::min(8, filled + (c - '0'));
        } else {
            const TPieceCode piece = PieceOfLetter(c);
            if (piece == EMPTY)
                break;
            out[filled++] = piece;
        }
        ++i;
    }
    // A rank that says more than eight squares or holds a stray character
    // ends at its "/".
    while (i < placement.size() && placement[i] != '/')
        ++i;
    if (i < placement.size())
        ++i;
    return i;
}
