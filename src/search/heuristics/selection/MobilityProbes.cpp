#include "search/heuristics/selection/MobilityProbes.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/node/SquareList.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

enum class TSafety : uint8_t { A, B, C };

// A pawn's capture, or its en-passant capture: the pushes go.
bool IsCaptureMove(const TChessboard& node, const TMove& m)
{
    return node.m_squares[m.m_to] != EMPTY || (m.m_to & 7) != (m.m_from & 7);
}

uint8_t KeepCaptures(const TChessboard& node, TMove* moves, uint8_t n)
{
    uint8_t kept = 0;
    for (uint8_t i = 0; i < n; ++i)
        if (IsCaptureMove(node, moves[i]))
            moves[kept++] = moves[i];
    return kept;
}

bool HasLegalMove(TChessboard& node, int square, bool capturesOnly)
{
    TMove moves[MOVE_LIST_SIZE];
    uint8_t n = node.GenerateBlackMovesFromSquare(square, moves);
    if (capturesOnly)
        n = KeepCaptures(node, moves, n);
    return FilterLegalBlackMoves(node, moves, n) > 0;
}

// The rejection tests on the child after Black's move.
template <TSafety S>
bool IsRejected(TChessboard& child)
{
    const bool bHangs = DoesLastMoveHangPiece(child) || IsSingleBlackQueenOnLastMoveDiagonal(child);
    if constexpr (S == TSafety::A)
        return bHangs || CompareCaptureValue(child) || FindMateInOne(child);
    else if constexpr (S == TSafety::B)
        return bHangs || FindMateInOne(child);
    else {
        if (bHangs && !DoesBlackKingKeepRoom(child))
            return true;
        if (CompareCaptureValue(child) && !DoesBlackKingKeepRoom(child))
            return true;
        return FindMateInOne(child);
    }
}

template <TSafety S>
bool HasSafeMove(TChessboard& node, int square, bool capturesOnly)
{
    if (square < 0 || square > 63 || !IsBlackPiece(node.m_squares[square]))
        return false;
    const bool bPawn = node.m_squares[square] == BLACK_PAWN;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = node.GenerateBlackMovesFromSquare(square, moves);
    for (uint8_t i = 0; i < n; ++i) {
        const TMove m = moves[i];
        if (capturesOnly && !IsCaptureMove(node, m))
            continue;
        const int t = m.m_to;
        const bool bWhitePawnTakes = bPawn && (t & 7) == (square & 7) && node.CanWhitePawnCaptureOn(t & 7, t >> 3);
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove made = m;
        const TBlackMoveResult result = child.MakeBlackMove(made, false);
        if (result == BLACK_MOVE_REFUSED)
            continue;
        if (result == BLACK_MOVE_REFUTES)
            return true;
        if (IsRejected<S>(child))
            continue;
        if (bWhitePawnTakes) {
            uint8_t attackers[MAX_ATTACKERS * 2 + 2];
            // A push into two white attackers with only the king to defend it.
            if (child.ListWhitePiecesAttackingSquareExt(t & 7, t >> 3, attackers) >= 2 &&
                !IsSquareAttackedByBlackExceptKing(child, t & 7, t >> 3))
                continue;
        }
        return true;
    }
    return false;
}

void AddToSet(TSquareList* pSet, int square)
{
    if (pSet && pSet->m_nCount < TSquareList::CAPACITY && !pSet->Holds(static_cast<uint8_t>(square)))
        pSet->m_squares[pSet->m_nCount++] = static_cast<uint8_t>(square);
}

// The counters' common walk; test(node, square, bPawn) is the member's test
// outside check mode, bPawnCapturesOnly its pawn rule for the legal test.
template <class TTest>
uint8_t CountBlackPieces(TChessboard& node, TSquareList* pSet, bool bPawnCapturesOnly, TTest&& test)
{
    if (node.IsWhiteToMove())
        return CountBlackPieces(board_scratch::MakePassChild(node, node.WhiteKingSquare()), pSet, bPawnCapturesOnly, test);
    const bool bCheckMode = node.m_lastMove.m_from == node.m_lastMove.m_to && node.m_pParent &&
                            node.m_pParent->m_whiteKingChecker >= 0;
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackPiece(code))
            continue;
        const bool bPawn = code == BLACK_PAWN;
        bool bCounts;
        if (bCheckMode)
            bCounts = node.m_pParent->m_whiteKingChecker == s || HasLegalMove(node, s, bPawn && bPawnCapturesOnly);
        else
            bCounts = test(node, s, bPawn);
        if (bCounts) {
            ++count;
            AddToSet(pSet, s);
        }
    }
    return count;
}

} // namespace

