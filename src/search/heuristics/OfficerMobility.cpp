#include "search/heuristics/OfficerMobility.h"

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"
#include "board/predicates/CapturePredicates.h"
#include "board/predicates/TrialPredicates.h"
#include "search/heuristics/TrialReplyTests.h"
#include "search/heuristics/TrialServices.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"

namespace {

bool IsOfficer(TPieceCode code)
{
    return IsBlackPiece(code) && code != BLACK_KING && code != BLACK_PAWN && code != BLOCKED_BLACK_PAWN;
}

int CheckModeSquare(const TChessboard& node)
{
    return node.m_lastMove.m_from == node.m_lastMove.m_to && node.m_pParent ? node.m_pParent->m_whiteKingChecker : -1;
}

uint8_t LegalMovesOf(TChessboard& node, int s, TMove* moves)
{
    return node.FilterLegalBlackMoves(moves, node.GenerateBlackMovesFromSquare(s, moves));
}

TChessboard& AfterWhitePass(TChessboard& node)
{
    return board_scratch::MakePassChild(node, node.WhiteKingSquare());
}

enum class TOfficerVerdict : uint8_t { Good, Doubtful, Idle };

TOfficerVerdict JudgeOfficer(TChessboard& node, int s)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = LegalMovesOf(node, s, moves);
    bool bHanging = false;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove made = moves[i];
        const TBlackMoveResult result = child.MakeBlackMove(made, false);
        if (result == BLACK_MOVE_REFUSED)
            continue;
        if (result == BLACK_MOVE_REFUTES)
            return TOfficerVerdict::Doubtful;
        if (FindMateInOne(child) || CanWhiteForcePromotion(child))
            continue;
        if (IsLastMovedPieceHanging(child)) {
            bHanging = true;
            continue;
        }
        return TOfficerVerdict::Good;
    }
    return bHanging ? TOfficerVerdict::Doubtful : TOfficerVerdict::Idle;
}

// White to move: Black has a check that White must meet.
bool CanBlackCheckAfter(TChessboard& node)
{
    return TestBlackRepliesRecursively(node);
}

} // namespace

uint8_t CountSafelyMobileBlackOfficers(TChessboard& node)
{
    if (node.IsWhiteToMove())
        return CountSafelyMobileBlackOfficers(AfterWhitePass(node));
    const int checker = CheckModeSquare(node);
    uint8_t count = 0;
    bool bDoubtSpent = false;
    for (int s = 0; s < 64 && count < 127; ++s) {
        if (!IsOfficer(node.m_squares[s]))
            continue;
        if (checker >= 0) {
            TMove moves[MOVE_LIST_SIZE];
            count += s == checker || LegalMovesOf(node, s, moves) > 0;
            continue;
        }
        switch (JudgeOfficer(node, s)) {
        case TOfficerVerdict::Good: ++count; break;
        case TOfficerVerdict::Doubtful:
            // The first doubtful officer is given the benefit of the doubt
            // against Black; every later one counts.
            if (bDoubtSpent)
                ++count;
            bDoubtSpent = true;
            break;
        case TOfficerVerdict::Idle: break;
        }
    }
    return count;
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
            (result == BLACK_MOVE_MADE && !IsLastMovedPieceHanging(child) && !IsSingleBlackQueenOnLastMoveDiagonal(child) &&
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
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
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
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove move = moves[i];
        if (child.MakeWhiteMove(move) && !CanBlackCheckAfter(child))
            return false;
    }
    return true;
}
