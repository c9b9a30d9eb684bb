#include "board/predicates/reach/OpenedLines.h"

#include "board/node/Chessboard.h"
#include "board/predicates/reach/LineCapturesThroughSquare.h"

uint8_t ListWhiteLinePiecesOpenedByLastMove(TChessboard& b, uint8_t* targets, uint8_t* attackers)
{
    const TChessboard* parent = b.m_pParent;
    const int from = b.m_lastMove.m_from, to = b.m_lastMove.m_to;
    if (!parent || from >= 64 || to >= 64 || from == to)
        return 0;
    uint8_t n = FindWinningLineCapturesThroughSquare(b, from, targets, attackers);
    const bool bEnPassant = parent->m_squares[from] == BLACK_PAWN && ((from ^ to) & 7) && parent->m_squares[to] == EMPTY;
    if (bEnPassant && to + 8 < 64 && n < 16)
        n = static_cast<uint8_t>(n + FindWinningLineCapturesThroughSquare(b, to + 8, targets + n, attackers + n));
    return n;
}
