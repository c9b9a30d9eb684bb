#include "search/heuristics/seasnake/OfficerMobility.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "search/heuristics/common/DefendingBlackMen.h"
#include "search/heuristics/common/PromotionResource.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/figures/ScratchPlyChecks.h"

namespace {

bool IsOfficer(TPieceCode code)
{
    return IsBlackPiece(code) && code != BLACK_KING && code != BLACK_PAWN && code != BLOCKED_BLACK_PAWN;
}

TChessboard& AfterWhitePass(TChessboard& node)
{
    return board_scratch::MakePassChild(node, node.WhiteKingSquare());
}

// White to move: Black has a check that White must meet.
bool CanBlackCheckAfter(TChessboard& node)
{
    return HasUncapturableBlackCheck(node);
}

} // namespace

uint8_t CountSafelyMobileBlackOfficers(TChessboard& node)
{
    // A move that refutes at once or only leaves the officer hanging makes it
    // doubtful: the first doubtful officer is given the benefit of the doubt
    // against Black, every later one counts.
    const auto judge = [](TChessboard& child, TBlackMoveResult result, bool& bCounts, bool& bDoubtful) {
        if (result == BLACK_MOVE_REFUTES) {
            bDoubtful = true;
            return true;
        }
        if (FindMateInOne(child) || CanWhiteForcePromotion(child))
            return false;
        if (DoesLastMoveHangPiece(child)) {
            bDoubtful = true;
            return false;
        }
        bCounts = true;
        return true;
    };
    TDefenceCountRules rules;
    rules.bNeedsPlies = false;
    rules.bDoubleCheckToo = true;
    return CountDefendingBlackMen(node, IsOfficer, 127, judge, rules);
}

uint8_t CountSafeMovesOfBlackPiece(TChessboard& node, int square)
{
    if (square < 0 || square > 63 || !IsBlackPiece(node.m_squares[square]) || node.IsWhiteToMove())
        return 0;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateBlackMovesFromSquare(square, moves);
    uint8_t safe = 0;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove made = moves[i];
        const TBlackMoveResult result = child.MakeBlackMove(made, false);
        if (result == BLACK_MOVE_REFUTES ||
            (result == BLACK_MOVE_MADE && !DoesLastMoveHangPiece(child) && !IsSingleBlackQueenOnLastMoveDiagonal(child) &&
             !FindMateInOne(child)))
            ++safe;
    }
    return safe;
}

uint8_t CountSafeMovesOfBlackPieceAfterWhite(TChessboard& node, int square)
{
    if (!node.IsWhiteToMove())
        return CountSafeMovesOfBlackPiece(node, square);
    if (node.m_whiteKingChecker == NO_CHECK)
        return CountSafeMovesOfBlackPiece(AfterWhitePass(node), square);
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateWhiteMovesOutOfCheck(moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        if (moves[i].m_to == square || CountSafeMovesOfBlackPiece(child, square) == 0)
            return 0;
    }
    return 1;
}

bool CanBlackKeepCheckingWhiteKing(TChessboard& node)
{
    if (!node.IsWhiteToMove()) {
        if (node.m_blackKingChecker != NO_CHECK)
            return false;
        return CanBlackKeepCheckingWhiteKing(board_scratch::MakePassChild(node, node.BlackKingSquare()));
    }
    if (node.m_whiteKingChecker == NO_CHECK && !CanBlackCheckAfter(node))
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateWhiteMovesFromSquare(node.WhiteKingSquare(), moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (!CanBlackCheckAfter(child))
            return false;
    }
    return true;
}
