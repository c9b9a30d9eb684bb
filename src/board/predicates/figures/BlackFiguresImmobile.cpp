#include "board/predicates/figures/BlackFiguresImmobile.h"

#include "board/Chessboard.h"
#include "board/PieceCodes.h"
#include "board/predicates/figures/FigureMobility.h"
#include "board/predicates/scans/KingSurroundCounts.h"

bool AreBlackFiguresImmobile(TChessboard& node)
{
    if (!AreBlackOfficersImmobile(node))
        return false;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if ((code == BLACK_BISHOP || code == BLACK_ROOK || code == BLACK_QUEEN) && CanBlackBlockerStepAside(node, s))
            return false;
    }
    return true;
}
