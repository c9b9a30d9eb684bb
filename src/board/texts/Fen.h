#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/node/Chessboard.h"

// FEN: "placement side castling en-passant halfmove fullmove".  The board has
// no field for castling rights or an en-passant square: castling follows from
// the root board of the board's search context and the moves of the line (a
// king or rook whose square a move of the line ended on has moved), en passant
// from the board's last move.

// The text the program reports for a FEN it cannot take.
inline constexpr const char* IMPROPER_FEN_CODE = "Improper FEN code";

// Castling rights derived from the line (bits below).
enum : uint8_t {
    CASTLE_WHITE_KING = 1,  // "K"
    CASTLE_WHITE_QUEEN = 2, // "Q"
    CASTLE_BLACK_KING = 4,  // "k"
    CASTLE_BLACK_QUEEN = 8, // "q"
};
uint8_t GetCastlingRights(const TChessboard& board);

// Sets the board's squares from the placement of a FEN text (English or Polish
// letters) and validates the position.  Only a placement that reads and a
// position that CheckValidity accepts change the board (squares and the
// fields CheckValidity derives; the special-heuristics mask and the node
// flags are cleared); on failure the board is left exactly as it was and
// pError, when given, receives the reason: IMPROPER_FEN_CODE for text that is
// no placement, or the position's fault ("Illegal number of kings." ...).
// The side-to-move field is not read: the caller sets the plies.
// bCastlingRestricted is set when the castling field withholds a castling the
// board allows (a placement without further fields requests all of them);
// bEnPassantGiven is only ever set, when an en-passant field other than "-"
// is present.
bool SetFromFen(TChessboard& board, std::string_view text, bool& bCastlingRestricted, bool& bEnPassantGiven,
                std::string* pError = nullptr);
// The same, throwing ChessException with the reason on failure.
void SetFromFenOrThrow(TChessboard& board, std::string_view text, bool& bCastlingRestricted,
                       bool& bEnPassantGiven);

// Whether SetFromFen accepts the text (on a scratch board).
bool IsValidFen(std::string_view text);

// FEN of the board: the placement alone, or all six fields.  The fullmove
// number is nFullMove when not 0, else (plies at root - remaining plies) / 2 + 1;
// the halfmove clock is always 0.  Invalid square codes are written "E".
std::string ToFenPlacement(const TChessboard& board, bool bPlacementOnly, uint16_t nFullMove);
std::string ToFen(const TChessboard& board, bool bPlacementOnly);

// One rank of a placement from index start as eight square codes; returns the
// index after the rank (past its "/").  Never fills more than eight squares or
// reads past the text; a character that is no piece letter ends the rank.
size_t ExpandPlacementRank(std::string_view placement, size_t start, TPieceCode out[8]);
