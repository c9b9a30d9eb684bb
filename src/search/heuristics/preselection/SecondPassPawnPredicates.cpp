// Small tests of the analysis pass of preselection on the pawns: safe pawn
// captures, Black's weak pawns, the knight against pawns, distance codes,
// loose pawns and unstoppable white promotions.

#include "search/heuristics/preselection/SecondPassPredicates.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/BoardTables.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/pawns/PawnFreeRunner.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/scans/BlackSquareCover.h"
#include "board/predicates/scans/KingZoneTests.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/scans/PreselectionPredicates.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/preselection/MaterialGainSearches.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"

bool IsPawnCaptureSafeFromPromotion(TChessboard& board, int attacker, int pawn)
{
    for (int l = 8; l < 16; ++l) {
        if (l == pawn || board.m_squares[l] != BLACK_PAWN)
            continue;
        const int f = SquareFile(l);
        int targets[3], n = 0;
        if (board.m_squares[l - 8] == EMPTY)
            targets[n++] = l - 8;
        if (f > 0 && IsWhitePiece(board.m_squares[l - 9]))
            targets[n++] = l - 9;
        if (f < 7 && IsWhitePiece(board.m_squares[l - 7]))
            targets[n++] = l - 7;
        for (int i = 0; i < n; ++i) {
            const int t = targets[i];
            board_scratch::TSavedNode saved(board);
            const TPieceCode man = board.m_squares[attacker];
            board_scratch::RemoveMan(board, pawn);
            board.m_squares[attacker] = EMPTY;
            board.m_squares[pawn] = man;
            board.m_bWhitePieceSquaresValid = false;
            if (man == WHITE_KING) {
                board.m_whiteKingFile = static_cast<int8_t>(SquareFile(pawn));
                board.m_whiteKingRank = static_cast<int8_t>(SquareRank(pawn));
            }
            // The check is looked at before the pawn is lifted, so that no
            // line it closes counts as open.
            const bool bCheck = IsSquareAttackedByWhite(board, board.m_blackKingFile, board.m_blackKingRank);
            board_scratch::RemoveMan(board, l);
            if (!bCheck && !IsSquareCoveredByWhite(board, SquareFile(t), 0))
                return false;
        }
    }
    return true;
}

namespace {

// A black pawn diagonally above p (left first) guards it and may take on p.
bool IsGuardedByBlackPawnAbove(const TChessboard& b, int p)
{
    if (SquareRank(p) >= 6 || b.m_nBlackPawns == 0)
        return false;
    for (int df : {-1, 1}) {
        const int f = SquareFile(p) + df;
        if (f >= 0 && f < 8 && b.m_squares[MakeSquare(f, SquareRank(p) + 1)] == BLACK_PAWN &&
            IsPinFreeBlackMove(b, MakeSquare(f, SquareRank(p) + 1), p))
            return true;
    }
    return false;
}

// The low black pawn p cannot be helped: it cannot take a white man below
// it, cannot advance, and no black man asked can come to its key line.
bool IsLowPawnUndefendable(TChessboard& b, int p)
{
    const int f = SquareFile(p), r = SquareRank(p);
    for (int df : {-1, 1})
        if (f + df >= 0 && f + df < 8 && r > 0 && IsWhitePiece(b.m_squares[MakeSquare(f + df, r - 1)]) &&
            IsPinFreeBlackMove(b, p, MakeSquare(f + df, r - 1)))
            return false;
    if (r > 0) {
        const int u = p - 8;
        bool bStuck = !IsPinFreeBlackMove(b, p, u) || b.m_squares[u] != EMPTY;
        if (!bStuck) {
            board_scratch::TLiftedMan pawn(b, p);
            bStuck = IsSquareCoveredByWhite(b, f, r - 1) && !IsSquareAttackedByBlack(b, f, r - 1);
        }
        if (!bStuck)
            return false;
    }
    const int K = b.BlackKingSquare(), kf = SquareFile(K);
    for (int k = 0; k < 64; ++k) {
        const TPieceCode code = b.m_squares[k];
        if (k == p || !IsBlackPiece(code))
            continue;
        bool bAsked;
        if (k == K) {
            bAsked = true;
        } else if (code == BLACK_PAWN) {
            // Only the pawns that guard the king's own lines are asked.
            bAsked = (SquareFile(k) == kf && k >= 8 && b.m_squares[k - 8] == EMPTY) ||
                     (k == K - 9 && kf > 0 && (kf == 1 || (SquareFile(k) > 0 && k >= 9 && IsWhitePiece(b.m_squares[k - 9])))) ||
                     (k == K - 7 && kf < 7 && (kf == 6 || (SquareFile(k) < 7 && k >= 7 && IsWhitePiece(b.m_squares[k - 7]))));
        } else {
            bAsked = !IsBlackKingLineBlocked(b, SquareFile(k), SquareRank(k));
        }
        if (bAsked && CanBlackPieceCoverSquareInOneMove(b, k, p))
            return false;
    }
    return true;
}

} // namespace

