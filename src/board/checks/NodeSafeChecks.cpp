#include <algorithm>

#include "board/checks/MovingPieceCapture.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"

using namespace geometry;
using board_scratch::MakePassChild;
using board_scratch::TLiftedMan;

bool TChessboard::IsSquareSafeFromBlack(int s)
{
    const int k = BlackKingSquare();
    const bool nextToKing = SquareDistance(s, k) == 1;
    const bool kingCannotTake = !nextToKing || IsAttackedWithSquareVacated(s & 7, s >> 3, k);
    if (m_blackKingChecker != NO_CHECK && m_blackKingChecker != s)
        return kingCannotTake; // Black must answer another check first
    uint8_t taker;
    return kingCannotTake && !FindBlackPieceReachingSquare(s & 7, s >> 3, &taker);
}

bool TChessboard::CanBlackTakeCheckingMan()
{
    const int t = m_lastMove.m_to;
    if (!IsSquareSafeFromBlack(t))
        return true;
    if (m_blackKingChecker != NO_CHECK && m_blackKingChecker != t)
        return false;
    // A double step that checks may be taken en passant.
    return CanBlackTakeEnPassantOn(t);
}

bool TChessboard::CanBlackTakeEnPassantOn(int s)
{
    if (m_squares[s] != WHITE_PAWN || m_lastMove.m_to != s || m_lastMove.m_from != s - 16 || (s >> 3) != 3)
        return false;
    for (int df : {-1, 1}) {
        const int f = (s & 7) + df;
        if (f < 0 || f > 7 || m_squares[f + 24] != BLACK_PAWN)
            continue;
        const TMove capture = PackMove(static_cast<uint8_t>(f + 24), static_cast<uint8_t>(s - 8));
        if (!IsBlackEnPassantIllegal(capture))
            return true;
    }
    return false;
}

bool TChessboard::RepeatsEarlierPositionWithin(uint16_t horizon) const
{
    const TChessboard* earlier = FindRepeatedAncestor(4, SEARCH_STACK_SLOTS);
    if (!earlier)
        return false;
    const uint16_t plies = earlier->m_shPliesLeft;
    return ((plies ^ m_shPliesLeft) & 1) == 0 && plies != 0 && plies <= horizon;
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
        square < 0 ? node.GenerateWhiteCheckingMoves(moves) : node.GenerateWhiteCheckingMovesOfPiece(square, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker == NO_CHECK)
            continue;
        if (horizon && child.RepeatsEarlierPositionWithin(horizon))
            continue;
        if (!child.CanBlackTakeCheckingMan())
            return true;
    }
    return false;
}

} // namespace

bool TChessboard::CanWhitePieceGiveSafeCheck(int square, uint16_t horizon)
{
    if (square < 0 || square > 63 || !(m_squares[square] & COLOR_WHITE))
        return false;
    return ProbeSafeChecks(*this, square, horizon);
}

bool TChessboard::CanWhiteGiveSafeCheck(uint16_t horizon)
{
    return ProbeSafeChecks(*this, -1, horizon);
}

bool TChessboard::CanWhitePieceGiveSafeCheckStatic(int square)
{
    if (square < 0 || square > 63 || !(m_squares[square] & COLOR_WHITE) || !m_pContext)
        return false;
    if (!IsWhiteToMove()) {
        if (m_blackKingChecker != NO_CHECK || m_shPliesLeft < 1)
            return false;
        return MakePassChild(*this, BlackKingSquare()).CanWhitePieceGiveSafeCheckStatic(square);
    }
    TMove moves[MOVE_LIST_SIZE];
    const int n = FilterLegalWhiteMoves(moves, GenerateWhiteCheckingMovesOfPiece(square, moves));
    // Judged on the unchanged node: the moving man lifted, the checking man
    // taken to be the one that moved.
    for (int i = 0; i < n; ++i) {
        const int t = moves[i].m_to;
        if (moves[i].m_from == square && !CanBlackCaptureMovingPiece(*this, t & 7, t >> 3, square))
            return true;
    }
    return false;
}

