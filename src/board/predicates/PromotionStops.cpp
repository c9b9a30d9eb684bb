#include "board/predicates/PromotionStops.h"

#include <algorithm>
#include <cstdlib>

#include "board/AttackerScan.h"
#include "board/BoardGeometry.h"
#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"
#include "board/NodeStack.h"
#include "board/SideMoves.h"
#include "board/predicates/BlackCaptureValue.h"
#include "board/predicates/BlackPawnRun.h"

using board_scratch::IsNextTo;
using board_scratch::TLiftedMan;
using board_scratch::TSquareOverride;
using geometry::DIR_NONE;
using geometry::g_Direction;

// The pin of the pawn can be answered by Black (a search of the replies).
bool CanBlackAnswerPawnPin(TChessboard& b, const TMove& move, int pawnSquare, int target);

namespace {

constexpr uint8_t kClean = 0, kRefutable = 1, kCheck = 2;

TMove Move(int from, int to)
{
    return MakeMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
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
        return b.IsSquareAttackedByBlack(SquareFile(move.m_to), SquareRank(move.m_to)) ? 0 : 1;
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
        if (!b.IsSquareAttackedByBlackExceptKing(SquareFile(to), SquareRank(to))) {
            const bool bKingTakes = IsNextTo(bk, to) && (code == WHITE_KING || !b.IsSquareCoveredByWhite(SquareFile(to), SquareRank(to)));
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
        return !b.IsSquareAttackedByBlack(SquareFile(q), SquareRank(q));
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

bool DoesMovePinPawnAgainstSquare(TChessboard& b, const TMove& move, int pawnSquare, int target)
{
    TSquareOverride taken(b, move.m_to, b.m_squares[move.m_from]);
    TSquareOverride left(b, move.m_from, EMPTY);
    return attacker_scan::IsPinnedFor<false>(b, pawnSquare, target);
}

uint8_t ListKingStepsUncoveringSquare(TChessboard& b, int file, int rank, TMove* out)
{
    const int q = MakeSquare(file, rank), king = b.WhiteKingSquare();
    if (!OpensLineFrom(b, king, q))
        return 0;
    const int d = g_Direction[q][king];
    const int behind = geometry::FirstPieceOnRay(b.m_squares, king, d);
    TSquareOverride lifted(b, king, EMPTY);
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_whiteKingFile + df, r = b.m_whiteKingRank + dr;
            if ((!df && !dr) || f < 0 || f > 7 || r < 0 || r > 7)
                continue;
            const int t = MakeSquare(f, r);
            if (IsWhitePiece(b.m_squares[t]) || geometry::IsSquareStrictlyBetween(t, behind, q) || t == q)
                continue;
            if (!b.IsSquareAttackedByBlack(f, r))
                out[n++] = Move(king, t);
        }
    return static_cast<uint8_t>(n);
}

namespace {

// The black king beside the square, and White not covering it once the
// moving man has left its origin.
bool KingTakesThere(TChessboard& b, int square, int from)
{
    if (!IsNextTo(b.BlackKingSquare(), square))
        return false;
    TSquareOverride emptied(b, from, EMPTY);
    return !b.IsSquareCoveredByWhite(SquareFile(square), SquareRank(square));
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
            if (!child.IsSquareCoveredByWhite(qf, qr)) {
                if (child.m_blackKingChecker != NO_CHECK)
                    put(m, kCheck);
                continue;
            }
            uint8_t mark = kClean;
            if (bThin) {
                const bool bTaken = CanBlackTakeMovedMan(child, m.m_to);
                TSquareOverride emptied(child, m.m_to, EMPTY);
                if (bTaken || child.IsSquareAttackedByBlackExceptKing(qf, qr) ||
                    (IsNextTo(child.BlackKingSquare(), q) && !child.IsSquareCoveredByWhite(qf, qr)))
                    mark = kRefutable;
            }
            put(m, mark);
            continue;
        }
        if (m.m_to == p || (m.m_to == q && q == p - 8)) {
            put(m, bThin && IsMovedWhitePieceExposed(b, m) ? kRefutable : kClean);
            continue;
        }
        bool bControls;
        {
            TLiftedMan pawn(b, p);
            bControls = DoesWhiteMoveControlSquare(b, m, q);
            if (bControls) {
                const bool bRefutable = bThin && (IsMovedWhitePieceExposed(b, m) || b.IsSquareAttackedByBlackExceptKing(qf, qr) ||
                                                  KingTakesThere(b, q, m.m_from));
                put(m, bRefutable ? kRefutable : kClean);
                continue;
            }
        }
        if (DoesMovePinPawnAgainstSquare(b, m, p, q) && !CanBlackAnswerPawnPin(b, m, p, q)) {
            bool bRefutable = false;
            if (bThin) {
                TLiftedMan pawn(b, p);
                bRefutable = IsMovedWhitePieceExposed(b, m) ||
                             b.IsSquareAttackedByBlackExceptKing(SquareFile(m.m_to), SquareRank(m.m_to)) ||
                             (IsNextTo(b.BlackKingSquare(), m.m_to) && !b.IsSquareAttackedByWhite(SquareFile(m.m_to), SquareRank(m.m_to)));
            }
            put(m, bRefutable ? kRefutable : kClean);
            continue;
        }
        if (b.DoesWhiteMoveGiveCheck(m)) {
            uint8_t mark = kCheck;
            if (bThin) {
                TSquareOverride emptied(b, m.m_from, EMPTY);
                if (b.IsSquareAttackedByBlackExceptKing(SquareFile(m.m_to), SquareRank(m.m_to)) ||
                    (IsNextTo(b.BlackKingSquare(), m.m_to) && !b.IsSquareCoveredByWhite(SquareFile(m.m_to), SquareRank(m.m_to))))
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
        return b.IsSquareAttackedByBlack(SquareFile(s), SquareRank(s));
    };
    if (IsNextTo(king, p) && !attackedWithKingLifted(p))
        out[n++] = Move(king, p);
    if (IsNextTo(king, q) && !IsWhitePiece(b.m_squares[q]) && !attackedWithKingLifted(q)) {
        TChessboard& child = CopyToChildSlot(b);
        TMove m = Move(king, q);
        if (child.MakeWhiteMove(m) && !TestBlackRepliesRecursively(child))
            out[n++] = Move(king, q);
    }
    if (SquareDistance(king, q) == 2) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = b.m_whiteKingFile + df, r = b.m_whiteKingRank + dr;
                if ((!df && !dr) || f < 0 || f > 7 || r < 0 || r > 7)
                    continue;
                const int t = MakeSquare(f, r);
                if (!IsNextTo(t, q) || IsWhitePiece(b.m_squares[t]) || attackedWithKingLifted(t))
                    continue;
                TLiftedMan pawn(b, p);
                TSquareOverride lifted(b, king, EMPTY);
                if (!b.IsSquareAttackedByBlackExceptKing(qf, qr) && !IsNextTo(b.BlackKingSquare(), q))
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
    const int k = ListKingStepsUncoveringSquare(b, qf, qr, steps);
    for (int i = 0; i < k && n < MAX_MOVES; ++i)
        out[n++] = steps[i];
    for (int i = 0; i < n; ++i)
        out[i].m_score = 0;
    return SortByMark(out, n);
}