bool HasBlackPieceSafeMove(TChessboard& node, int square, bool capturesOnly)
{
    return HasSafeMove<TSafety::A>(node, square, capturesOnly);
}

bool HasBlackPieceSafeMoveIgnoringCaptures(TChessboard& node, int square, bool capturesOnly)
{
    return HasSafeMove<TSafety::B>(node, square, capturesOnly);
}

bool HasBlackPieceSafeMoveKingRoom(TChessboard& node, int square, bool capturesOnly)
{
    return HasSafeMove<TSafety::C>(node, square, capturesOnly);
}

uint8_t CountBlackPiecesWithSafeMove(TChessboard& node, int, TSquareList* pSet)
{
    return CountBlackPieces(node, pSet, true, [](TChessboard& n, int s, bool bPawn) { return HasBlackPieceSafeMove(n, s, bPawn); });
}

uint8_t CountBlackPiecesWithSafeMoveIgnoringCaptures(TChessboard& node, TSquareList* pSet)
{
    return CountBlackPieces(node, pSet, false,
                            [](TChessboard& n, int s, bool) { return HasBlackPieceSafeMoveIgnoringCaptures(n, s, false); });
}

uint8_t CountBlackPiecesWithSafeMoveKingRoom(TChessboard& node)
{
    return CountBlackPieces(node, nullptr, true,
                            [](TChessboard& n, int s, bool bPawn) { return HasBlackPieceSafeMoveKingRoom(n, s, bPawn); });
}

uint8_t CountBlackPiecesWithLegalMove(TChessboard& node, TSquareList* pSet)
{
    return CountBlackPieces(node, pSet, true, [](TChessboard& n, int s, bool bPawn) { return HasLegalMove(n, s, bPawn); });
}

uint8_t CountMovableBlackPieces(TChessboard& node)
{
    return CountBlackPiecesWithLegalMove(node, nullptr);
}

bool DoesBlackKingKeepRoom(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const int king = child.BlackKingSquare();
        uint8_t flights;
        {
            board_scratch::TLiftedMan lifted(child, king);
            flights = CountBlackKingFlightSquares(child);
        }
        const bool bBoxed = flights == 0 || !HasPieceReplyNotMatedInOne(child, king);
        if (bBoxed && EvaluateBlackCaptureThreat(child, 1) == 0)
            return false;
    }
    return true;
}

uint8_t MinSafeBlackPiecesAfterQuietWhiteMove(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    int result = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights + 1;
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker != NO_CHECK)
            continue;
        const uint8_t c = CountBlackPiecesWithSafeMoveKingRoom(child);
        if (c != 0) {
            result = std::min<int>(result, c);
            continue;
        }
        TMove replies[MOVE_LIST_SIZE];
        if (FilterLegalBlackMoves(child, replies, GenerateBlackMovesBySquare(child, replies)) > 0)
            result = 0;
    }
    return static_cast<uint8_t>(result);
}

uint8_t CountWhiteMobileFiguresAfterBlackPass(TChessboard& node, uint8_t a, uint8_t b)
{
    if (node.IsWhiteToMove())
        return CountWhiteMobileFigures(node, a, b);
    if (node.m_blackKingChecker != NO_CHECK)
        return 0;
    return CountWhiteMobileFigures(board_scratch::MakePassChild(node, node.BlackKingSquare()), a, b);
}

bool HasFreeWhiteFigureMove(TChessboard& node)
{
    if (!node.m_pContext)
        return false;
    // The piece the key-figure heuristic protects is the one behind the black
    // man on the key line, not necessarily the recorded key square.
    const int keyPiece = (node.m_specialHeuristics & SH_KEYWHITEFIGURE) ? FindKeyLinePiece(node).m_square : -1;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsWhitePiece(code) || code == WHITE_KING || code == WHITE_PAWN || s == keyPiece)
            continue;
        TMove moves[MAX_MOVES];
        const uint8_t n = node.GenerateWhiteMovesFromSquare(s, moves);
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();)
            if (!CanBlackHoldAfterWhiteMove(walk.Child()))
                return true;
    }
    return false;
}
