#include "board/predicates/combined/PromotionStops.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/SideMoves.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/MaterialValue.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/reach/BlackCaptureValue.h"
#include "board/predicates/combined/BlackPawnRun.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/checks/SingleMoveChecks.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/MovesOntoSquare.h"

using board_scratch::IsNextTo;
using board_scratch::TLiftedMan;
using board_scratch::TSquareOverride;
using geometry::DIR_NONE;
using geometry::g_Direction;

namespace {

constexpr uint8_t kClean = 0, kRefutable = 1, kCheck = 2;

TMove Move(int from, int to)
{
    return PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
}

// The first man beyond `from`, away from `towards` on their line, is a white
// slider of that line: the origin, once left, opens it.
bool OpensLineFrom(const TChessboard& b, int from, int towards)
{
    const int d = g_Direction[towards][from];
    if (d == DIR_NONE || !geometry::IsLineClear(b.m_squares, towards, from))
        return false;
    const int behind = geometry::FirstPieceOnRay(b.m_squares, from, d);
    return behind >= 0 && board_scratch::IsSliderFor(b.m_squares[behind], COLOR_WHITE, d);
}

} // namespace

int8_t PrecheckWhiteMove(const TChessboard& b, const TMove& move)
{
    const TPieceCode code = b.m_squares[move.m_from];
    if (code == WHITE_KING) {
        if (SquareDistance(move.m_from, move.m_to) > 1)
            return -1;
        return IsSquareAttackedByBlack(b, SquareFile(move.m_to), SquareRank(move.m_to)) ? 0 : 1;
    }
    if (code == WHITE_PAWN && SquareFile(move.m_from) != SquareFile(move.m_to) && b.m_squares[move.m_to] == EMPTY)
        return -1;
    return attacker_scan::IsPinnedFor<true>(b, move.m_from, move.m_to) ? 0 : 1;
}

bool IsMovedWhitePieceExposed(TChessboard& b, const TMove& move)
{
    const int from = move.m_from, to = move.m_to, bk = b.BlackKingSquare();
    const TPieceCode code = b.m_squares[from];
    {
        TSquareOverride emptied(b, from, EMPTY);
        if (!IsSquareAttackedByBlackExceptKing(b, SquareFile(to), SquareRank(to))) {
            const bool bKingTakes = IsNextTo(bk, to) && (code == WHITE_KING || !IsSquareCoveredByWhite(b, SquareFile(to), SquareRank(to)));
            if (!bKingTakes)
                return false;
        }
    }
    if (SquareDistance(bk, to) <= 1)
        return true;
    if (code == WHITE_PAWN && SquareFile(from) != SquareFile(to) && b.m_squares[to] == EMPTY)
        return !b.DoesWhiteEnPassantDiscoverCheck(move);
    if (OpensLineFrom(b, from, bk) && !attacker_scan::OnLineThrough(bk, from, to))
        return false;
    return true;
}

bool DoesWhiteMoveControlSquare(TChessboard& b, const TMove& move, int q)
{
    const int from = move.m_from, to = move.m_to;
    const TPieceCode code = b.m_squares[from];
    if (code != WHITE_PAWN && from == q)
        return true;
    if (code != WHITE_QUEEN && OpensLineFrom(b, from, q) && !attacker_scan::OnLineThrough(q, from, to))
        return true;
    TLiftedMan lifted(b, from);
    const TPieceCode* sq = b.m_squares;
    switch (code) {
    case WHITE_KING: {
        if (!IsNextTo(to, q))
            return false;
        return !IsSquareAttackedByBlack(b, SquareFile(q), SquareRank(q));
    }
    case WHITE_PAWN: {
        if (SquareRank(to) == 7) {
            const int kind = move.PromotionKind();
            if (kind == KIND_KNIGHT)
                return geometry::IsKnightJump(to, q);
            const int d = g_Direction[to][q];
            const uint8_t lines = kind == KIND_QUEEN ? 0x0C : kind == KIND_ROOK ? 0x08 : kind == KIND_BISHOP ? 0x04 : 0;
            return d != DIR_NONE && (geometry::SliderBit(d) & lines) && geometry::IsLineClear(sq, to, q);
        }
        return SquareRank(q) == SquareRank(to) + 1 && std::abs(SquareFile(q) - SquareFile(to)) == 1;
    }
    case WHITE_KNIGHT: return geometry::IsKnightJump(to, q);
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN: {
        if (to == q)
            return true;
        const int d = g_Direction[to][q];
        return d != DIR_NONE && (geometry::SliderBit(d) & code) && geometry::IsLineClear(sq, to, q);
    }
    default: return false;
    }
}

