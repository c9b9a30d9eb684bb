// Whether a black piece comes from a pawn promoted within the searched line,
// as the promoted-piece rules ask it.

#include "search/heuristics/common/PromotedPieceTrace.h"

#include "board/node/Chessboard.h"
#include "search/runtime/SearchProblem.h"

namespace {

bool IsQueen(TPieceCode code)
{
    return (code & KIND_MASK) == KIND_QUEEN;
}

} // namespace

bool TestPawnMoveAfterQueenMove(TChessboard& node, int square)
{
    // The root's own last move belongs to the line only when the problem is
    // analysed from a position after its start.
    if (node.m_shPliesLeft == node.m_shPliesAtRoot &&
        (!node.m_pParent || !node.m_pProblem || !node.m_pProblem->m_bPrecalcMode.load()))
        return false;
    // Follow the piece back through Black's moves, two plies at a time, to
    // the pawn move that made it.
    const TChessboard* q = &node;
    for (;;) {
        const TChessboard* before = q->m_pParent;
        if (!before)
            return false;
        const TMove& move = q->m_lastMove;
        if (move.m_to == square && move.m_from != square) {
            if (before->m_squares[move.m_from] == BLACK_PAWN)
                break;
            square = move.m_from;
        }
        q = before->m_pParent;
        if (!q)
            return false;
    }
    // P before the promotion, W before White's move that led to P, B before
    // Black's move that led to W: a queen White just took, after a Black move
    // that took nothing, was a queen swap rather than a promotion to fear.
    const TChessboard* p = q->m_pParent;
    const TChessboard* w = p->m_pParent;
    const TChessboard* b = w ? w->m_pParent : nullptr;
    if (!w || !b)
        return true;
    const bool bWhiteTookQueen = IsQueen(w->m_squares[p->m_lastMove.m_to]);
    const TMove& black = w->m_lastMove;
    const bool bBlackTookOrPassed = b->m_squares[black.m_to] != EMPTY || black.m_from == black.m_to;
    return !(bWhiteTookQueen && !bBlackTookOrPassed);
}

bool IsInsideSearch(const TChessboard& node) { return node.m_shPliesLeft < node.m_shPliesAtRoot; }

namespace {

// The black man on the square came from a black pawn within the last
// nMoves Black moves of the line (the piece followed back move by move); at
// the root only while another position than the start is analysed.
bool StemsFromBlackPawnWithin(const TChessboard& node, int square, int nMoves)
{
    if (!IsInsideSearch(node) &&
        !(node.m_pParent && node.m_pProblem && node.m_pProblem->m_bPrecalcMode.load(std::memory_order_relaxed)))
        return false;
    int tracked = square;
    const TChessboard* n = &node;
    for (int i = 0; i < nMoves && n && n->m_pParent; ++i) {
        const TMove& m = n->m_lastMove;
        if (m.m_to == tracked && m.m_from != m.m_to) {
            tracked = m.m_from;
            if (n->m_pParent->m_squares[tracked] == BLACK_PAWN)
                return true;
        }
        n = n->m_pParent->m_pParent;
    }
    return false;
}

} // namespace

bool IsPromotedBlackPiece(const TChessboard& node, int square)
{
    return StemsFromBlackPawnWithin(node, square, 7);
}

bool DoesPieceStemFromBlackPawn(const TChessboard& node, int square)
{
    return StemsFromBlackPawnWithin(node, square, 34);
}
