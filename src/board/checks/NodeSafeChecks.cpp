#include "board/checks/NodeSafeChecks.h"

#include <algorithm>

#include "board/checks/MovingPieceCapture.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "board/checks/CheckingMoves.h"
#include "board/nodetests/RegisterKey.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace geometry;
using board_scratch::MakePassChild;
using board_scratch::TLiftedMan;

bool IsSquareSafeFromBlack(TChessboard& node, int s)
{
    const int k = node.BlackKingSquare();
    const bool nextToKing = SquareDistance(s, k) == 1;
    const bool kingCannotTake = !nextToKing || IsAttackedWithSquareVacated(node, s & 7, s >> 3, k);
    if (node.m_blackKingChecker != NO_CHECK && node.m_blackKingChecker != s)
        return kingCannotTake; // Black must answer another check first
    uint8_t taker;
    return kingCannotTake && !node.FindBlackPieceReachingSquare(s & 7, s >> 3, &taker);
}

bool CanBlackTakeCheckingMan(TChessboard& node)
{
    const int t = node.m_lastMove.m_to;
    if (!IsSquareSafeFromBlack(node, t))
        return true;
    if (node.m_blackKingChecker != NO_CHECK && node.m_blackKingChecker != t)
        return false;
    // A double step that checks may be taken en passant.
    return CanBlackTakeEnPassantOn(node, t);
}

bool CanBlackTakeEnPassantOn(TChessboard& node, int s)
{
    if (node.m_squares[s] != WHITE_PAWN || node.m_lastMove.m_to != s || node.m_lastMove.m_from != s - 16 || (s >> 3) != 3)
        return false;
    for (int df : {-1, 1}) {
        const int f = (s & 7) + df;
        if (f < 0 || f > 7 || node.m_squares[f + 24] != BLACK_PAWN)
            continue;
        const TMove capture = PackMove(static_cast<uint8_t>(f + 24), static_cast<uint8_t>(s - 8));
        if (!node.IsBlackEnPassantIllegal(capture))
            return true;
    }
    return false;
}

bool RepeatsEarlierPositionWithin(const TChessboard& node, uint16_t horizon)
{
    const TChessboard* earlier = node.FindRepeatedAncestor(4, SEARCH_STACK_SLOTS);
    if (!earlier)
        return false;
    const uint16_t plies = earlier->m_shPliesLeft;
    return ((plies ^ node.m_shPliesLeft) & 1) == 0 && plies != 0 && plies <= horizon;
}

namespace {

// The safe-check probe: White's checking moves (of the man on `square`, or
// of every man when square < 0), each made on the child slot; a move that
// repeats a position within the horizon (0: no repetition rule) is passed
// over; the first whose checking man Black cannot take answers true.  With
// Black to move the question is asked after a Black pass, without the
// repetition rule; Black in check cannot pass and gets false.
bool ProbeSafeChecks(TChessboard& node, int square, uint16_t horizon)
{
    if (!node.m_pContext || node.m_shPliesLeft < 1)
        return false;
    if (!node.IsWhiteToMove()) {
        if (node.m_blackKingChecker != NO_CHECK)
            return false;
        return ProbeSafeChecks(MakePassChild(node, node.BlackKingSquare()), square, 0);
    }
    TMove moves[MOVE_LIST_SIZE];
    const int n =
        square < 0 ? GenerateWhiteCheckingMoves(node, moves) : GenerateWhiteCheckingMovesOfPiece(node, square, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker == NO_CHECK)
            continue;
        if (horizon && RepeatsEarlierPositionWithin(child, horizon))
            continue;
        if (!CanBlackTakeCheckingMan(child))
            return true;
    }
    return false;
}

} // namespace

bool CanWhitePieceGiveSafeCheck(TChessboard& node, int square, uint16_t horizon)
{
    if (square < 0 || square > 63 || !(node.m_squares[square] & COLOR_WHITE))
        return false;
    return ProbeSafeChecks(node, square, horizon);
}

bool CanWhiteGiveSafeCheck(TChessboard& node, uint16_t horizon)
{
    return ProbeSafeChecks(node, -1, horizon);
}

bool CanWhitePieceGiveSafeCheckStatic(TChessboard& node, int square)
{
    if (square < 0 || square > 63 || !(node.m_squares[square] & COLOR_WHITE) || !node.m_pContext)
        return false;
    if (!node.IsWhiteToMove()) {
        if (node.m_blackKingChecker != NO_CHECK || node.m_shPliesLeft < 1)
            return false;
        return CanWhitePieceGiveSafeCheckStatic(MakePassChild(node, node.BlackKingSquare()), square);
    }
    TMove moves[MOVE_LIST_SIZE];
    const int n = FilterLegalWhiteMoves(node, moves, GenerateWhiteCheckingMovesOfPiece(node, square, moves));
    // Judged on the unchanged node: the moving man lifted, the checking man
    // taken to be the one that moved.
    for (int i = 0; i < n; ++i) {
        const int t = moves[i].m_to;
        if (moves[i].m_from == square && !CanBlackCaptureMovingPiece(node, t & 7, t >> 3, square))
            return true;
    }
    return false;
}

