#include "problems/PositionTexts.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "board/Fen.h"
#include "board/SquareNames.h"
#include "problems/PlacementShift.h"
#include "registers/ChessboardId.h"

namespace {

// The 64 squares of a placement, a1 = 0; ranks that are missing stay empty.
std::array<TPieceCode, 64> ExpandPlacement(std::string_view placement)
{
    std::array<TPieceCode, 64> squares{};
    size_t i = 0;
    for (int rank = 7; rank >= 0; --rank)
        i = ExpandPlacementRank(placement, i, squares.data() + 8 * rank);
    return squares;
}

int PieceIndex(TPieceCode code)
{
    switch (code) {
    case WHITE_KING: return 0;
    case BLACK_KING: return 1;
    case WHITE_QUEEN: return 2;
    case BLACK_QUEEN: return 3;
    case WHITE_ROOK: return 4;
    case BLACK_ROOK: return 5;
    case WHITE_BISHOP: return 6;
    case BLACK_BISHOP: return 7;
    case WHITE_KNIGHT: return 8;
    case BLACK_KNIGHT: return 9;
    case WHITE_PAWN: return 10;
    case BLACK_PAWN: return 11;
    default: return -1;
    }
}

int DirectDistance(const std::array<TPieceCode, 64>& board, std::string_view placement)
{
    const std::array<TPieceCode, 64> other = ExpandPlacement(placement);
    int surplus[12] = {}, missing[12] = {};
    int distance = 0;
    for (int s = 0; s < 64; ++s) {
        if (board[s] == other[s])
            continue;
        ++distance;
        if (other[s] == EMPTY && PieceIndex(board[s]) >= 0)
            ++surplus[PieceIndex(board[s])];
        if (board[s] == EMPTY && PieceIndex(other[s]) >= 0)
            ++missing[PieceIndex(other[s])];
    }
    for (int k = 0; k < 12; ++k)
        distance -= std::min(surplus[k], missing[k]);
    return distance;
}

std::string MirrorPlacement(std::string_view placement)
{
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(placement.find('/', start), placement.size());
        std::string rank(placement.substr(start, end - start));
        std::reverse(rank.begin(), rank.end());
        out += rank;
        if (end >= placement.size())
            return out;
        out += '/';
        start = end + 1;
    }
}

} // namespace

uint8_t PlacementDistance(const TChessboard& board, std::string_view placement, bool bWithTransforms)
{
    const std::array<TPieceCode, 64> own = ExpandPlacement(ToFenPlacement(board, true, 0));
    int best = DirectDistance(own, placement);
    if (bWithTransforms) {
        best = std::min(best, DirectDistance(own, MirrorPlacement(placement)) + 1);
        for (auto shift : {&ShiftPlacementLeft, &ShiftPlacementRight}) {
            uint8_t lost1 = 0, lost2 = 0;
            const std::string once = shift(placement, lost1);
            const std::string twice = shift(once, lost2);
            best = std::min(best, lost1 + DirectDistance(own, once));
            best = std::min(best, lost1 + lost2 + DirectDistance(own, twice));
        }
        for (auto shift : {&ShiftPlacementUp, &ShiftPlacementDown}) {
            uint8_t lost = 0;
            const std::string shifted = shift(placement, lost);
            best = std::min(best, lost + DirectDistance(own, shifted));
        }
    }
    return static_cast<uint8_t>(best);
}

bool SetFromPositionIdText(TChessboard& board, std::string_view text)
{
    try {
        TChessboardId id;
        if (!id.FromAlphanum6(text))
            return false;
        // Decoded and recounted on a copy, so that a bad id never leaves the
        // board with squares its counters do not describe.
        TChessboard scratch = board;
        id.ToSquares(scratch.m_squares);
        if (!scratch.RecountPieces(true))
            return false;
        board = scratch;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// The FEN's fourth field, or "" when it has none.
std::string_view EnPassantField(std::string_view fen)
{
    size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        at = fen.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return {};
        const size_t end = std::min(fen.find_first_of(" \t", at), fen.size());
        if (field == 3)
            return fen.substr(at, end - at);
        at = end;
    }
    return {};
}

// Whether a pawn could take en passant onto the field's square: a White
// pawn beside it on the fifth rank for a square of the sixth, a Black one
// on the fourth for a square of the third.  A field that names no such
// square counts as one that could.
bool EnPassantCapturePossible(const TChessboard& board, std::string_view field)
{
    if (field.empty() || field == "-")
        return false;
    const std::optional<int> square = field.size() == 2 ? ParseSquareName(field) : std::nullopt;
    if (!square || (*square / 8 != 5 && *square / 8 != 2))
        return true;
    const bool bWhiteTakes = *square / 8 == 5;
    const int takerRank = bWhiteTakes ? 4 : 3;
    const int file = *square % 8;
    for (const int f : {file - 1, file + 1})
        if (f >= 0 && f < 8 && board.m_squares[8 * takerRank + f] == (bWhiteTakes ? WHITE_PAWN : BLACK_PAWN))
            return true;
    return false;
}

} // namespace

std::string FenFieldsNotKept(const TChessboard& board, std::string_view fen, bool bCastlingRestricted)
{
    const bool bEnPassant = EnPassantCapturePossible(board, EnPassantField(fen));
    if (!bEnPassant && !bCastlingRestricted)
        return {};
    return std::string("the FEN ") + (bEnPassant ? "gives an en-passant square" : "withholds a castling the squares allow") +
           ", which a solve cannot take: its start position allows every castling its squares allow and no "
           "en-passant capture";
}
