#include "board/predicates/figures/PositionTestPredicates.h"

#include <algorithm>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/node/SquareList.h"
#include "board/movegen/AttackerScan.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/nodetests/SquareReach.h"
#include "board/movegen/LineLeaving.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

bool FindBlackPieceCoveringSquareWithout(TChessboard& b, int file, int rank, uint8_t* out, int square)
{
    board_scratch::TSquareOverride emptied(b, square, EMPTY);
    return b.FindBlackPieceCoveringSquare(file, rank, out);
}

uint8_t CountBlackOfficersNearBlackKing(const TChessboard& b, int square)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    return static_cast<uint8_t>(geometry::CountSquaresInBox(kf - 2, kf + 2, kr - 2, kr + 2, [&](int s) {
        const TPieceCode code = b.m_squares[s];
        const int kind = code & KIND_MASK;
        if (!IsBlackPiece(code) || kind == KIND_KING || kind == KIND_PAWN || kind == 0)
            return false;
        return s != square || !IsSquareAttackedByWhite(b, s & 7, s >> 3);
    }));
}

bool HasWhiteDiscoveredAttackOnSquare(TChessboard& b, int square)
{
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        if (s == square || !IsWhitePiece(code) || !(code & (KIND_BISHOP | KIND_ROOK)))
            continue;
        const int d = g_Direction[s][square];
        if (d == DIR_NONE || !(SliderBit(d) & code))
            continue;
        // Exactly one man between, and it is White's.
        int between = -1, count = 0;
        for (int t = s + kDirStep[d]; t != square; t += kDirStep[d])
            if (b.m_squares[t] != EMPTY) {
                between = t;
                ++count;
            }
        if (count != 1 || !IsWhitePiece(b.m_squares[between]))
            continue;
        if (TestKnightOrPieceReach(b, between & 7, between >> 3, kDirFile[d], kDirRank[d]))
            return true;
    }
    return false;
}

bool WasQueenPromotedRecently(const TChessboard& b)
{
    if (b.m_nWhiteQueens == 0 || (b.m_pContext && b.m_pContext->Fields().m_bRootRepliesAllTested))
        return false;
    const TChessboard* p = b.m_pParent;
    for (int i = 0; i < 3 && p; ++i) {
        if ((p->m_lastMove.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN)
            return true;
        p = p->m_pParent ? p->m_pParent->m_pParent : nullptr;
    }
    return false;
}

namespace {

// The queen on q takes on t: it sees t, its pin allows it and Black cannot
// take back.
bool QueenTakesFreely(TChessboard& b, int q, int t)
{
    return IsOpenLineBetween(b.m_squares, q, t) && !attacker_scan::IsPinnedFor<true>(b, q, t) &&
           !IsBlackMoveLegal(b, SquareFile(t), SquareRank(t), q);
}

uint8_t ExposedToQueenOn(TChessboard& b, int q)
{
    const int checker = b.m_whiteKingChecker, bk = b.BlackKingSquare();
    if (checker == DOUBLE_CHECK || q < 0 || b.m_squares[q] != WHITE_QUEEN)
        return NO_SQUARE;
    if (checker == NO_CHECK) {
        for (int d = 0; d < DIR_COUNT; ++d) {
            const int t = FirstPieceOnRay(b.m_squares, bk, d);
            if (t >= 0 && t != q && IsBlackPiece(b.m_squares[t]) && b.m_squares[t] != MARKED_EMPTY && QueenTakesFreely(b, q, t))
                return static_cast<uint8_t>(t);
        }
        return NO_SQUARE;
    }
    if (IsOpenLineBetween(b.m_squares, q, bk) && QueenTakesFreely(b, q, checker))
        return static_cast<uint8_t>(checker);
    return NO_SQUARE;
}

} // namespace

uint8_t FindBlackPieceExposedToQueen(TChessboard& b)
{
    if (b.m_nWhiteQueens == 0)
        return NO_SQUARE;
    return ExposedToQueenOn(b, b.m_bWhitePieceSquaresValid ? b.m_whiteQueenSquare : -1);
}

uint8_t FindBlackPieceExposedToQueens(TChessboard& b)
{
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_QUEEN)
            if (const uint8_t t = ExposedToQueenOn(b, s); t != NO_SQUARE)
                return t;
    return NO_SQUARE;
}