namespace {

// c lies on the rank, file or diagonal through a and b (a != b).
bool IsOnLineThrough(int a, int b, int c)
{
    const int df = SquareFile(b) - SquareFile(a), dr = SquareRank(b) - SquareRank(a);
    if (df == 0 && dr == 0)
        return false;
    if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))
        return false;
    return df * (SquareRank(c) - SquareRank(a)) == dr * (SquareFile(c) - SquareFile(a));
}

bool IsOnEdge(int s) { return SquareFile(s) == 0 || SquareFile(s) == 7 || SquareRank(s) == 0 || SquareRank(s) == 7; }

} // namespace

bool DoesMoveXRayPinToBlackKing(TChessboard& b, const TMove& move, int a, int target)
{
    const int from = move.m_from, to = move.m_to, king = b.BlackKingSquare();
    if (a < 0 || a > 63 || target < 0 || target > 63 || from > 63 || to > 63 || a == king)
        return false;
    const TPieceCode mover = b.m_squares[from];
    const int dKingA = g_Direction[king][a];
    if (dKingA == DIR_NONE)
        return false;
    // The moving line piece lines up behind the man on A, or its leaving
    // opens the line of a white piece behind it.
    const bool bLinesUp = to != a && IsOnLineThrough(king, a, to) && (mover & (KIND_BISHOP | KIND_ROOK)) &&
                          geometry::IsLineClear(b.m_squares, to, a);
    if (!bLinesUp && (g_Direction[king][from] != dKingA || from == a || !geometry::IsLineClear(b.m_squares, from, a)))
        return false;
    // A man on the edge is held only by a pin along the edge the black king
    // stands on.
    if (IsOnEdge(a)) {
        const int kf = SquareFile(king), kr = SquareRank(king), af = SquareFile(a), ar = SquareRank(a);
        const bool bAlongEdge = (kf == af && (af == 0 || af == 7)) || (kr == ar && (ar == 0 || ar == 7));
        if (b.BlackKingEdgeDistance() != 0 || !bAlongEdge)
            return false;
    }
    if (IsOnLineThrough(a, king, target))
        return false;
    // Played with the counts: a promoted piece may be White's only line
    // piece of its kind, and the pin test looks for one.
    const board_scratch::TTemporarilyMovedPiece moved(b, from, to, move.PromotionKind());
    return IsPinnedToBlackKing(b, SquareFile(a), SquareRank(a));
}

namespace {

// The black king beside the square, and White not covering it once the
// moving man has left its origin.
bool KingTakesThere(TChessboard& b, int square, int from)
{
    if (!IsNextTo(b.BlackKingSquare(), square))
        return false;
    TSquareOverride emptied(b, from, EMPTY);
    return !IsSquareCoveredByWhite(b, SquareFile(square), SquareRank(square));
}

// Sorts by the mark (the score byte), keeping moves of equal marks as they
// came.
uint8_t SortByMark(TMove* out, int n)
{
    std::stable_sort(out, out + n, [](const TMove& a, const TMove& c) { return a.m_score < c.m_score; });
    return static_cast<uint8_t>(n);
}

} // namespace

