#include "ui/helpers/ProblemDatabaseLinks.h"

#include "board/node/Chessboard.h"
#include "board/node/PieceCodes.h"
#include "settings/Options.h"

namespace ui {
namespace {

struct TDatabaseFrame {
    const std::string& host; // the database's address, a setting
    const char* search;      // the fixed way from there to a position search
    char white;
    char black;
    const char* letters; // king, queen, rook, bishop, knight, pawn
    const char* end;
};

// Only the databases' addresses are settings: a database that moves needs no
// new program, and the search's own path and query stay as its site has them.
const TDatabaseFrame Yacpdb = {YacpdbAddress, "/#q/Matrix(%22", 'w', 'b', "KQRBNP", "%22)/1"};
const TDatabaseFrame Pdb = {PdbAddress, "/search.jsp?expression=POSITION%3D%27", 'w', 's', "KDTLSB", "%27"};

// The address as the user wrote it, with or without a closing slash.
std::string SearchBegin(const TDatabaseFrame& frame)
{
    std::string host = frame.host;
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host + frame.search;
}

char Letter(const TDatabaseFrame& frame, uint8_t code)
{
    switch (PieceKind(code)) {
    case KIND_KING: return frame.letters[0];
    case KIND_QUEEN: return frame.letters[1];
    case KIND_ROOK: return frame.letters[2];
    case KIND_BISHOP: return frame.letters[3];
    case KIND_KNIGHT: return frame.letters[4];
    default: return frame.letters[5];
    }
}

std::string SquareName(int square)
{
    return {static_cast<char>('a' + square % 8), static_cast<char>('1' + square / 8)};
}

} // namespace

std::string ProblemDatabaseUrl(const TChessboard& board, char database)
{
    const TDatabaseFrame& frame = database == 'Y' ? Yacpdb : Pdb;
    std::string url = SearchBegin(frame);
    // Each side: its king first, then its other men from a1 to h8.
    auto side = [&](bool bWhite) {
        const char prefix = bWhite ? frame.white : frame.black;
        const int king = bWhite ? board.WhiteKingSquare() : board.BlackKingSquare();
        if (!bWhite)
            url += "%20";
        url += std::string{prefix, 'K'} + SquareName(king);
        for (int s = 0; s < 64; ++s) {
            const uint8_t code = board.m_squares[s];
            if (code == EMPTY || !IsValidPieceCode(code) || IsWhitePiece(code) != bWhite ||
                PieceKind(code) == KIND_KING)
                continue;
            url += std::string("%20") + prefix + Letter(frame, code) + SquareName(s);
        }
    };
    side(true);
    side(false);
    return url + frame.end;
}

} // namespace ui
