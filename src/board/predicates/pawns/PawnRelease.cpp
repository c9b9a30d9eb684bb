// Whether the white king's move to a square lets a black pawn of the second
// or third rank through: it lives above the move makers because the last
// test asks whether White can still cover the pawn's double-step square.

#include "board/predicates/pawns/PawnRelease.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TSavedNode;
using board_scratch::TSquareOverride;

bool DoesKingMoveReleaseBlackPawn(TChessboard& node, int square)
{
    int wk = node.WhiteKingSquare();
    bool stays = square == wk;
    for (int s = 8; s < 24; ++s) {
        if (node.m_squares[s] != BLACK_PAWN)
            continue;
        int below = s - 8, twoBelow = s - 16;
        bool second = (s >> 3) == 2;
        auto blocked = [&](int t) { return node.m_squares[t] != EMPTY && node.m_squares[t] != WHITE_KING; };
        if (blocked(below) || (second && blocked(twoBelow)))
            continue;
        bool held;
        if (stays) {
            TSquareOverride lifted(node, wk, EMPTY);
            held = IsSquareCoveredByWhite(node, below & 7, below >> 3);
        } else {
            held = IsSquareAttackedByWhite(node, below & 7, below >> 3);
        }
        if (!held)
            continue;
        TSavedNode saved(node);
        if (!stays) {
            node.m_squares[wk] = EMPTY;
            node.m_squares[square] = WHITE_KING;
            node.m_whiteKingFile = static_cast<int8_t>(square & 7);
            node.m_whiteKingRank = static_cast<int8_t>(square >> 3);
            node.m_whiteKingChecker = NO_CHECK;
        }
        if (IsSquareAttackedByWhite(node, below & 7, below >> 3))
            continue;
        if (!second)
            return true;
        if (!IsSquareAttackedByWhite(node, twoBelow & 7, twoBelow >> 3) && !CanWhiteCoverSquareInOneMove(node, twoBelow & 7, twoBelow >> 3))
            return true;
    }
    return false;
}
