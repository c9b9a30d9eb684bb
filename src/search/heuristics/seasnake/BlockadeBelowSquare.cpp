#include "search/heuristics/seasnake/BlockadeBelowSquare.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/SquareList.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/heuristics/common/ForcedReturns.h"
#include "board/movegen/AttackTests.h"

namespace {

using namespace geometry;

bool IsEdge(int c) { return c == 0 || c == 7; }

void Add(TSquareList& list, int square)
{
    if (list.m_nCount < TSquareList::CAPACITY && !list.Holds(static_cast<uint8_t>(square)))
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(square);
}

// A white officer beside the path can be taken unless the black man on P
// is pinned against its king off the line that leads there (side -1: the
// left neighbour, +1 the right one).
bool IsPathManPinnedOffLine(const TChessboard& node, int f, int r, int e, int side)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    const int dx = f - kf, dy = r - kr;
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))
        return false;
    const bool bPEdge = IsEdge(f) || IsEdge(r);
    if (bPEdge && node.BlackKingEdgeDistance() != 0)
        return false;
    if (bPEdge && (IsEdge(kf) || IsEdge(kr)) && !(f == kf && IsEdge(f)) && !(r == kr && IsEdge(r)))
        return false;
    // The line from P toward the neighbour's square.
    if ((side < 0 ? dy : -dy) == (r - e) * dx)
        return false;
    return IsPinnedToBlackKing(node, f, r);
}

enum class TSideVerdict : uint8_t { Next, Fails, Holds };

// The white pawn beside the path on (sf, e), P on (f, r).
TSideVerdict JudgePawnBeside(TChessboard& node, int f, int r, int e, int side, const TSquareList& handled, TSquareList& blocking,
                             uint8_t* pRook, int8_t excluded, bool bSkipNextRank)
{
    const int sf = f + side, s = sf + 8 * e;
    if (bSkipNextRank && e >= r - 1)
        return TSideVerdict::Next;
    const uint8_t u = FindWhitePawnGuardOfSquare(node, sf, e, blocking);
    if (u != 255) {
        Add(blocking, u);
        return TSideVerdict::Next;
    }
    bool bBlackPawnAbove = false;
    for (int k = e + 1; k <= 6; ++k)
        bBlackPawnAbove = bBlackPawnAbove || node.m_squares[sf + 8 * k] == BLACK_PAWN;
    if (!bBlackPawnAbove && !handled.Holds(static_cast<uint8_t>(s)) && e < 7 && !IsSquareAttackedByBlack(node, f, e + 1)) {
        Add(blocking, s);
        return TSideVerdict::Holds;
    }
    TSquareList fresh;
    if (HasSelfBlockedWhiteGuard(node, sf, e) ||
        FindBlockadeBelowSquare(node, sf, e, handled, fresh, pRook, excluded, bSkipNextRank))
        return TSideVerdict::Next;
    const bool bPinned = e < 7 && attacker_scan::IsPinnedFor<true>(node, s, f + 8 * (e + 1));
    bool bFallback = bPinned || handled.Holds(static_cast<uint8_t>(s));
    if (!bFallback) {
        for (int k = 0; k < 8; ++k) {
            if (k == e)
                continue;
            const TPieceCode code = node.m_squares[sf + 8 * k];
            if (code == WHITE_PAWN || (code != EMPTY && code != WHITE_KING && PieceKind(code) != KIND_PAWN)) {
                Add(blocking, s);
                return TSideVerdict::Holds;
            }
            if (code == BLACK_PAWN && k > e) {
                bFallback = true;
                break;
            }
        }
        if (!bFallback) {
            Add(blocking, s);
            return TSideVerdict::Holds;
        }
    }
    // The other side's pawn on the same rank keeps the path guarded.
    const int of = f - side;
    if (OnBoard(of, e) && node.m_squares[of + 8 * e] == WHITE_PAWN)
        return TSideVerdict::Next;
    return TSideVerdict::Fails;
}