uint8_t CollectSafeCheckingPieces(TChessboard& node, TSquareList& list)
{
    for (int s = 0; s < 64 && list.m_nCount < TSquareList::CAPACITY; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!(code & COLOR_WHITE) || code == WHITE_KING || code == WHITE_PAWN || list.Holds(static_cast<uint8_t>(s)))
            continue;
        if (CanWhitePieceGiveSafeCheckStatic(node, s))
            list.m_squares[list.m_nCount++] = static_cast<uint8_t>(s);
    }
    return list.m_nCount;
}

namespace {

// The white pawn on p may go to s: not pinned off the line, or along it.
bool MayWhitePawnGo(const TChessboard& b, int p, int s)
{
    return !attacker_scan::IsPinnedFor<true>(b, p, s);
}

} // namespace

bool CanSeventhRankPawnPromoteSafely(TChessboard& node, int p, bool bCapturesOnly)
{
    const int x = p & 7;
    int targets[3];
    int n = 0;
    bool captureOnly[3] = {};
    if (node.m_whiteKingChecker == NO_CHECK) {
        if (!bCapturesOnly && node.m_squares[p + 8] == EMPTY)
            targets[n++] = p + 8;
        if (x > 0 && (node.m_squares[p + 7] & COLOR_BLACK))
            captureOnly[n] = true, targets[n++] = p + 7;
        if (x < 7 && (node.m_squares[p + 9] & COLOR_BLACK))
            captureOnly[n] = true, targets[n++] = p + 9;
    } else if (node.m_whiteKingChecker != DOUBLE_CHECK) {
        if ((x > 0 && node.m_whiteKingChecker == p + 7) || (x < 7 && node.m_whiteKingChecker == p + 9))
            targets[n++] = node.m_whiteKingChecker;
    }
    for (int i = 0; i < n; ++i) {
        const int s = targets[i];
        bool safe;
        {
            TLiftedMan pawn(node, p);
            safe = IsSquareSafeFromBlack(node, s);
            if (!safe && captureOnly[i] && node.CanWhitePawnCaptureOn(s & 7, 7)) {
                // The supporting pawn retakes: at most one black attacker.
                const int u = s == p + 7 ? p - 2 : p + 2;
                uint8_t attackers[32];
                node.m_squares[u] = EMPTY;
                const int count = node.ListBlackPiecesAttackingSquare(s & 7, 7, attackers);
                node.m_squares[u] = WHITE_PAWN;
                if (count <= 1)
                    return true;
            }
        }
        if (safe && MayWhitePawnGo(node, p, s))
            return true;
    }
    return false;
}

bool HasSafeWhitePromotion(TChessboard& node)
{
    for (int p = 48; p < 56; ++p)
        if (node.m_squares[p] == WHITE_PAWN && CanSeventhRankPawnPromoteSafely(node, p))
            return true;
    return false;
}

bool HasNoCastlingOrPassRights(const TChessboard& node)
{
    return (node.m_moveFlags & MF_ONE_COLOR_MASK) == 0 && node.CastlingRightsValue(true) == 0 && node.CastlingRightsValue(false) == 0;
}

bool IsFreeOfCastlingAndEnPassant(const TChessboard& node)
{
    return HasNoCastlingOrPassRights(node) && !IsEnPassantOpen(node);
}

uint8_t FindDontLetFigureUnblockSquare(const TChessboard& node, int square)
{
    // Unused entries hold 255: "no square" must not find them.  Only the
    // entries the solving state counts are figures.
    if (square < 0 || square > 63)
        return 255;
    const int count = node.m_pContext ? std::min<int>(node.m_pContext->Fields().m_guardedFigures.m_nCount, 8) : 8;
    for (int i = 0; i < count; ++i)
        if (node.m_dontLetFigureUnblockSquares[i] == square)
            return static_cast<uint8_t>(i);
    return 255;
}

uint8_t FindGuardedFigureIndex(const TChessboard& node, int square)
{
    // With the switch off the list is not in force, whatever it still holds.
    if (!(node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return 255;
    return FindDontLetFigureUnblockSquare(node, square);
}

bool IsBlackPawnStuck(const TChessboard& node, int square, bool bRequirePawn)
{
    if ((bRequirePawn && node.m_squares[square] != BLACK_PAWN) || square < 8)
        return false;
    const int below = square - 8;
    if (node.m_squares[below] == EMPTY && !IsBlackPawnStuck(node, below, false))
        return false;
    const int f = square & 7;
    for (int df : {-1, 1}) {
        if (f + df < 0 || f + df > 7)
            continue;
        const int target = below + df;
        if ((node.m_squares[target] & COLOR_WHITE) && !(node.m_squares[square + df] & COLOR_WHITE) &&
            !IsBlackPawnStuck(node, target, false))
            return false;
    }
    return true;
}
