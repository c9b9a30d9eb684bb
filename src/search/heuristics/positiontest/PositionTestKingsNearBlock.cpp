// The SH_AREKINGSNEAR block of the position test: the mate is taken to need
// the white king, so a white king too far away to take part in the moves
// left cuts the line, unless White wins by material or mates at once.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/predicates/pawns/PromotionWins.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/KingZone.h"

namespace {

using endgame_material::IsCorner;
using endgame_material::WhiteOfficers;

} // namespace

// White with two officers and a pawn wins against a lone king whose pawn runs
// home in time, or after taking Black's last man.
bool IsPawnEndingWonForWhite(TChessboard& node)
{
    if (!node.m_nWhitePawns || WhiteOfficers(node) < 2)
        return false;
    const int blackMen = 1 + node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights + node.m_nBlackPawns;
    if (blackMen == 1)
        return CanPawnPromoteAgainstBareKing(node);
    if (blackMen != 2)
        return false;
    TMove moves[64];
    for (int s = 0; s < 64; ++s) {
        if (!(node.m_squares[s] & COLOR_WHITE))
            continue;
        const uint8_t n = node.GenerateWhiteMovesFromSquare(s, moves);
        for (int i = 0; i < n; ++i) {
            if (!(node.m_squares[moves[i].m_to] & COLOR_BLACK))
                continue; // only a capture can leave the king alone
            TChessboard& child = CopyToChildSlot(node);
            TMove move = moves[i];
            if (child.MakeWhiteMove(move) && CanPawnPromoteAgainstBareKing(child))
                return true;
        }
    }
    return false;
}

int8_t TestKingsNearBlock(TChessboard& node, TMove*, bool&)
{
    // A promotion just made is given its chance.
    if (node.m_pParent && (node.m_pParent->m_lastMove.m_flags & 0x1F))
        return PT_CONTINUE;
    if (node.m_nWhiteQueens) {
        if (node.m_nWhiteQueens > 1 || node.m_nWhiteRooks || node.m_nWhiteBishops || node.m_nWhiteKnights)
            return PT_CONTINUE;
        if (HasSafeSeventhRankPromotion(node))
            return PT_CONTINUE;
    }
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    const int movesLeft = (node.m_shPliesLeft + 1) / 2;
    if (SquareDistance(wk, bk) <= SolveStateOf(node).m_shQuickerMateShortening + 1 + movesLeft)
        return PT_CONTINUE;
    if (IsPawnEndingWonForWhite(node))
        return PT_CONTINUE;

    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    const bool bEdge = node.BlackKingEdgeDistance() == 0;
    if (bEdge && kr > 1 && HasWhitePawnInRect(node, kf - 1 < 0 ? 0 : kf - 1, kr <= 5 ? 1 : kr - 3, kf + 1 > 7 ? 7 : kf + 1, kr - 1) &&
        CollectWhiteAttackersOfBlackKingZone(node) >= 3)
        return PT_CONTINUE;

    const bool bCorner = IsCorner(bk);
    if (node.m_nWhiteQueens && node.m_nBlackRooks == 1 && !node.m_nBlackQueens && !node.m_nBlackBishops && !node.m_nBlackKnights &&
        bEdge) {
        bool bMate = false;
        if (!bCorner) {
            bMate = FindMateInOne(node);
            if (!bMate)
                return PT_REJECTED;
        }
        int rook = 0;
        while (rook < 64 && node.m_squares[rook] != BLACK_ROOK)
            ++rook;
        if (rook < 64 && SquareDistance(rook, bk) <= 1)
            return bMate ? PT_PASSES : PT_CONTINUE;
    }
    if (!bCorner && HasKingFlightSquare(node, kf, kr))
        return PT_REJECTED;
    return FindMateInOne(node) ? PT_PASSES : PT_REJECTED;
}
