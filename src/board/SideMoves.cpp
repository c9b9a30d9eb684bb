#include "board/SideMoves.h"

#include "board/Chessboard.h"

namespace {

// Leaves room for the moves of the last man generated.
constexpr int kRoomForOneMan = 32;

} // namespace

uint8_t GenerateWhiteMovesBySquare(const TChessboard& b, TMove* moves)
{
    if (b.m_whiteKingChecker >= 0)
        return b.GenerateWhiteMovesOutOfCheck(moves);
    int n = 0;
    for (int s = 0; s < 64 && n < MAX_MOVES - kRoomForOneMan; ++s)
        if (IsWhitePiece(b.m_squares[s]))
            n += b.GenerateWhiteMovesFromSquare(s, moves + n);
    return static_cast<uint8_t>(n);
}

uint8_t GenerateBlackMovesBySquare(const TChessboard& b, TMove* moves)
{
    if (b.m_blackKingChecker >= 0)
        return b.GenerateBlackMovesOutOfCheck(moves);
    int n = 0;
    for (int s = 0; s < 64 && n < MAX_MOVES - kRoomForOneMan; ++s)
        if (IsBlackPiece(b.m_squares[s]))
            n += b.GenerateBlackMovesFromSquare(s, moves + n);
    if (b.OneColorPlayMode() != 0) {
        const uint8_t king = static_cast<uint8_t>(MakeSquare(b.m_blackKingFile, b.m_blackKingRank));
        moves[n++] = TMove {king, king, 0, 0};
    }
    return static_cast<uint8_t>(n);
}