int AnalyseBlackPawnWeakness(TChessboard& b, TBlackPawnWeakness& out, const TSquareList* list)
{
    out = TBlackPawnWeakness{};
    uint8_t pawns[64];
    int n = 0;
    if (list) {
        for (int i = 0; i < list->m_nCount && i < TSquareList::CAPACITY; ++i)
            if (list->m_squares[i] < 64 && b.m_squares[list->m_squares[i]] == BLACK_PAWN)
                pawns[n++] = list->m_squares[i];
    } else {
        for (int s = 8; s < 56; ++s)
            if (b.m_squares[s] == BLACK_PAWN)
                pawns[n++] = static_cast<uint8_t>(s);
    }
    const int W = b.WhiteKingSquare(), K = b.BlackKingSquare();
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const int p = pawns[i], f = SquareFile(p), r = SquareRank(p);
        uint8_t men[MAX_ATTACKERS * 2];
        int j = ListWhitePiecesReachingSquareExt(b, f, r, men);
        const int first = j > 0 ? men[0] & 63 : W;
        if (SquareDistance(W, p) == 1)
            ++j;
        total += j;
        const bool bLow = r <= 2;
        const bool bGuarded = IsGuardedByBlackPawnAbove(b, p);
        if (j > 0) {
            ++out.attacked;
            out.attackedLow += bLow;
            bool bWinnable = false;
            for (int df : {-1, 1})
                bWinnable = bWinnable || (r >= 2 && f + df >= 0 && f + df < 8 &&
                                          b.m_squares[MakeSquare(f + df, r - 1)] == WHITE_PAWN);
            if (!bWinnable)
                bWinnable = !bGuarded && !(j == 1 && (SquareDistance(K, p) == 1 || !IsPawnCaptureSafeFromPromotion(b, first, p)));
            if (bWinnable) {
                ++out.winnable;
                if (bLow) {
                    ++out.winnableLow;
                    out.undefendable += IsLowPawnUndefendable(b, p);
                }
            }
        }
        const int dk = SquareDistance(W, p);
        if (dk < out.nearestLoose && !bGuarded && SquareDistance(K, p) > 1)
            out.nearestLoose = dk;
        if (dk < out.nearestUnprotected && !bGuarded)
            out.nearestUnprotected = dk;
    }
    return total;
}

int RateKnightAgainstPawn(int knight, int pawn) { return TestKnightAgainstBlackPawn(knight, pawn) ? 2 : 0; }

int RateKnightAgainstBlackPawns(const TChessboard& b, int k, int p, const TSquareList& a, const TSquareList& c)
{
    const int f = SquareFile(k), r = SquareRank(k);
    // A black pawn that can take the knight at once.
    if (r <= 5 && b.m_nBlackPawns > 0)
        for (int df : {-1, 1}) {
            const int s = MakeSquare(f + df, r + 1);
            if (f + df >= 0 && f + df < 8 && b.m_squares[s] == BLACK_PAWN && IsPinFreeBlackMove(b, s, k))
                return 0;
        }
    if ((SquareDistance(k, b.BlackKingSquare()) == 1 && !IsSquareAttackedByWhite(b, f, r)) ||
        IsSquareAttackedByBlackExceptKing(b, f, r))
        return 0;
    int rating = 2;
    if (p < 64 && b.m_squares[p] == BLACK_PAWN && (rating = RateKnightAgainstPawn(k, p)) == 0)
        return 0;
    for (const TSquareList* list : {&a, &c})
        for (int i = 0; i < list->m_nCount && i < TSquareList::CAPACITY; ++i) {
            const int q = list->m_squares[i];
            if (q >= 64 || b.m_squares[q] != BLACK_PAWN)
                continue;
            rating = std::min(rating, RateKnightAgainstPawn(k, q));
            if (rating == 0)
                return 0;
        }
    return rating;
}

