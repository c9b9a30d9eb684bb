// Whether the white king's move to a square lets a black pawn of the second
// or third rank through: it lives above the move makers because the last
// test asks whether White can still cover the pawn's double-step square.

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/predicates/figures/MovesCoveringSquare.h"

using board_scratch::TSavedNode;
using board_scratch::TSquareOverride;

bool TChessboard::DoesKingMoveReleaseBlackPawn(int square)
{
    int wk = WhiteKingSquare();
    bool stays = square == wk;
    for (int s = 8; s < 24; ++s) {
        if (m_squares[s] != BLACK_PAWN)
            continue;
        int below = s - 8, twoBelow = s - 16;
        bool second = (s >> 3) == 2;
        auto blocked = [&](int t) { return m_squares[t] != EMPTY && m_squares[t] != WHITE_KING; };
        if (blocked(below) || (second && blocked(twoBelow)))
            continue;
        bool held;
        if (stays) {
            TSquareOverride lifted(*this, wk, EMPTY);
            held = IsSquareCoveredByWhite(below & 7, below >> 3);
        } else {
            held = IsSquareAttackedByWhite(below & 7, below >> 3);
        }
        if (!held)
            continue;
        TSavedNode saved(*this);
        if (!stays) {
            m_squares[wk] = EMPTY;
            m_squares[square] = WHITE_KING;
            m_whiteKingFile = static_cast<int8_t>(square & 7);
            m_whiteKingRank = static_cast<int8_t>(square >> 3);
            m_whiteKingChecker = NO_CHECK;
        }
        if (IsSquareAttackedByWhite(below & 7, below >> 3))
            continue;
        if (!second)
            return true;
        if (!IsSquareAttackedByWhite(twoBelow & 7, twoBelow >> 3) && !CanWhiteCoverSquareInOneMove(*this, twoBelow & 7, twoBelow >> 3))
            return true;
    }
    return false;
}