uint8_t ListWhiteMovesStoppingPromotion(TChessboard& b, int pf, int pr, int qf, int qr, TMove* out)
{
    if (b.m_whiteKingChecker != NO_CHECK)
        return ListWhiteMovesStoppingPromotionInCheck(b, pf, pr, qf, qr, out);
    const int p = MakeSquare(pf, pr), q = MakeSquare(qf, qr);
    const bool bThin = IsThinWhiteDefence(b);
    TMove moves[MOVE_LIST_SIZE];
    const int count = GenerateWhiteMovesBySquare(b, moves);
    int n = 0;
    auto put = [&](TMove m, uint8_t mark) {
        if (n < MAX_MOVES) {
            m.m_score = mark;
            out[n++] = m;
        }
    };
    for (int i = 0; i < count; ++i) {
        TMove m = moves[i];
        m.m_score = 0;
        const int8_t pre = PrecheckWhiteMove(b, m);
        if (pre == 0)
            continue;
        if (pre < 0) {
            TChessboard& child = CopyToChildSlot(b);
            TMove made = m;
            if (!child.MakeWhiteMove(made))
                continue;
            TLiftedMan pawn(child, p);
            if (!IsSquareCoveredByWhite(child, qf, qr)) {
                if (child.m_blackKingChecker != NO_CHECK)
                    put(m, kCheck);
                continue;
            }
            uint8_t mark = kClean;
            if (bThin) {
                const bool bTaken = CanBlackTakeMovedMan(child, m.m_to);
                TSquareOverride emptied(child, m.m_to, EMPTY);
                if (bTaken || IsSquareAttackedByBlackExceptKing(child, qf, qr) ||
                    (IsNextTo(child.BlackKingSquare(), q) && !IsSquareCoveredByWhite(child, qf, qr)))
                    mark = kRefutable;
            }
            put(m, mark);
            continue;
        }
        if (m.m_to == p || (m.m_to == q && q == p - 8)) {
            put(m, bThin && IsMovedWhitePieceExposed(b, m) ? kRefutable : kClean);
            continue;
        }
        bool bControls, bQAttacked = false;
        {
            TLiftedMan pawn(b, p);
            bControls = DoesWhiteMoveControlSquare(b, m, q);
            if (bControls && bThin)
                bQAttacked = IsSquareAttackedByBlackExceptKing(b, qf, qr);
        }
        if (bControls) {
            // Only the control and Black's attack on the promotion square are
            // judged with the pawn gone; the moved piece's exposure and the
            // king's capture on the board as it stands.
            const bool bRefutable = bThin && (bQAttacked || IsMovedWhitePieceExposed(b, m) || KingTakesThere(b, q, m.m_from));
            put(m, bRefutable ? kRefutable : kClean);
            continue;
        }
        if (DoesMoveXRayPinToBlackKing(b, m, p, q) && !TryWhiteMoveInPromotionAnalysis(b, m, p, q)) {
            bool bRefutable = false;
            if (bThin) {
                // Only Black's attack on the destination is judged with the
                // pawn gone; the exposure and White's own guard of the
                // destination are those of the board as it stands.
                const int tf = SquareFile(m.m_to), tr = SquareRank(m.m_to);
                bRefutable = IsMovedWhitePieceExposed(b, m) ||
                             (IsNextTo(b.BlackKingSquare(), m.m_to) && !IsSquareAttackedByWhite(b, tf, tr));
                if (!bRefutable) {
                    TLiftedMan pawn(b, p);
                    bRefutable = IsSquareAttackedByBlackExceptKing(b, tf, tr);
                }
            }
            put(m, bRefutable ? kRefutable : kClean);
            continue;
        }
        if (DoesWhiteMoveGiveCheck(b, m)) {
            uint8_t mark = kCheck;
            if (bThin) {
                TSquareOverride emptied(b, m.m_from, EMPTY);
                if (IsSquareAttackedByBlackExceptKing(b, SquareFile(m.m_to), SquareRank(m.m_to)) ||
                    (IsNextTo(b.BlackKingSquare(), m.m_to) && !IsSquareCoveredByWhite(b, SquareFile(m.m_to), SquareRank(m.m_to))))
                    mark = kRefutable;
            }
            put(m, mark);
        }
    }
    return SortByMark(out, n);
}

