// Whether the white man that just moved hangs: a static count of Black's
// capturers and White's defenders on its square, by piece value.

#include "board/predicates/reach/LastMovedPieceEnPrise.h"

#include <algorithm>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"

using board_scratch::PieceValueOf;

bool IsLastMovedPieceEnPrise(const TChessboard& node)
{
    const int t = node.m_lastMove.m_to, f = t & 7, r = t >> 3;
    const TPieceCode moved = node.m_squares[t];
    if (moved == WHITE_KING)
        return false;
    const int value = PieceValueOf(moved);
    const TPieceCode captured = node.m_pParent ? node.m_pParent->m_squares[t] : TPieceCode(EMPTY);
    if (captured != EMPTY && PieceValueOf(captured) > value)
        return false; // the capture already gained more
    uint8_t takers[40];
    const int nTakers = node.ListBlackPiecesAbleToCapture(f, r, takers);
    if (nTakers == 0)
        return false;
    for (int i = 0; i < nTakers; ++i)
        if (PieceValueOf(node.m_squares[takers[i] & 0x3F]) < value)
            return true;
    if (nTakers == 1) {
        if (SquareDistance(node.WhiteKingSquare(), t) == 1)
            return false;
        if (node.m_squares[takers[0] & 0x3F] == BLACK_KING) {
            // Pinned white men still defend against the king.
            uint8_t defenders[40];
            return attacker_scan::Scan<true, false, attacker_scan::TPinned::Ignore, false, false>(node, f, r, defenders) == 0;
        }
    }
    // Every white man but the king covering t, pins respected, batteries
    // counted one by one.
    uint8_t defenders[40];
    const int nDefenders = attacker_scan::Scan<true, false, attacker_scan::TPinned::Skip, true, false>(node, f, r, defenders);
    if (nDefenders == 0)
        return true;
    if (nTakers <= nDefenders)
        return false;
    int highest = 0, lowest = 255;
    for (int i = 0; i < nTakers; ++i)
        highest = std::max(highest, PieceValueOf(node.m_squares[takers[i] & 0x3F]));
    for (int i = 0; i < nDefenders; ++i)
        lowest = std::min(lowest, PieceValueOf(node.m_squares[defenders[i] & 0x3F]));
    return highest <= lowest;
}
