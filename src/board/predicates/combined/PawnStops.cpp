#include "board/predicates/combined/PawnStops.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/predicates/reach/BlackMovesToSquare.h"
#include "board/predicates/reach/BlackReach.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/AttackTests.h"

namespace {

// The checker of the black king allows Black's own captures on `square`.
bool MayTakeWithoutKing(const TChessboard& b, int square)
{
    return b.m_blackKingChecker == NO_CHECK || b.m_blackKingChecker == square;
}

// A black bishop or queen is among the men that can take on the square.
bool CanBishopOrQueenTake(TChessboard& b, int square)
{
    uint8_t takers[64];
    const uint8_t n = ListBlackPiecesReachingSquareExt(b, SquareFile(square), SquareRank(square), takers);
    for (uint8_t i = 0; i < n; ++i) {
        if (takers[i] >= 64)
            continue;
        const TPieceCode code = b.m_squares[takers[i]];
        if (code == BLACK_BISHOP || code == BLACK_QUEEN)
            return true;
    }
    return false;
}

bool KingTakesUncovered(TChessboard& b, int square)
{
    const int king = b.BlackKingSquare();
    return SquareDistance(king, square) == 1 && !IsAttackedWithSquareVacated(b, SquareFile(square), SquareRank(square), king);
}

} // namespace

bool ListBlackKingNeighbourAttackers(TChessboard& b, int file, int rank, int* pOut)
{
    const int square = MakeSquare(file, rank);
    const int king = b.BlackKingSquare();
    if (SquareDistance(king, square) == 1) {
        if (pOut)
            *pOut = king;
        return true;
    }
    TMove moves[32];
    const uint8_t n = ListLegalBlackMovesToSquare(b, square, moves);
    for (uint8_t i = 0; i < n; ++i) {
        if (moves[i].m_from == king)
            continue;
        if (pOut)
            *pOut = moves[i].m_from;
        return true;
    }
    return false;
}

bool HasBlackMoveKeepingSquareAttacked(TChessboard& b, int square)
{
    if (!b.m_pContext || b.m_shPliesLeft <= 2)
        return false;
    const int f = SquareFile(square), r = SquareRank(square);
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackCheckingMoves(b, checks);
    TLegalBlackReplies walk(b, checks, n);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        if (child.m_shPliesLeft <= 1)
            continue;
        TMove answers[MOVE_LIST_SIZE];
        const uint8_t m = GenerateWhiteMovesBySquare(child, answers);
        bool bHolds = true;
        for (TLegalWhiteMoves answer(child, answers, m); bHolds && answer.Next();) {
            TChessboard& g = answer.Child();
            bHolds = ListBlackKingNeighbourAttackers(g, f, r, nullptr) || HasBlackPieceReachingSquare(g, f, r);
        }
        if (bHolds)
            return true;
    }
    return walk.Refuted();
}

bool CanBlackStopWhitePawn(TChessboard& b, int square)
{
    const int a = square + 8;
    if (square >= 56 || b.m_squares[a] != EMPTY)
        return true;
    if (MayTakeWithoutKing(b, square) && CanBlackCaptureOn(b, square))
        return true;
    const int f = SquareFile(square);
    const bool bLeftPawn = f > 0 && b.m_squares[square - 1] == WHITE_PAWN;
    const bool bRightPawn = f < 7 && b.m_squares[square + 1] == WHITE_PAWN;
    if (f >= 1 && f <= 6 && bLeftPawn && bRightPawn)
        return false;
    const int af = SquareFile(a), ar = SquareRank(a);
    uint8_t attackers[64];
    const uint8_t nAttackers = b.ListBlackPiecesAttackingSquare(af, ar, attackers);
    const bool bGuarded = b.CanWhitePawnCaptureOn(af, ar);
    if (nAttackers > 0) {
        if (nAttackers >= 2 || !bGuarded)
            return true;
        for (int side : {-1, 1}) {
            const int p = square + side;
            if ((side < 0 ? !bLeftPawn : !bRightPawn))
                continue;
            if (MayTakeWithoutKing(b, p) ? CanBlackCaptureOn(b, p) : KingTakesUncovered(b, p))
                return true;
        }
    }
    if (b.m_blackKingChecker != NO_CHECK)
        return false;
    if (!bGuarded) {
        board_scratch::TLiftedMan lifted(b, square);
        return HasBlackPieceReachingSquare(b, af, ar) || HasBlackMoveKeepingSquareAttacked(b, a);
    }
    const int g = bLeftPawn ? square - 1 : square + 1;
    // Another white man that can take on the square now: a pinned one only
    // along its pin.
    bool bOtherGuard;
    {
        board_scratch::TLiftedMan lifted(b, g);
        bOtherGuard = CanWhiteManTakeOn(b, af, ar);
    }
    if (CanBishopOrQueenTake(b, g))
        return true;
    if (!bOtherGuard && KingTakesUncovered(b, g))
        return true;
    if (!b.m_pContext || b.m_shPliesLeft <= 2)
        return false;
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackCheckingMoves(b, checks);
    TLegalBlackReplies walk(b, checks, n);
    while (walk.Next())
        if (CanBlackAlwaysCaptureOn(walk.Child(), g))
            return true;
    return walk.Refuted();
}