uint8_t ListWhiteMovesStoppingPromotionInCheck(TChessboard& b, int pf, int pr, int qf, int qr, TMove* out)
{
    const int p = MakeSquare(pf, pr), q = MakeSquare(qf, qr), king = b.WhiteKingSquare();
    int n = 0;
    auto attackedWithKingLifted = [&](int s) {
        TSquareOverride lifted(b, king, EMPTY);
        return IsSquareAttackedByBlack(b, SquareFile(s), SquareRank(s));
    };
    if (IsNextTo(king, p) && !attackedWithKingLifted(p))
        out[n++] = Move(king, p);
    if (IsNextTo(king, q) && !IsWhitePiece(b.m_squares[q]) && !attackedWithKingLifted(q)) {
        TChessboard& child = CopyToChildSlot(b);
        TMove m = Move(king, q);
        if (child.MakeWhiteMove(m) && !HasUncapturableBlackCheck(child))
            out[n++] = Move(king, q);
    }
    if (SquareDistance(king, q) == 2) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = b.m_whiteKingFile + df, r = b.m_whiteKingRank + dr;
                if ((!df && !dr) || !OnBoard(f, r))
                    continue;
                const int t = MakeSquare(f, r);
                if (!IsNextTo(t, q) || IsWhitePiece(b.m_squares[t]) || attackedWithKingLifted(t))
                    continue;
                TLiftedMan pawn(b, p);
                TSquareOverride lifted(b, king, EMPTY);
                if (!IsSquareAttackedByBlackExceptKing(b, qf, qr) && !IsNextTo(b.BlackKingSquare(), q))
                    out[n++] = Move(king, t);
            }
    }
    const int checker = b.m_whiteKingChecker;
    if (checker >= 0 && checker != DOUBLE_CHECK) {
        uint8_t men[32];
        const int k = ListWhitePiecesReachingSquareExt(b, SquareFile(checker), SquareRank(checker), men);
        const int d = g_Direction[checker][q];
        const bool bKnightLine = geometry::IsKnightJump(checker, q);
        const bool bOpen = d != DIR_NONE && geometry::IsLineClear(b.m_squares, checker, q);
        for (int i = 0; i < k; ++i) {
            const int s = men[i] & 63;
            const TPieceCode code = b.m_squares[s];
            const bool bFits = (code == WHITE_KNIGHT && bKnightLine) ||
                               (bOpen && !geometry::IsDiagonal(d) && (code == WHITE_ROOK || code == WHITE_QUEEN)) ||
                               (bOpen && geometry::IsDiagonal(d) && (code == WHITE_BISHOP || code == WHITE_QUEEN));
            if (bFits && n < MAX_MOVES)
                out[n++] = Move(s, checker);
        }
    }
    TMove steps[8];
    const int k = ListWhiteKingBatteryMoves(b, qf, qr, steps);
    for (int i = 0; i < k && n < MAX_MOVES; ++i)
        out[n++] = steps[i];
    for (int i = 0; i < n; ++i)
        out[i].m_score = 0;
    return SortByMark(out, n);
}