int DistanceCode(int a, int b)
{
    return 16 * SquareDistance(a, b) + std::abs(SquareFile(a) - SquareFile(b)) + std::abs(SquareRank(a) - SquareRank(b));
}

int MinDistanceCodeToSquares(int square, const TSquareList& list)
{
    int best = 127;
    for (int i = 0; i < list.m_nCount; ++i)
        best = std::min(best, DistanceCode(square, list.m_squares[i]));
    return best;
}

int MaxDistanceCodeToSquares(int square, const TSquareList& list)
{
    int best = -1;
    for (int i = 0; i < list.m_nCount; ++i)
        best = std::max(best, DistanceCode(square, list.m_squares[i]));
    return best;
}

int FindNearestLooseBlackPawn(const TChessboard& board, TSquareList& list, int& blackKingCode)
{
    const int W = board.WhiteKingSquare(), K = board.BlackKingSquare();
    int best = 127;
    blackKingCode = 127;
    for (int s = 8; s < 64; ++s) {
        if (board.m_squares[s] != BLACK_PAWN || SquareDistance(s, K) == 1)
            continue;
        bool bProtected = false;
        for (int df : {-1, 1}) {
            const int f = SquareFile(s) + df, r = SquareRank(s) + 1;
            if (f >= 0 && f < 8 && r < 8 && board.m_squares[MakeSquare(f, r)] == BLACK_PAWN &&
                IsPinFreeBlackMove(board, MakeSquare(f, r), s))
                bProtected = true;
        }
        if (bProtected || list.m_nCount >= TSquareList::CAPACITY)
            continue;
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(s);
        const int code = DistanceCode(W, s);
        if (code < best) {
            best = code;
            blackKingCode = DistanceCode(K, s);
        }
    }
    return best;
}

int FindFarthestLooseWhitePawn(const TChessboard& board, TSquareList& list)
{
    const int W = board.WhiteKingSquare();
    int best = -1;
    for (int s = 8; s < 56; ++s) {
        if (board.m_squares[s] != WHITE_PAWN || board.CanWhitePawnCaptureOn(SquareFile(s), SquareRank(s)) ||
            list.m_nCount >= TSquareList::CAPACITY)
            continue;
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(s);
        best = std::max(best, DistanceCode(W, s));
    }
    return best < 0 ? 255 : best;
}

bool IsWhitePawnPromotionUnstoppable(const TChessboard& board)
{
    const int K = board.BlackKingSquare();
    for (int s = 48; s < 56; ++s) {
        if (board.m_squares[s] != WHITE_PAWN || board.m_squares[s + 8] != EMPTY)
            continue;
        const int f = SquareFile(s), g = SquareDistance(K, s + 8);
        const bool bGuarded = IsSquareAttackedByWhite(board, f, 6);
        if (g > 2)
            return true;
        if (g == 1 && bGuarded) {
            uint8_t men[MAX_ATTACKERS * 2];
            const int n = GetWhitePiecesReachingSquare2(board, f, 7, men);
            if (n > 1 || (n == 1 && IsSquareAttackedByWhite(board, SquareFile(men[0] & 63), SquareRank(men[0] & 63))))
                return true;
        }
        if (g == 2 && (SquareDistance(K, s) > 1 || bGuarded)) {
            const bool bBeside = SquareRank(K) == 6 && std::abs(SquareFile(K) - f) == 1 &&
                                 !IsSquareAttackedByWhite(board, SquareFile(K), 6);
            if (!bBeside)
                return true;
        }
    }
    return false;
}
