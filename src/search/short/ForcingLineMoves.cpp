#include "search/short/ForcingLineMoves.h"

#include "board/movegen/BoardScratch.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/reach/BlackCaptureValue.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/NodeTests.h"
#include "search/short/QuickMateMoves.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

namespace {

using board_scratch::IsNextTo;
using board_scratch::TLiftedMan;

// The black man a White move takes (a black pawn for en passant), or EMPTY.
TPieceCode CapturedBy(const TChessboard& b, const TMove& m)
{
    if (m.m_from == m.m_to)
        return EMPTY;
    if (b.m_squares[m.m_to] != EMPTY)
        return b.m_squares[m.m_to];
    const bool bEnPassant = b.m_squares[m.m_from] == WHITE_PAWN && SquareFile(m.m_from) != SquareFile(m.m_to);
    return bEnPassant ? BLACK_PAWN : EMPTY;
}

// White, in the node before its move, can take a black queen: by the king
// onto a square Black does not guard, or (out of check, or when the queen
// is the checker) by any man.
bool CanTakeBlackQueen(TChessboard& b)
{
    const int checker = b.m_whiteKingChecker;
    for (int s = 0; s < 64; ++s) {
        if (b.m_squares[s] != BLACK_QUEEN)
            continue;
        if (IsNextTo(b.WhiteKingSquare(), s)) {
            TLiftedMan king(b, b.WhiteKingSquare());
            if (!IsSquareAttackedByBlack(b, SquareFile(s), SquareRank(s)))
                return true;
        }
        uint8_t taker;
        if ((checker == NO_CHECK || checker == s) && b.FindWhitePieceAttackingSquare(SquareFile(s), SquareRank(s), &taker))
            return true;
    }
    return false;
}

// The quiet move's threat rule: true when the move is to be followed.
bool CarriesThreat(TChessboard& node, TChessboard& child, const TMove& m, TPieceCode captured)
{
    const int blackOfficers = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    bool bMateInOne = captured == EMPTY || node.m_nWhiteQueens + node.m_nWhiteRooks == 0 || blackOfficers > 4;
    if (!bMateInOne) {
        const int kind = captured & KIND_MASK;
        const bool bLesser = kind == KIND_PAWN || kind == KIND_BISHOP || kind == KIND_KNIGHT;
        bMateInOne = bLesser && CanTakeBlackQueen(node);
    }
    if (!bMateInOne)
        bMateInOne = CanBlackTakeMovedMan(child, m.m_to);
    return bMateInOne ? IsMateInOneAfterBlackPass(child) : IsMateInTwoAfterBlackPass(child);
}

// The shortage rule: Black, weaker in material, keeps too few king squares.
bool LeavesBlackShort(TChessboard& child, const TMove& m, TPieceCode captured)
{
    if (child.m_shPliesLeft <= 2 || BlackMaterial(child) >= WhiteMaterial(child))
        return false;
    const int flights = CountFlightsWithKingLifted(child);
    const int kind = captured & KIND_MASK;
    const bool bOfficer = captured != EMPTY && kind != KIND_PAWN;
    const int allowed = captured != EMPTY && (bOfficer || IsSoleGuardOfBlackPromotion(child, m.m_to)) ? 1 : 0;
    return flights <= allowed && FindCapturableWhitePiece(child) == 255 && HasBlackSafeMoveAfterPass(child) == (flights != 0);
}

// A short mate after the reply: searched to the child's plies, at most five.
bool IsShortMate(TChessboard& child)
{
    const int plies = child.m_shPliesLeft;
    if (plies <= 1)
        return FindMateInOne(child);
    if (plies <= 3)
        return FindMateInTwo(child);
    if (plies <= 5)
        return ProbeNodeWithRegisterB(child) != 0;
    TChessboard& capped = child.m_pContext->Slot(child.m_shPliesLeft);
    capped = child;
    capped.m_pParent = child.m_pParent;
    capped.m_shPliesLeft = 5;
    return ProbeNodeWithRegisterB(capped) != 0;
}

} // namespace

uint8_t SelectWhiteThreatMoves(TChessboard& node, TMove* out)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t count = GenerateWhiteMovesBySquare(node, moves);
    uint8_t n = 0;
    for (TLegalWhiteMoves walk(node, moves, count); walk.Next();) {
        const TPieceCode captured = CapturedBy(node, moves[walk.Index()]);
        const TMove& m = walk.Move();
        TChessboard& child = walk.Child();
        bool bTake = false;
        if (child.m_blackKingChecker == NO_CHECK && !child.HasSingleBlackLegalMove())
            bTake = CarriesThreat(node, child, m, captured);
        if (!bTake)
            bTake = LeavesBlackShort(child, m, captured);
        if (bTake && n < MAX_MOVES)
            out[n++] = moves[walk.Index()];
    }
    return n;
}

uint8_t FindUniqueBlackDefence(TChessboard& node, TMove& defence)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t count = GenerateBlackMovesBySquare(node, replies);
    int found = 0;
    TLegalBlackReplies walk(node, replies, count);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        if (FindMateInOne(child) || IsShortMate(child))
            continue;
        if (++found > 1)
            return 0;
        defence = walk.Reply();
    }
    return walk.Refuted() || found != 1 ? 0 : 1;
}

uint8_t FindOnlyBlackReply(TChessboard& node, TMove& defence)
{
    if (CountFlightsWithKingLifted(node) > 1)
        return 0;
    const int checker = node.m_blackKingChecker;
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t count = GenerateBlackMovesBySquare(node, replies);
    int found = 0;
    TLegalBlackReplies walk(node, replies, count);
    while (walk.Next()) {
        const TMove& reply = walk.Reply();
        TChessboard& child = walk.Child();
        const bool bDefence = checker == NO_CHECK || reply.m_to == checker ||
                              node.m_squares[reply.m_from] == BLACK_KING || !FindMateInOne(child);
        if (!bDefence)
            continue;
        if (++found > 1)
            return 0;
        defence = reply;
    }
    return walk.Refuted() || found != 1 ? 0 : 1;
}