bool DoesPromotionGateFail(TChessboard& b)
{
    const int w = b.m_nWhiteKnights + b.m_nWhiteBishops + b.m_nWhiteRooks + b.m_nWhiteQueens;
    const int x = b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens;
    if (w == 1 || (w == 2 && (b.m_nWhiteQueens + b.m_nWhiteRooks == 0 || x - (b.m_nBlackQueens + b.m_nBlackRooks < 2 ? 1 : 0) >= 3)))
        return false;
    if ((b.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && x != 0) {
        int low = 0;
        for (int s = 0; s < 24; ++s)
            low += b.m_squares[s] == BLACK_PAWN;
        if (low >= 3)
            return false;
    }
    if (material::BlackOfficerValue(b) < 11)
        return true;
    const int m = CountBlackMaterialNotAttacked(b) - b.m_nBlackPawns;
    if (m < 11 || m - 3 * material::WhiteOfficerValue(b) / 2 < 0)
        return true;
    return CountBlackKingFlightSquaresAround(b, b.m_blackKingFile, b.m_blackKingRank) < 3;
}

namespace {

// 1 a clean stop first, else 2 when the last only checks, else -1.
int8_t Verdict(const TMove* moves, int n)
{
    if (moves[0].m_score == kClean)
        return 1;
    return moves[n - 1].m_score == kCheck ? 2 : -1;
}

bool SameMove(const TMove& a, const TMove& c)
{
    return a.m_from == c.m_from && a.m_to == c.m_to && a.PromotionKind() == c.PromotionKind();
}

} // namespace

int8_t AnalyzeBlackPawnPromotionDefence(TChessboard& b, int file, int mode)
{
    const int q = MakeSquare(file, 0), pawn = MakeSquare(file, 1), bk = b.BlackKingSquare();
    if (IsWhitePiece(b.m_squares[q]) && !DoesPromotionGateFail(b)) {
        const bool bTaken = (IsNextTo(bk, q) && !IsSquareAttackedByWhite(b, file, 0)) || IsSquareAttackedByBlackExceptKing(b, file, 0);
        const bool bPawnFree = IsNextTo(bk, pawn) || IsSquareAttackedByBlackExceptKing(b, file, 1) || !IsSquareAttackedByWhite(b, file, 1);
        if (bTaken && bPawnFree) {
            TMove onto[32];
            const int n = GenerateWhiteMovesToSquare(b, q, onto);
            bool bReplacement = false;
            for (int i = 0; i < n; ++i)
                bReplacement |= onto[i].m_from != q;
            if (!bReplacement)
                return -1;
        }
    }
    if (mode != 1 || b.m_squares[pawn] != BLACK_PAWN)
        return 1;
    int targets[3], o = 0;
    if (b.m_squares[q] == EMPTY && !attacker_scan::IsPinnedFor<false>(b, pawn, q))
        targets[o++] = q;
    for (int df : {-1, 1}) {
        const int f = file + df;
        if (f < 0 || f > 7)
            continue;
        const int t = q + df;
        if (IsWhitePiece(b.m_squares[t]) && !attacker_scan::IsPinnedFor<false>(b, pawn, t))
            targets[o++] = t;
    }
    if (o == 0)
        return 1;
    TMove kept[MOVE_LIST_SIZE];
    int nKept = 0;
    for (int i = 0; i < o; ++i) {
        TMove moves[MOVE_LIST_SIZE];
        const int n = ListWhiteMovesStoppingPromotion(b, file, 1, SquareFile(targets[i]), 0, moves);
        if (n == 0)
            return 0;
        if (o == 1)
            return Verdict(moves, n);
        if (i == 0) {
            std::copy(moves, moves + n, kept);
            nKept = n;
            continue;
        }
        // Only the moves that stop every promotion stay, as the first list
        // marked them.
        int m = 0;
        for (int k = 0; k < nKept; ++k)
            for (int j = 0; j < n; ++j)
                if (SameMove(kept[k], moves[j])) {
                    kept[m++] = kept[k];
                    break;
                }
        nKept = m;
        if (nKept == 0)
            return 0;
    }
    SortByMark(kept, nKept);
    return Verdict(kept, nKept);
}

bool TryWhiteMoveInPromotionAnalysis(TChessboard& b, const TMove& move, int a, int target)
{
    const int bk = b.BlackKingSquare();
    if (b.m_shPliesLeft <= 13 || SquareDistance(a, bk) != 1 || SquareDistance(target, bk) > 1 || !b.m_pContext)
        return false;
    if (DoesPromotionGateFail(b))
        return false;
    const TPieceCode mover = b.m_squares[move.m_from];
    const bool bDiscovers = mover == WHITE_PAWN && SquareFile(move.m_from) != SquareFile(move.m_to) && b.m_squares[move.m_to] == EMPTY
                                ? b.DoesWhiteEnPassantDiscoverCheck(move)
                                : board_scratch::DoesMoveUncover(b.m_squares, bk, move.m_from, move.m_to, COLOR_WHITE);
    if (bDiscovers)
        return false;
    TChessboard& child = CopyToChildSlot(b);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return true;
    if (RepeatsEarlierPositionWithin(child, b.m_pContext->RepetitionHorizon(b)))
        return true;
    if (child.m_blackKingChecker != NO_CHECK ||
        CountBlackKingFlightSquaresAround(child, child.m_blackKingFile, child.m_blackKingRank) <= 1)
        return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = SquareFile(bk) + df, r = SquareRank(bk) + dr;
            if ((!df && !dr) || !OnBoard(f, r))
                continue;
            const int s = MakeSquare(f, r);
            if (IsBlackPiece(child.m_squares[s]) || SquareDistance(s, target) != 1)
                continue;
            {
                TSquareOverride emptied(child, a, EMPTY);
                if (IsSquareCoveredByWhite(child, f, r))
                    continue;
            }
            TChessboard& grand = CopyToChildSlot(child);
            TMove step = Move(bk, s);
            const TBlackMoveResult answer = grand.MakeBlackMove(step, false);
            if (answer == BLACK_MOVE_REFUSED)
                continue;
            if (answer == BLACK_MOVE_REFUTES)
                return true;
            TMove stops[MOVE_LIST_SIZE];
            const int n = ListWhiteMovesStoppingPromotion(grand, SquareFile(a), SquareRank(a), SquareFile(target), SquareRank(target), stops);
            if (n == 0 || (stops[0].m_score == kRefutable && stops[n - 1].m_score == kRefutable))
                return true;
        }
    return false;
}
