// Whether a black pawn on its second rank can still go on: it lives among
// the pawn predicates because White's answer may be a move that brings an
// attack on the promotion square, which the figure tests list.

#include "board/predicates/pawns/SecondRankPawnMove.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/predicates/scans/KingZoneCounts.h"
#include "board/nodetests/SquareReach.h"
#include "board/movegen/AttackTests.h"

bool CanBlackPawnOnSecondRankMove(TChessboard& node)
{
    if (node.m_nBlackPawns == 0)
        return false;
    for (int s = 8; s < 16; ++s) {
        if (node.m_squares[s] != BLACK_PAWN || node.m_squares[s - 8] != EMPTY)
            continue;
        const int file = s & 7;
        if (!node.IsWhiteToMove()) {
            if (!attacker_scan::IsPinnedFor<false>(node, s, s - 8))
                return true;
            continue;
        }
        // White stops the pawn by taking it, by covering its promotion
        // square, or by a move that attacks the square from where Black
        // cannot take the mover (the king kept out when Black already
        // attacks the square).
        if (ScoreBlackKingMobility(node, file, 1, NO_SQUARE) || CanWhiteReachFirstRankSquare(node, file, s))
            continue;
        bool stopped;
        {
            board_scratch::TLiftedMan pawn(node, s);
            stopped = IsSquareAttackedByBlack(node, file, 0) ? CanWhiteSafelyAttackFirstRankSquareWithoutKing(node, file)
                                                       : CanWhiteSafelyAttackFirstRankSquare(node, file);
        }
        if (!stopped)
            return true;
    }
    return false;
}
