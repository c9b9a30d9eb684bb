#include "board/movegen/SideMoves.h"

#include <bit>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/MoveWriting.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

// Generates square by square; once the list could pass MAX_MOVES it keeps
// only legal moves, which always fit.
template <bool kWhite>
uint8_t GenerateSquareBySquare(TChessboard& node, TMove* out)
{
    constexpr TPieceCode own = kWhite ? COLOR_WHITE : COLOR_BLACK;
    int n = 0;
    bool filtered = false;
    for (uint64_t men = geometry::SquaresWithBit(node.m_squares, own); men; men &= men - 1) {
        const int s = std::countr_zero(men);
        const TPieceCode code = node.m_squares[s];
        if (!filtered && n + move_writing::kMaxMovesOfKind[code & KIND_MASK] > MAX_MOVES) [[unlikely]] {
            n = kWhite ? FilterLegalWhiteMoves(node, out, static_cast<uint8_t>(n)) : FilterLegalBlackMoves(node, out, static_cast<uint8_t>(n));
            filtered = true;
        }
        if (filtered) [[unlikely]] {
            TMove batch[32];
            uint8_t k = kWhite ? node.GenerateWhiteMovesFromSquare(s, batch) : node.GenerateBlackMovesFromSquare(s, batch);
            k = kWhite ? FilterLegalWhiteMoves(node, batch, k) : FilterLegalBlackMoves(node, batch, k);
            for (int i = 0; i < k && n < MAX_MOVES; ++i)
                out[n++] = batch[i];
            continue;
        }
        n += kWhite ? node.GenerateWhiteMovesFromSquare(s, out + n) : node.GenerateBlackMovesFromSquare(s, out + n);
    }
    return static_cast<uint8_t>(n);
}

} // namespace

uint8_t GenerateWhiteMovesBySquare(TChessboard& b, TMove* moves)
{
    if (b.m_whiteKingChecker >= 0)
        return b.GenerateWhiteMovesOutOfCheck(moves);
    return GenerateSquareBySquare<true>(b, moves);
}

uint8_t GenerateBlackMovesBySquare(TChessboard& b, TMove* moves)
{
    if (b.m_blackKingChecker >= 0)
        return b.GenerateBlackMovesOutOfCheck(moves);
    uint8_t n = GenerateSquareBySquare<false>(b, moves);
    if (b.OneColorPlayMode() != 0) {
        const uint8_t king = static_cast<uint8_t>(b.BlackKingSquare());
        moves[n++] = PackMove(king, king); // the list has room beyond MAX_MOVES
    }
    return n;
}

bool IsBlackStalematedOnBoard(TChessboard& b)
{
    if (b.m_blackKingChecker >= 0)
        return false;
    TMove replies[MOVE_LIST_SIZE];
    return b.GenerateBlackMoves(replies) == 0;
}