// The path square itself, and the pawn captures onto it.
int JudgePathSquare(TChessboard& node, int f, int e, const TSquareList& handled, TSquareList& blocking, uint8_t* pRook,
                    int8_t excluded, bool bSkipNextRank)
{
    const int c = f + 8 * e;
    const TPieceCode code = node.m_squares[c];
    if (code == WHITE_PAWN) {
        Add(blocking, c);
        return 1;
    }
    if (code != EMPTY && code != WHITE_KING)
        return 1;
    if (e == 0 || !node.CanWhitePawnCaptureOn(f, e))
        return 0;
    const auto qualifies = [&](int w) {
        if (!OnBoard(w, e - 1) || node.m_squares[w + 8 * (e - 1)] != WHITE_PAWN)
            return false;
        return node.m_squares[w + 8 * e] != BLACK_PAWN || (e >= 2 && node.m_squares[w + 8 * (e - 2)] == WHITE_PAWN);
    };
    const bool bLeft = qualifies(f - 1), bRight = qualifies(f + 1);
    if (bLeft && bRight) {
        Add(blocking, f - 1 + 8 * (e - 1));
        return 1;
    }
    if (bLeft == bRight)
        return 0;
    const int w = bLeft ? f - 1 : f + 1, pawn = w + 8 * (e - 1);
    if (attacker_scan::IsPinnedFor<true>(node, pawn, c))
        return 0;
    for (int k = e; k < 7; ++k) {
        if (node.m_squares[w + 8 * k] != BLACK_PAWN)
            continue;
        bool bHolds;
        {
            board_scratch::TSquareOverride lifted(node, pawn, EMPTY);
            bHolds = FindBlockadeBelowSquare(node, w, k, handled, blocking, pRook, excluded, bSkipNextRank);
        }
        if (bHolds)
            Add(blocking, pawn);
        return bHolds ? 1 : 0;
    }
    return 0;
}

bool RookTakesFirstRankSquare(TChessboard& node, int f, uint8_t* pRook, int8_t excluded)
{
    int rooks[10], n = 0;
    if (node.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < node.m_nWhiteRooks && i < 2; ++i)
            rooks[n++] = node.m_whiteRookSquares[i];
    } else {
        for (int s = 0; s < 64 && n < 10; ++s)
            if (node.m_squares[s] == WHITE_ROOK)
                rooks[n++] = s;
    }
    for (int i = 0; i < n; ++i) {
        const int rook = rooks[i];
        if (rook == f || ((rook & 7) != f && (rook >> 3) != 0) || !IsLineClear(node.m_squares, rook, f))
            continue;
        if (TestWhiteMoveWithForcedReturns(node, rook, f, excluded)) {
            *pRook = static_cast<uint8_t>(rook);
            return true;
        }
    }
    return false;
}

} // namespace

bool FindBlockadeBelowSquare(TChessboard& node, int file, int rank, const TSquareList& handled, TSquareList& blocking,
                             uint8_t* pRook, int8_t excluded, bool bSkipNextRank)
{
    *pRook = 255;
    if (!OnBoard(file, rank))
        return false;
    for (int e = rank - 1; e >= 0; --e) {
        for (const int side : {-1, 1}) {
            const int sf = file + side;
            if (sf < 0 || sf > 7)
                continue;
            const TPieceCode c = node.m_squares[sf + 8 * e];
            if (!IsWhitePiece(c) || c == WHITE_KING)
                continue;
            if (c != WHITE_PAWN) {
                if (!IsPathManPinnedOffLine(node, file, rank, e, side))
                    return false;
                continue;
            }
            const TSideVerdict v = JudgePawnBeside(node, file, rank, e, side, handled, blocking, pRook, excluded, bSkipNextRank);
            if (v == TSideVerdict::Holds)
                return true;
            if (v == TSideVerdict::Fails)
                return false;
        }
        if (JudgePathSquare(node, file, e, handled, blocking, pRook, excluded, bSkipNextRank))
            return true;
        const int c = file + 8 * e;
        if (excluded >= 0 && e == 0 && !IsSquareAttackedByBlack(node, file, 0) && !IsWhitePiece(node.m_squares[c]) &&
            RookTakesFirstRankSquare(node, file, pRook, excluded))
            return true;
    }
    return false;
}
