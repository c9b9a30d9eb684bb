// The tests of the analysis pass against the most advanced black pawn.

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/EndgameMaterial.h"
#include "search/heuristics/SecondPass.h"
#include "search/heuristics/SecondPassPredicates.h"

void ScoreAdvancedBlackPawn(TChessboard& node, TChessboard& child, const TSecondPassNode& v, TSecondPassMove& m)
{
    const int P = v.advancedBlackPawnSquare;
    // Only a pawn one step from promotion, and only while it still stands.
    if (v.bLockedPosition || P >= 16 || child.m_squares[P] != BLACK_PAWN)
        return;
    const int f = SquareFile(P), r = SquareRank(P), u = P - 8;
    uint8_t capturers[MAX_ATTACKERS * 2];
    int n;
    {
        board_scratch::TLiftedMan pawn(child, P);
        n = child.ListWhitePiecesAbleToCapture(f, r - 1, capturers);
    }
    int held;
    if (child.m_squares[u] != EMPTY || IsPawnPinnedToBlackKing(child, P)) {
        held = 1;
    } else if (n < 2 && (n == 0 || (child.m_squares[capturers[0] & 63] == WHITE_KING &&
                                    child.IsSquareAttackedByBlackWithout(f, r - 1, P)))) {
        held = 0;
    } else if (IsStalemateTrapOnPushSquare(child, f, r, capturers, n)) {
        // Taking the pushed pawn stalemates: no hold, and the pass is to
        // start again with checks worth more.
        held = 0;
        m.bStalemateTrap = true;
    } else {
        held = 1;
    }
    const int d = held - (v.bBlackPawnHeld ? 1 : 0);
    if (d >= 0 || child.m_blackKingChecker == NO_CHECK || child.IsSquareAttackedByBlack(f, r) ||
        !child.IsSquareAttackedByWhite(f, r) || child.TestSquareCoverage(f, r)) {
        m.bonusCount -= d;
        if (endgame_material::BlackOfficers(child) == 0 && (v.nWhiteOfficers >= 2 || v.chosenWhitePawnSquare != NO_SQUARE))
            m.baseScore -= 6 * d;
    }
    if (!v.bBlackPawnHeld || v.bBlackPawnSquareAttacked)
        return;
    for (int q = P + 1; q < 24; ++q)
        if (node.m_squares[q] == BLACK_PAWN)
            return;
    if (child.IsSquareAttackedByWhite(f, r) && SquareDistance(P, child.BlackKingSquare()) >= 3 &&
        !child.IsSquareAttackedByBlackExceptKing(f, r) && !child.TestSquareCoverage(f, r))
        m.bonusCount -= 2;
}
