#include "board/nodetests/RepetitionTest.h"

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"

using endgame_material::DidMoveCapture;

namespace {

// The position equals the earlier one but for black men that are gone.
bool MatchesEarlierPosition(const TChessboard& now, const TChessboard& earlier)
{
    for (int s = 0; s < 64; ++s) {
        const TPieceCode a = now.m_squares[s], b = earlier.m_squares[s];
        if (a != b && !(a == EMPTY && (b & COLOR_BLACK)))
            return false;
    }
    return true;
}

} // namespace

bool IsPositionRepeated(const TChessboard& node, int16_t nMinMoves)
{
    const int played = static_cast<int>(node.m_shPliesAtRoot) - static_cast<int>(node.m_shPliesLeft);
    if (played < 2 * nMinMoves || !node.m_pParent || !node.m_nWhiteKnights)
        return false;
    int j = 0, captures = 0, knightMoves = 0;
    for (const TChessboard* cur = &node;;) {
        const TChessboard* p = cur->m_pParent;
        if (!p || DidMoveCapture(*cur))
            return false;
        const TChessboard* g = p->m_pParent;
        if (!g)
            return false;
        // White's move from g to p must have given check.
        if (p->m_blackKingChecker < 0)
            return false;
        if (DidMoveCapture(*p))
            ++captures;
        if (p->m_squares[p->m_lastMove.m_to] == WHITE_KNIGHT)
            ++knightMoves;
        ++j;
        cur = g;
        if (j >= nMinMoves && captures && knightMoves && MatchesEarlierPosition(node, *g))
            return true;
    }
}
