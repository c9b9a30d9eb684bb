#pragma once
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"

// The line's moves that can be undone, for the repetition tests: a position
// can only repeat over a chain of them.
namespace reversible_moves {

// The node's move can never be undone: a pawn moved or a man was taken.
inline bool IsIrreversibleMove(const TChessboard& node, const TChessboard& parent)
{
    const TMove& m = node.m_lastMove;
    if (m.m_from == m.m_to)
        return false;
    return (node.m_squares[m.m_to] & KIND_MASK) == KIND_PAWN || parent.m_squares[m.m_to] != EMPTY;
}

// The ancestor `plies` up when every move on the way can be undone; null
// otherwise.  Inline: nearly every walk ends here, at a capture or a pawn
// move a ply or two up, and a caller asking for each of its children should
// not pay a call for that.
inline const TChessboard* ReversibleAncestor(const TChessboard& node, int plies)
{
    const TChessboard* y = &node;
    for (int up = 1; up <= plies; ++up) {
        const TChessboard* p = y->m_pParent;
        if (!p || IsIrreversibleMove(*y, *p))
            return nullptr;
        y = p;
    }
    return y;
}

// The earlier position y stands on the node's squares with the node's Black
// castling rights.  blackRights caches the node's rights: 255 until they are
// first needed.
inline bool RepeatsSquaresAndRights(const TChessboard& node, const TChessboard& y, uint8_t& blackRights)
{
    if (!geometry::AreSquaresEqual(y.m_squares, node.m_squares))
        return false;
    if (blackRights == 255)
        blackRights = node.CastlingRightsValue(false);
    return y.CastlingRightsValue(false) == blackRights;
}

// The walk on from `start` plies up (y, the ancestor start - 1 plies up, was
// reached by reversible moves), comparing every second ply from `first` on up
// to `last` with the node: the squares, then Black's castling rights.
// *pbPassedLast, when given, tells whether the chain went past `last`.
const TChessboard* FindRepeatedAbove(const TChessboard& node, const TChessboard* y, int start, int first, int last,
                                     bool* pbPassedLast);

} // namespace reversible_moves
