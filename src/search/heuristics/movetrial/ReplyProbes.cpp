#include "search/heuristics/movetrial/ReplyProbes.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/BlackReplyProbes.h"
#include "search/short/ShortSolvers.h"
#include "search/short/SingleEscape.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

namespace {

// Black to move after a White pass made while White was in check: Black
// could take the white king, so the checking man counts as free.
bool IsPassInCheck(const TChessboard& node)
{
    return node.m_lastMove.m_from == node.m_lastMove.m_to && node.m_pParent && node.m_pParent->m_whiteKingChecker >= 0;
}

// Some listed Black move, made on the child slot, cuts the line or leaves
// White without a mate in one.
bool AnyMoveNotMatedInOne(TChessboard& node, TMove* moves, uint8_t n)
{
    // Without the plies for White's answer no mate can follow: a move that
    // can be made holds (making it would leave the search's horizon).
    if (node.m_shPliesLeft < 2)
        return FilterLegalBlackMoves(node, moves, n) > 0;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        const TBlackMoveResult made = child.MakeBlackMove(moves[i], false);
        if (made == BLACK_MOVE_REFUTES || (made == BLACK_MOVE_MADE && !FindMateInOne(child)))
            return true;
    }
    return false;
}

uint8_t CountLegalMovesOf(TChessboard& node, int square, TMove* moves)
{
    return FilterLegalBlackMoves(node, moves, node.GenerateBlackMovesFromSquare(square, moves));
}

// The man on the square (Black to move), its moves unfiltered: the escape
// from a mate in one of the short tests over Black's replies.  Without the
// plies for White's answer a move that can be made holds.
bool HasMoveNotMatedInOne(TChessboard& node, int square)
{
    TMove moves[MOVE_LIST_SIZE];
    if (node.m_shPliesLeft < 2)
        return CountLegalMovesOf(node, square, moves) > 0;
    return HasBlackPieceEscapeFromMateInOne(node, square, false);
}

// The mobility probes' question for the officer on the square.
bool IsOfficerMobile(TChessboard& node, int square, bool bPassInCheck)
{
    if (bPassInCheck && node.m_pParent->m_whiteKingChecker == square)
        return true;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = CountLegalMovesOf(node, square, moves);
    if (n == 0)
        return false;
    return bPassInCheck || AnyMoveNotMatedInOne(node, moves, n);
}

// Counts the mobile officers, stopping at `limit`.
uint8_t CountMobileOfficers(TChessboard& node, uint8_t limit)
{
    if (node.IsWhiteToMove())
        return CountMobileOfficers(board_scratch::MakePassChild(node, node.WhiteKingSquare()), limit);
    const bool bPassInCheck = IsPassInCheck(node);
    uint8_t count = 0;
    for (int s = 0; s < 64 && count < limit; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackPiece(code) || PieceKind(code) == KIND_KING || PieceKind(code) == KIND_PAWN)
            continue;
        if (IsOfficerMobile(node, s, bPassInCheck))
            ++count;
    }
    return count;
}

} // namespace

TSingleDefence FindSingleBlackDefenceWithChecks(TChessboard& node, TMove* pReply)
{
    return static_cast<TSingleDefence>(FindSingleEscape(node, pReply, [](TChessboard& child) {
        return IsReplyMatedShortly(child) || TestMateByChecksShallow(child, 7);
    }));
}

bool HasPieceReplyNotMatedInOne(TChessboard& node, int square)
{
    if (square < 0 || square > 63 || !IsBlackPiece(node.m_squares[square]))
        return false;
    if (!node.IsWhiteToMove())
        return HasMoveNotMatedInOne(node, square);
    if (node.m_shPliesLeft < 1)
        return true;
    if (node.m_whiteKingChecker < 0)
        return HasMoveNotMatedInOne(board_scratch::MakePassChild(node, node.WhiteKingSquare()), square);
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateWhiteMovesOutOfCheck(moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();)
        if (walk.Move().m_to == square || !HasMoveNotMatedInOne(walk.Child(), square))
            return false;
    return true;
}

bool HasSafeMoveOfBlackPiece(TChessboard& node, int square)
{
    if (square < 0 || square > 63 || !IsBlackPiece(node.m_squares[square]) || node.IsWhiteToMove())
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateBlackMovesFromSquare(square, moves);
    TLegalBlackReplies walk(node, moves, n);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        if (!DoesLastMoveHangPiece(child) && !IsSingleBlackQueenOnLastMoveDiagonal(child) && !CompareCaptureValue(child) &&
            !FindMateInOne(child))
            return true;
    }
    return walk.Refuted();
}

bool HasBlackPieceWithSafeMove(TChessboard& node)
{
    if (node.IsWhiteToMove())
        return HasBlackPieceWithSafeMove(board_scratch::MakePassChild(node, node.WhiteKingSquare()));
    const bool bPassInCheck = IsPassInCheck(node);
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackPiece(code) || PieceKind(code) == KIND_KING)
            continue;
        if (bPassInCheck) {
            TMove moves[MOVE_LIST_SIZE];
            if (node.m_pParent->m_whiteKingChecker == s || CountLegalMovesOf(node, s, moves) > 0)
                return true;
        } else if (HasSafeMoveOfBlackPiece(node, s)) {
            return true;
        }
    }
    return false;
}

uint8_t CountMobileBlackPieces(TChessboard& node)
{
    return CountMobileOfficers(node, 127);
}

bool HasMobileBlackPiece(TChessboard& node)
{
    return CountMobileOfficers(node, 1) != 0;
}

bool CanBlackHoldAfterWhiteMove(TChessboard& node)
{
    // The replies are judged without the forced-mate switch.
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    if (mask & SH_FINDFORCEDMATE) {
        node.m_specialHeuristics &= ~SH_FINDFORCEDMATE;
        node.m_heurParams = ComputeHeurParams(node);
    }
    const bool bHolds = HasBlackEscapingReply(node);
    node.m_specialHeuristics = mask;
    node.m_heurParams = params;
    return bHolds;
}
