// The king hunt: Black's king far from White's, with heavy black pieces that
// cannot hold it, and the forcing line of single defences that leads there.

#include "search/heuristics/preselection/KingHuntPattern.h"

#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/predicates/figures/TrappedWhitePieces.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ForcingLineMoves.h"
#include "board/checks/CheckingMoveExistence.h"
#include "board/checks/CheckingMoves.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/AttackTests.h"

namespace {

// Under SH_DONTLETFIGUREUNBLOCK one of the guarded figures can still move.
bool HasMobileGuardedFigure(TChessboard& node)
{
    const int count = SolveStateOf(node).m_guardedFigures.m_nCount;
    for (int i = 0; i < count && i < 8; ++i) {
        const uint8_t s = node.m_dontLetFigureUnblockSquares[i];
        if (!(s & 0x80) && EvaluateBlackPieceMobility(node, s) != 0)
            return true;
    }
    return false;
}

// The white king has a walk to the black king over squares it may use: free
// of white men, not on Black's forced king line, and not held by a black man
// other than the king unless a pawn would promote there.
bool HasWhiteKingWalkToBlackKing(TChessboard& node)
{
    const int blackKing = node.BlackKingSquare(), whiteKing = node.WhiteKingSquare();
    const TSquareList64& excluded = SolveStateOf(node).m_kingPathSquares;
    uint8_t map[64];
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (IsWhitePiece(code) && code != WHITE_KING)
            map[s] = 0;
        else if (s == blackKing)
            map[s] = 1;
        else
            map[s] = !excluded.Holds(s) && (!IsSquareAttackedByBlackExceptKing(node, SquareFile(s), SquareRank(s)) ||
                                             CanPawnPromoteOnSquare(node, s) != 0);
    }
    uint8_t route[64];
    return FindKingPath(node, whiteKing, blackKing, map, route) > 0;
}

bool HasBlackPawnReplyBesideKing(TChessboard& node)
{
    const int blackKing = node.BlackKingSquare();
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == BLACK_PAWN && SquareDistance(s, blackKing) == 1 && HasPieceReplyNotMatedInOne(node, s))
            return true;
    return false;
}

} // namespace

bool IsBlackKingFarFromWhiteKing(TChessboard& node, bool bGuarded)
{
    if (!node.m_pContext || node.m_nBlackRooks + node.m_nBlackQueens == 0)
        return false;
    const bool bGuardedFigures = (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) != 0;
    if (bGuarded && !bGuardedFigures)
        return false;
    if (SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) <= 3 ||
        !HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank) || !CanWhiteGiveSafeCheck(node, 0))
        return false;
    if (bGuardedFigures && !HasMobileGuardedFigure(node))
        return false;
    int tied = CountShutInWhitePieces(node);
    if (tied == 0)
        tied = AreBlackSecondRankPawnsBlocked(node) ? 1 : 0;
    const int officers = node.m_nWhiteKnights + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens;
    if (officers > tied + 2 || CountMobileBlackOfficers(node) >= 2)
        return false;
    if (!HasWhiteKingWalkToBlackKing(node))
        return false;
    // Black's checks are judged one ply on, where Black would give them.
    --node.m_shPliesLeft;
    const bool bBlackChecks = HasBlackCheckingMove(node);
    ++node.m_shPliesLeft;
    return !bBlackChecks && !HasBlackPawnReplyBesideKing(node);
}

bool IsMateInOneForAnyWhiteMove(TChessboard& node, int depth)
{
    if (!node.m_pContext || node.m_shPliesLeft <= 3)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = depth > 1 ? SelectWhiteThreatMoves(node, moves) : GenerateWhiteCheckingMoves(node, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        TMove defence {};
        if ((depth > 1 ? FindUniqueBlackDefence(child, defence) : FindOnlyBlackReply(child, defence)) != 1)
            continue;
        TChessboard& after = CopyToChildSlot(child);
        if (after.MakeBlackMove(defence, false) != BLACK_MOVE_MADE)
            continue;
        if (IsBlackKingFarFromWhiteKing(after, true) || (depth > 0 && IsMateInOneForAnyWhiteMove(after, depth - 1)))
            return true;
    }
    return false;
}
