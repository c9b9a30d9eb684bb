// Whether a black pawn on its second rank can still go on: it lives among
// the pawn predicates because White's answer may be a move that brings an
// attack on the promotion square, which the figure tests list.

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/predicates/scans/KingZoneCounts.h"
#include "board/nodetests/SquareReach.h"

bool TChessboard::CanBlackPawnOnSecondRankMove()
{
    if (m_nBlackPawns == 0)
        return false;
    for (int s = 8; s < 16; ++s) {
        if (m_squares[s] != BLACK_PAWN || m_squares[s - 8] != EMPTY)
            continue;
        const int file = s & 7;
        if (!IsWhiteToMove()) {
            if (!attacker_scan::IsPinnedFor<false>(*this, s, s - 8))
                return true;
            continue;
        }
        // White stops the pawn by taking it, by covering its promotion
        // square, or by a move that attacks the square from where Black
        // cannot take the mover (the king kept out when Black already
        // attacks the square).
        if (ScoreBlackKingMobility(*this, file, 1, NO_SQUARE) || CanWhiteReachFirstRankSquare(*this, file, s))
            continue;
        bool stopped;
        {
            board_scratch::TLiftedMan pawn(*this, s);
            stopped = IsSquareAttackedByBlack(file, 0) ? CanWhiteSafelyAttackFirstRankSquareWithoutKing(*this, file)
                                                       : CanWhiteSafelyAttackFirstRankSquare(*this, file);
        }
        if (!stopped)
            return true;
    }
    return false;
}
