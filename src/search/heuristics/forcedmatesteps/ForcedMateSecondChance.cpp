#include "search/heuristics/forcedmatesteps/ForcedMateSecondChance.h"

#include "board/node/Chessboard.h"
#include "board/node/PieceCodes.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/NodeTests.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/makers/HeurParams.h"

uint8_t SecondChanceGuardSquare(const TChessboard& board)
{
    for (uint8_t s = 0; s < 64; ++s)
        if (board.m_squares[s] >= BLACK_BISHOP)
            return s;
    return NO_SQUARE;
}

bool MatesBySecondChance(const TChessboard& node, TChessboard& child, TChessboard& next, bool bLog)
{
    const auto mates = [bLog](TChessboard& board) { return (bLog ? FindMateLog(board, 1) : FindMate(board, 1)) > 0; };
    if (next.m_shPliesLeft < 2)
        return false;
    // Only after the move took a black officer: the black queen, or
    // another officer that leaves a position the forced-mate node test likes.
    if (!WasBlackQueenJustCaptured(child) && !TestAfterBlackPieceCapture(child))
        return false;
    // A simplified ending White wins by force: a heavy piece and enough
    // officers (the king near the black king counts as one), against at
    // most one black officer that cannot move.
    const int heavy = next.m_nWhiteQueens + next.m_nWhiteRooks;
    if (heavy < 1)
        return false;
    const int whiteOfficers = heavy + next.m_nWhiteBishops + next.m_nWhiteKnights;
    const bool bKingsNear = SquareDistance(next.WhiteKingSquare(), next.BlackKingSquare()) <= 3;
    if (whiteOfficers + (bKingsNear ? 1 : 0) < 3)
        return false;
    const int blackOfficers = next.m_nBlackQueens + next.m_nBlackRooks + next.m_nBlackBishops + next.m_nBlackKnights;
    if (blackOfficers > 1 || (blackOfficers == 1 && HasMovableBlackPiece(next)))
        return false;

    uint32_t& mask = next.m_specialHeuristics;
    mask &= ~SH_FINDFORCEDMATE;
    if (heavy > 1 && node.m_shPliesLeft > 13)
        mask |= SH_SKIPWORSTWHITEMOVES;
    next.m_heurParams = ComputeHeurParams(next);
    if (mates(next))
        return true;
    if (!IsKingConfinementHeuristicActive(next, true))
        return false;
    constexpr uint32_t kKingConfinement = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    // The king confinement missed the mate: keep White's heavy pieces and
    // promoted men instead, and the black officer where it blocks.
    mask = (mask & ~kKingConfinement) | SH_SAVEQUEENROOK | SH_DONTLETPROMOTEDFIGUREMOVE;
    uint8_t guard = 255;
    if (blackOfficers > 0)
        if (const uint8_t s = SecondChanceGuardSquare(next); s != NO_SQUARE)
            guard = AddDontLetFigureUnblockSquare(next, s);
    next.m_heurParams = ComputeHeurParams(next);
    const bool bMated = mates(next);
    if (guard < 128)
        RemoveDontLetFigureUnblockSquare(next, guard, nullptr);
    return bMated;
}