uint8_t TChessboard::CollectSafeCheckingPieces(TSquareList& list)
{
    for (int s = 0; s < 64 && list.m_nCount < TSquareList::CAPACITY; ++s) {
        const TPieceCode code = m_squares[s];
        if (!(code & COLOR_WHITE) || code == WHITE_KING || code == WHITE_PAWN || list.Holds(static_cast<uint8_t>(s)))
            continue;
        if (CanWhitePieceGiveSafeCheckStatic(s))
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

bool TChessboard::CanSeventhRankPawnPromoteSafely(int p, bool bCapturesOnly)
{
    const int x = p & 7;
    int targets[3];
    int n = 0;
    bool captureOnly[3] = {};
    if (m_whiteKingChecker == NO_CHECK) {
        if (!bCapturesOnly && m_squares[p + 8] == EMPTY)
            targets[n++] = p + 8;
        if (x > 0 && (m_squares[p + 7] & COLOR_BLACK))
            captureOnly[n] = true, targets[n++] = p + 7;
        if (x < 7 && (m_squares[p + 9] & COLOR_BLACK))
            captureOnly[n] = true, targets[n++] = p + 9;
    } else if (m_whiteKingChecker != DOUBLE_CHECK) {
        if ((x > 0 && m_whiteKingChecker == p + 7) || (x < 7 && m_whiteKingChecker == p + 9))
            targets[n++] = m_whiteKingChecker;
    }
    for (int i = 0; i < n; ++i) {
        const int s = targets[i];
        bool safe;
        {
            TLiftedMan pawn(*this, p);
            safe = IsSquareSafeFromBlack(s);
            if (!safe && captureOnly[i] && CanWhitePawnCaptureOn(s & 7, 7)) {
                // The supporting pawn retakes: at most one black attacker.
                const int u = s == p + 7 ? p - 2 : p + 2;
                uint8_t attackers[32];
                m_squares[u] = EMPTY;
                const int count = ListBlackPiecesAttackingSquare(s & 7, 7, attackers);
                m_squares[u] = WHITE_PAWN;
                if (count <= 1)
                    return true;
            }
        }
        if (safe && MayWhitePawnGo(*this, p, s))
            return true;
    }
    return false;
}

bool TChessboard::HasSafeWhitePromotion()
{
    for (int p = 48; p < 56; ++p)
        if (m_squares[p] == WHITE_PAWN && CanSeventhRankPawnPromoteSafely(p))
            return true;
    return false;
}

bool TChessboard::HasNoCastlingOrPassRights() const
{
    return (m_moveFlags & MF_ONE_COLOR_MASK) == 0 && CastlingRightsValue(true) == 0 && CastlingRightsValue(false) == 0;
}

bool TChessboard::IsFreeOfCastlingAndEnPassant() const
{
    return HasNoCastlingOrPassRights() && !IsEnPassantOpen();
}

uint8_t TChessboard::FindGuardedFigureIndex(int square) const
{
    // Unused entries hold 255: "no square" must not find them.  The list
    // means nothing while the switch is off, and only the entries the
    // solving state counts are figures.
    if (square < 0 || square > 63 || !(m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return 255;
    const int count = m_pContext ? std::min<int>(m_pContext->Fields().m_guardedFigures.m_nCount, 8) : 8;
    for (int i = 0; i < count; ++i)
        if (m_dontLetFigureUnblockSquares[i] == square)
            return static_cast<uint8_t>(i);
    return 255;
}

bool TChessboard::IsBlackPawnStuck(int square, bool bRequirePawn) const
{
    if ((bRequirePawn && m_squares[square] != BLACK_PAWN) || square < 8)
        return false;
    const int below = square - 8;
    if (m_squares[below] == EMPTY && !IsBlackPawnStuck(below, false))
        return false;
    const int f = square & 7;
    for (int df : {-1, 1}) {
        if (f + df < 0 || f + df > 7)
            continue;
        const int target = below + df;
        if ((m_squares[target] & COLOR_WHITE) && !(m_squares[square + df] & COLOR_WHITE) &&
            !IsBlackPawnStuck(target, false))
            return false;
    }
    return true;
}
