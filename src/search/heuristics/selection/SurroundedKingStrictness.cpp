#include "search/heuristics/selection/SurroundedKingStrictness.h"

#include <cstdlib>

#include "board/predicates/figures/FigureMobility.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ForcingChecks.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

void DecideAssertBKSStrict(TChessboard& node)
{
    if (!node.m_pContext)
        return;
    TBoardSolveFields& fields = node.m_pContext->Fields();
    const int bk = node.BlackKingSquare();
    const uint8_t flights = CountFlightsWithKingLifted(node);
    const int w = node.m_nWhiteKnights + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens;
    if (flights == 0) {
        const int around = CountBlackPiecesAroundBlackKing(node) + 1 /* the king included */, attacked = CountWhiteAttackedKingNeighbours(node, SquareFile(bk), SquareRank(bk));
        if (node.BlackKingEdgeDistance() != 0) {
            if (around >= 4 && attacked >= 5 && (w > 2 || CountFreeSquaresTwoFromBlackKing(node) < 7))
                fields.m_bStrictSurround = 1;
        } else if (around >= 3 && w > 2 && CountBlackKingFlightsByReach(node) >= 3 && CountFreeSquaresTwoFromBlackKing(node) < 3) {
            fields.m_bStrictSurround = 1;
        }
        return;
    }
    if (flights != 1)
        return;
    TMove checks[MAX_MOVES];
    const uint8_t n = CollectUncapturableChecks(node, checks);
    for (int i = 0; i < n; ++i) {
        if (TryMoveAndCountFlightSquares(node, checks[i]) != 0)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove move = checks[i];
        if (!child.MakeWhiteMove(move))
            continue;
        // The reply is read only when there is exactly one defence: with none
        // nothing is written, and an earlier candidate's reply must not count.
        TMove reply {};
        if (CanBlackAvoidMateInOne(child, &reply, NO_SQUARE) == 1 && SquareDistance(reply.m_to, bk) == 1) {
            fields.m_bStrictSurround = 1;
            return;
        }
    }
}

namespace {

// A white pawn below the seventh rank gives double check only by a capture
// that lands beside the black king's file one rank below it, with the king
// two ranks above the pawn; a capture a pin forbids does not count.  The
// en-passant capture is tested with the taken pawn lifted, for the pin
// along the fifth rank that opens only then.
bool CanPawnFrontCaptureWithCheck(TChessboard& node, int pawn)
{
    const int pf = SquareFile(pawn), pr = SquareRank(pawn);
    if (node.m_blackKingRank != pr + 2)
        return false;
    for (int df : {-1, 1}) {
        const int tf = pf + df;
        if (tf < 0 || tf > 7 || std::abs(tf - node.m_blackKingFile) != 1)
            continue;
        const int t = MakeSquare(tf, pr + 1), beside = MakeSquare(tf, pr);
        if (IsBlackPiece(node.m_squares[t]) && !IsWhitePiecePinnedForMove(node, pf, pr, tf, pr + 1, NO_SQUARE))
            return true;
        if (pr == 4 && node.m_squares[t] == EMPTY && node.m_squares[beside] == BLACK_PAWN && IsLastMoveFromTo(node, beside + 16, beside) &&
            !IsWhitePiecePinnedForMove(node, pf, pr, tf, pr + 1, beside))
            return true;
    }
    return false;
}

// Which first men on the king's lines can give double check by moving: a
// bishop before a rook or queen only on the king's colour (it must check on
// a diagonal of its own colour), a pawn on the seventh rank or with a
// checking capture, rooks, queens and knights always, the king never.
bool CountsAsBatteryFront(TChessboard& node, int s, bool bDiagonal)
{
    switch (node.m_squares[s]) {
    case WHITE_BISHOP: return bDiagonal || SquareColor(s) == SquareColor(node.BlackKingSquare());
    case WHITE_PAWN: return SquareRank(s) == 6 || CanPawnFrontCaptureWithCheck(node, s);
    case WHITE_KING: return false;
    default: return true;
    }
}

// The white men that shield a battery aimed at the black king: the first man
// on a line from the king, with a white line piece moving along that line
// right behind it.  A double check needs the shield to move off the line and
// give check itself, so only these men are tried; an en-passant capture
// that unmasks a second line through the taken pawn is left out.
void CollectBatteryFronts(TChessboard& node, TSquareList& fronts)
{
    fronts.m_nCount = 0;
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr)
                continue;
            const bool bDiagonal = df != 0 && dr != 0;
            int front = -1;
            for (int f = kf + df, r = kr + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                const TPieceCode code = node.m_squares[MakeSquare(f, r)];
                if (code == EMPTY)
                    continue;
                if (front >= 0) {
                    if ((code == WHITE_QUEEN || code == (bDiagonal ? WHITE_BISHOP : WHITE_ROOK)) && CountsAsBatteryFront(node, front, bDiagonal))
                        if (!fronts.Holds(static_cast<uint8_t>(front)) && fronts.m_nCount < TSquareList::CAPACITY)
                            fronts.m_squares[fronts.m_nCount++] = static_cast<uint8_t>(front);
                    break;
                }
                if (!IsWhitePiece(code) || code == WHITE_KING)
                    break;
                front = MakeSquare(f, r);
            }
        }
}

uint8_t FlightsWithKingLifted(TChessboard& node)
{
    board_scratch::TLiftedMan king(node, node.BlackKingSquare());
    return CountBlackKingFlightSquares(node);
}

} // namespace

bool IsBlackKingBoxedByDoubleCheck(TChessboard& node)
{
    if (!node.m_pContext || node.m_whiteKingChecker == DOUBLE_CHECK ||
        node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops == 0)
        return false;
    TSquareList fronts;
    CollectBatteryFronts(node, fronts);
    const int bk = node.BlackKingSquare();
    for (int i = 0; i < fronts.m_nCount; ++i) {
        TMove moves[MAX_MOVES];
        const uint8_t n = node.GenerateWhiteMovesFromSquare(fronts.m_squares[i], moves);
        for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
            TChessboard& child = walk.Child();
            if (child.m_blackKingChecker != DOUBLE_CHECK || FlightsWithKingLifted(child) >= 3)
                continue;
            bool bFails = false;
            for (int s = 0; s < 64 && !bFails; ++s) {
                if (SquareDistance(s, bk) != 1 || node.m_squares[s] != EMPTY || IsSquareAttackedByWhite(node, SquareFile(s), SquareRank(s)))
                    continue;
                TChessboard& after = CopyToChildSlot(child);
                TMove step = PackMove(static_cast<uint8_t>(bk), static_cast<uint8_t>(s));
                bFails = after.MakeBlackMove(step, false) != BLACK_MOVE_REFUSED && FlightsWithKingLifted(after) >= 3;
            }
            if (!bFails)
                return true;
        }
    }
    return false;
}
