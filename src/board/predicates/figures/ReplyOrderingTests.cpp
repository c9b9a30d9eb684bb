// Reply-ordering tests and the identity test of positions for the tables.

#include "board/predicates/figures/ReplyOrderingTests.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "board/node/BoardGeometry.h"
#include "board/node/MoveListUtilities.h"
#include "board/movegen/BoardScratch.h"
#include "board/checks/CheckingMoveScan.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "board/node/SpecialHeuristics.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/checks/SingleMoveChecks.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/SquareReach.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace geometry;

bool IsWhiteBishopOrKnightAttackOnLine(const TChessboard& b, int square)
{
    for (int d : {DIR_RIGHT, DIR_LEFT, DIR_UP, DIR_DOWN}) {
        int s = square;
        for (int left = g_RayLength[square][d]; left > 0; --left) {
            s += kDirStep[d];
            const TPieceCode c = b.m_squares[s];
            if (!c)
                continue;
            if ((c == WHITE_BISHOP || c == WHITE_KNIGHT) && !IsSquareAttackedByWhite(b, s & 7, s >> 3))
                return true;
            break;
        }
    }
    return false;
}

bool AreAllMovesFromOneSquare(const uint8_t* squares, const TMove* moves, int count, bool bStopAtDropped)
{
    auto dropped = [&](int i) { return bStopAtDropped && static_cast<int8_t>(moves[i].m_score) == SCORE_NOT_A_CANDIDATE; };
    if (count <= 0 || dropped(0))
        return false;
    // A marked pawn is a black pawn too.
    const TPieceCode mover = squares[moves[0].m_from];
    if (IsBlackPiece(mover) && PieceKind(mover) == KIND_PAWN)
        return false;
    for (int i = 1; i < count && !dropped(i); ++i)
        if (moves[i].m_from != moves[0].m_from)
            return false;
    return true;
}

uint8_t BlackKingDistanceScore(const TChessboard& b, int file, int rank)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (rank > kr)
        return static_cast<uint8_t>((rank - kr) * 12);
    if (file == kf)
        return rank == kr ? 255 : 0;
    const int d = std::abs(file - kf);
    if (kr > 5 && d == 1)
        return 0;
    return static_cast<uint8_t>(d + std::max(7 - kr, d));
}

bool IsLoneMobileBlackMajorPieceWithKingBoxed(TChessboard& b)
{
    TSquareList mobile;
    if (ListMobileBlackPieces(b, &mobile) != 1 || (b.m_squares[mobile.m_squares[0] & 63] & 0x88) != 0x88)
        return false;
    return !HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank);
}

void AdjustWhiteKingEdgeMoveScores(const TChessboard& b, TMove* moves, uint8_t count)
{
    if (count == 0)
        return;
    const int kf = b.m_whiteKingFile, kr = b.m_whiteKingRank;
    const int from = moves[0].m_from;
    auto lower = [&](auto&& hits, int by) {
        bool bAny = false;
        for (int i = 0; i < count; ++i) {
            if (moves[i].m_score == 127 || moves[i].m_from != from || !hits(moves[i].m_to & 7, moves[i].m_to >> 3))
                continue;
            // Saturating: a score wrapped round to 127 would drop the reply.
            moves[i].m_score = static_cast<uint8_t>(std::max(-128, static_cast<int8_t>(moves[i].m_score) - by));
            bAny = true;
        }
        return bAny;
    };
    static constexpr int kWeight[3] = {18, 9, 5};
    bool bLowered = false;
    for (int i = 0; i < 3; ++i) {
        if (kf == i || kf == 7 - i)
            bLowered |= lower([&](int f, int r) { return r == kr && std::abs(f - kf) == 1; }, kWeight[i]);
        if (kr == i || kr == 7 - i)
            bLowered |= lower([&](int f, int r) { return f == kf && std::abs(r - kr) == 1; }, kWeight[i]);
    }
    if (!bLowered)
        bLowered = lower([&](int f, int r) { return (f == kf) != (r == kr) && std::max(std::abs(f - kf), std::abs(r - kr)) == 1; }, 4);
    // The lowered replies move up the list, where they are tried first.
    if (bLowered)
        SortMovesByScore(moves, moves + count);
}

bool DidLastMoveCapturePiece(const TChessboard& b)
{
    if (b.m_nWhiteQueens + b.m_nWhiteRooks || !b.m_pParent)
        return false;
    const TPieceCode taken = b.m_pParent->m_squares[b.m_lastMove.m_to];
    if (b.m_nWhiteBishops + b.m_nWhiteKnights)
        return (taken & 0x08) != 0;
    return (taken & KIND_MASK) >= KIND_BISHOP;
}

uint8_t GetDiscoveredAttackTargetSquare(TChessboard& b)
{
    if (b.m_whiteKingChecker >= 0)
        return NO_SQUARE;
    const int F = b.m_lastMove.m_from, wk = b.WhiteKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr)
                continue;
            const int a = FirstPieceByStep(b.m_squares, F & 7, F >> 3, df, dr);
            if (a < 0)
                continue;
            const TPieceCode A = b.m_squares[a];
            const uint8_t kindBit = df && dr ? 0x04 : 0x08;
            if ((A & 0x4C) < 0x44 || !(A & COLOR_WHITE) || !(A & kindBit))
                continue;
            // A slider pinned against its own king off F's line cannot take.
            const int dA = g_Direction[wk][a], dF = g_Direction[wk][F];
            const bool bFOnLine = F == wk || dF == dA || dF == Opposite(dA);
            if (dA != DIR_NONE && !bFOnLine && IsPinnedToWhiteKing(b, a & 7, a >> 3))
                continue;
            const int c = FirstPieceByStep(b.m_squares, F & 7, F >> 3, -df, -dr);
            if (c < 0 || b.m_squares[c] < BLACK_BISHOP)
                continue;
            using board_scratch::PieceValueOf;
            if (PieceValueOf(A) < PieceValueOf(b.m_squares[c]) || !IsBlackMoveLegal(b, c & 7, c >> 3, a))
                return static_cast<uint8_t>(c);
        }
    return NO_SQUARE;
}

bool CanSingleWhiteMajorPieceCheck(TChessboard& b)
{
    if (b.m_nWhiteQueens + b.m_nWhiteRooks != 1)
        return false;
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_QUEEN || b.m_squares[s] == WHITE_ROOK)
            return CanWhitePieceGiveSafeCheckStatic(b, s);
    return false;
}

bool HasBlackPawnLostDefenceNearKing(const TChessboard& b)
{
    const TChessboard* parent = b.m_pParent;
    if (!parent)
        return false;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    return geometry::AnySquareInBox(kf - 3, kf + 3, kr - 3, kr + 3, [&](int s) {
        return b.m_squares[s] == BLACK_PAWN && !IsSquareAttackedByBlack(b, s & 7, s >> 3) &&
               IsSquareAttackedByBlack(*parent, s & 7, s >> 3);
    });
}

uint16_t CountWhitePiecesNextToBlackKing(const TChessboard& b)
{
    static constexpr int8_t kOrder[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    uint8_t squares[8], protectors[8], guards[8];
    int n = 0;
    for (const auto& d : kOrder) {
        const int f = b.m_blackKingFile + d[0], r = b.m_blackKingRank + d[1];
        if (!OnBoard(f, r))
            continue;
        const int s = MakeSquare(f, r);
        if ((b.m_squares[s] & 0x5C) >= 0x44)
            squares[n++] = static_cast<uint8_t>(s);
    }
    if (n < 2)
        return static_cast<uint16_t>(n);
    bool unprotected[8] = {};
    int size = 0;
    for (int i = 0; i < n; ++i) {
        uint8_t list[64];
        guards[i] = GetWhitePiecesReachingSquare2(b, SquareFile(squares[i]), SquareRank(squares[i]), list);
        protectors[i] = guards[i] == 1 ? static_cast<uint8_t>(list[0] & 63) : NO_SQUARE;
        if (guards[i] == 0) {
            unprotected[i] = true;
            ++size;
        }
    }
    // A piece whose only protector is itself unprotected falls with it.
    for (bool bAdded = true; size < n && bAdded;) {
        bAdded = false;
        for (int i = 0; i < n; ++i) {
            if (guards[i] != 1)
                continue;
            for (int j = 0; j < n; ++j)
                if (unprotected[j] && squares[j] == protectors[i]) {
                    unprotected[i] = true;
                    guards[i] = 0;
                    ++size;
                    bAdded = true;
                    break;
                }
        }
    }
    return static_cast<uint16_t>(size * 256 + n);
}

bool CanBlackKingCaptureNextToWhiteKing(TChessboard& b)
{
    const int k = b.BlackKingSquare();
    for (int f = std::max(0, SquareFile(k) - 1); f <= std::min(7, SquareFile(k) + 1); ++f)
        for (int r = std::max(0, SquareRank(k) - 1); r <= std::min(7, SquareRank(k) + 1); ++r) {
            const TPieceCode man = b.m_squares[MakeSquare(f, r)];
            if (IsWhitePiece(man) && man != WHITE_KING && !IsAttackedWithSquareVacated(b, f, r, k))
                return true;
        }
    return false;
}

namespace {

// A man on o pinned against its king may still move from o towards f when
// f lies on the pin's line.
bool IsHeldOffLine(const TChessboard& b, int o, int f, bool bBlack)
{
    const int king = bBlack ? b.BlackKingSquare() : b.WhiteKingSquare();
    if (!(bBlack ? IsPinnedToBlackKing(b, o & 7, o >> 3) : IsPinnedToWhiteKing(b, o & 7, o >> 3)))
        return false;
    return (SquareFile(o) - SquareFile(f)) * (SquareRank(o) - SquareRank(king)) !=
           (SquareRank(o) - SquareRank(f)) * (SquareFile(o) - SquareFile(king));
}

} // namespace

uint8_t FindUncoveredLinePiece(TChessboard& b, int file, int rank)
{
    const int f = b.m_lastMove.m_from, t = b.m_lastMove.m_to;
    const int d = g_Direction[file + 8 * rank][f];
    if (d == DIR_NONE)
        return NO_SQUARE;
    int o = f;
    for (int left = g_RayLength[f][d]; left > 0 && !b.m_squares[o]; --left)
        o += kDirStep[d];
    const TPieceCode piece = o != f ? b.m_squares[o] : TPieceCode{EMPTY};
    if (!piece)
        return NO_SQUARE;
    const bool bBlackMover = (b.m_squares[t] & COLOR_BLACK) != 0;
    if (((piece & COLOR_BLACK) != 0) != bBlackMover || !(piece & SliderBit(d)) || IsHeldOffLine(b, o, f, bBlackMover))
        return NO_SQUARE;
    uint8_t list[MAX_ATTACKERS + 2];
    const int oFile = o & 7, oRank = o >> 3;
    if (bBlackMover) {
        bool bProtected;
        {
            board_scratch::TSquareOverride vacated(b, file + 8 * rank, EMPTY);
            bProtected = b.FindBlackPieceReachingSquare(oFile, oRank, list);
        }
        if (bProtected)
            return static_cast<uint8_t>(o);
        return SquareDistance(o, b.BlackKingSquare()) <= 1 && GetWhitePiecesReachingSquare(b, oFile, oRank, list) <= 1
                   ? static_cast<uint8_t>(o)
                   : NO_SQUARE;
    }
    // The man on (file, rank) is lifted with its count and put back with
    // SetSquare, which files a bishop, rook or knight in the tracked slot of
    // its count: the first of two tracked men comes back second.
    const int s = file + 8 * rank;
    const TPieceCode lifted = b.m_squares[s];
    board_scratch::RemoveMan(b, s);
    const int nDefenders = ListWhitePiecesReachingSquareExt(b, oFile, oRank, list);
    if (lifted)
        b.SetSquare(s, lifted);
    if (nDefenders > 0)
        return static_cast<uint8_t>(o);
    return SquareDistance(o, b.WhiteKingSquare()) <= 1 && b.ListBlackPiecesAttackingSquareExt(oFile, oRank, list) <= 1
               ? static_cast<uint8_t>(o)
               : NO_SQUARE;
}

uint8_t ListWhiteCheckingMovesOntoSquare(TChessboard& b, int s, TMove* out)
{
    const int file = s & 7, rank = s >> 3;
    uint8_t list[MAX_ATTACKERS + 2];
    // The king is no candidate for a square Black covers.
    const int n = IsSquareAttackedByBlack(b, file, rank) ? ListWhitePiecesReachingSquareExt(b, file, rank, list)
                                                        : b.ListWhitePiecesAbleToCapture(file, rank, list);
    uint8_t count = 0;
    auto tryMove = [&](int from, uint8_t kind) {
        const TMove m = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(s), kind);
        if (!DoesWhiteMoveGiveCheck(b, m))
            return false;
        out[count++] = m;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const int q = list[i] & 0x3F;
        if (s >= 56 && b.m_squares[q] == WHITE_PAWN) {
            if (tryMove(q, KIND_QUEEN)) {
                tryMove(q, KIND_ROOK);
                tryMove(q, KIND_BISHOP);
            }
            tryMove(q, KIND_KNIGHT);
        } else {
            tryMove(q, 0);
        }
    }
    return count;
}

namespace {

// The white king may step to s (beside it, free with the king lifted), and
// the kings share an open line: the answer is whether the step uncovers a
// check; -1 when the step is not of that kind.
int KingStepUncoversCheck(TChessboard& b, int s)
{
    const int wk = b.WhiteKingSquare(), bk = b.BlackKingSquare();
    if (SquareDistance(s, wk) != 1)
        return -1;
    bool bFree;
    {
        board_scratch::TSquareOverride lifted(b, wk, EMPTY);
        bFree = !IsSquareAttackedByBlack(b, s & 7, s >> 3);
    }
    if (!bFree || geometry::g_Direction[bk][wk] == geometry::DIR_NONE || !geometry::IsLineClear(b.m_squares, bk, wk))
        return -1;
    return board_scratch::DoesMoveUncover(b.m_squares, bk, wk, s, COLOR_WHITE) ? 1 : 0;
}

} // namespace

bool CanWhiteCheckFromSquare(TChessboard& b, int square)
{
    const int checker = b.m_whiteKingChecker;
    if (checker == NO_CHECK || checker == square) {
        TMove moves[4 * (MAX_ATTACKERS + 2)];
        return ListWhiteCheckingMovesOntoSquare(b, square, moves) != 0;
    }
    return checker == DOUBLE_CHECK && KingStepUncoversCheck(b, square) == 1;
}

uint8_t ListBlackAttackersOfPromotionSquare(TChessboard& b, int file, uint8_t* out, int lifted)
{
    board_scratch::TLiftedMan man(b, lifted);
    return b.ListBlackPiecesAttackingSquareDeep(file, 7, out);
}

uint8_t ListBlackPiecesReachingPromotionSquare(TChessboard& b, int file, uint8_t* out, int lifted)
{
    board_scratch::TLiftedMan man(b, lifted);
    return ListBlackPiecesReachingSquareExt(b, file, 7, out);
}

bool TestWhiteKingStepSquare(TChessboard& b, int file, int rank)
{
    const int s = file + 8 * rank;
    const int bk = b.BlackKingSquare();
    if (const int uncovers = KingStepUncoversCheck(b, s); uncovers >= 0)
        return uncovers == 1;
    if (b.m_whiteKingChecker != NO_CHECK && b.m_whiteKingChecker != s)
        return false;
    TMove moves[4 * (MAX_ATTACKERS + 2)];
    const int n = ListWhiteCheckingMovesOntoSquare(b, s, moves);
    // The distinct men, in list order.  A pawn never stands on the square's
    // rank here (no pawn moves sideways onto it), so no pawn step is tried.
    uint8_t men[MAX_ATTACKERS + 2];
    int nMen = 0;
    for (int i = 0; i < n; ++i)
        if (!geometry::ListHolds(men, nMen, moves[i].m_from))
            men[nMen++] = moves[i].m_from;
    for (int i = 0; i < nMen; ++i) {
        const int x = men[i];
        bool bCandidate = b.m_squares[x] == WHITE_PAWN && SquareFile(x) != file && b.m_squares[s] == EMPTY &&
                          b.DoesWhiteEnPassantDiscoverCheck(PackMove(static_cast<uint8_t>(x), static_cast<uint8_t>(s)));
        bCandidate = bCandidate || board_scratch::DoesMoveUncover(b.m_squares, bk, x, s, COLOR_WHITE);
        if (!bCandidate) {
            board_scratch::TLiftedMan lifted(b, x);
            uint8_t found[2];
            bCandidate = !b.FindBlackPieceReachingSquare(file, rank, found);
        }
        if (!bCandidate)
            continue;
        uint8_t attackers[MAX_ATTACKERS + 2];
        if (nMen > 1 || SquareDistance(bk, s) != 1 || b.ListWhitePiecesAttackingSquareExt(file, rank, attackers) > 1)
            return true;
    }
    return false;
}

namespace {

bool IsCoveredWithBlackKingLifted(TChessboard& child, int t)
{
    board_scratch::TSquareOverride lifted(child, child.BlackKingSquare(), EMPTY);
    return IsSquareCoveredByWhite(child, t & 7, t >> 3);
}

} // namespace

bool HasUncapturableCheckFromSquare(TChessboard& node, int a)
{
    const int K = node.BlackKingSquare();
    const TPieceCode man = node.m_squares[a];
    if (!IsWhitePiece(man) || K >= 64)
        return false;
    // Direct and discovered checks alike: a man that could only discover
    // along a line of its own kind would be giving check already.
    auto visit = [&](const TMove& candidate, bool) {
        TMove m = candidate;
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        if (!child.MakeWhiteMove(m) || child.m_blackKingChecker == NO_CHECK)
            return false;
        const int t = m.m_to, d = SquareDistance(t, K);
        if (child.m_blackKingChecker != t)
            return d != 1 || IsCoveredWithBlackKingLifted(child, t);
        uint8_t taker[2];
        if ((d <= 1 && !IsCoveredWithBlackKingLifted(child, t)) || child.FindBlackPieceReachingSquare(t & 7, t >> 3, taker))
            return false;
        return !CanBlackTakeEnPassantOn(child, t);
    };
    return checking_moves::VisitManChecks<true>(node, a, K, true, visit);
}

uint8_t CollectAttackedBlackPieces(const TChessboard& b, uint8_t* squares, uint8_t* flags)
{
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        const int kind = code & KIND_MASK;
        if (!IsBlackPiece(code) || kind == KIND_KING || kind == KIND_PAWN || kind == 0)
            continue;
        const int file = s & 7, rank = s >> 3;
        uint8_t list[MAX_ATTACKERS + 2];
        if (IsSquareAttackedByBlack(b, file, rank)) {
            // A protected man counts only against a pawn, or a queen against
            // any lesser white man.
            bool bWon = b.CanWhitePawnCaptureOn(file, rank);
            if (!bWon && code == BLACK_QUEEN) {
                const int k = GetWhitePiecesReachingSquare(b, file, rank, list);
                for (int i = 0; i < k && !bWon; ++i)
                    bWon = list[i] < 64 && board_scratch::PieceValueOf(b.m_squares[list[i]]) < 6;
            }
            if (bWon) {
                squares[n] = static_cast<uint8_t>(s);
                flags[n++] = 1;
            }
            continue;
        }
        const int k = b.ListWhitePiecesAbleToCapture(file, rank, list);
        int cheapest = 99;
        for (int i = 0; i < k; ++i)
            if (list[i] < 64)
                cheapest = std::min(cheapest, board_scratch::PieceValueOf(b.m_squares[list[i]]));
        if (cheapest == 99)
            continue;
        squares[n] = static_cast<uint8_t>(s);
        flags[n++] = cheapest < board_scratch::PieceValueOf(code) ? 1 : 0;
    }
    return n;
}

namespace {

// The black man's move lands where no white man but the king can take it,
// and the king cannot either: it stands away, or Black guards the square
// (with the man's old square empty).
bool IsGuardingMoveSafe(TChessboard& b, const TMove& move)
{
    const int f = move.m_from, t = move.m_to;
    uint8_t takers[64];
    uint8_t n;
    {
        // The men that would take the guard once it stands there: pawns
        // by their captures, and the defenders of a white man it takes.
        board_scratch::TLiftedMan lifted(b, f);
        n = ListWhitePiecesReachingSquareExt(b, SquareFile(t), SquareRank(t), takers);
    }
    if (n != 0)
        return false;
    return SquareDistance(t, b.WhiteKingSquare()) != 1 || b.IsSquareAttackedByBlackWithout(SquareFile(t), SquareRank(t), f);
}

} // namespace

bool CanBlackGuardSquareSafely(TChessboard& b, int file, int rank)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return false;
    const int d = MakeSquare(file, rank);
    // The man on the square itself may step off it (a pawn may not).
    const TPieceCode here = b.m_squares[d];
    if (IsBlackPiece(here) && here != BLACK_PAWN) {
        TMove own[MOVE_LIST_SIZE];
        const uint8_t n = FilterLegalBlackMoves(b, own, b.GenerateBlackMovesFromSquare(d, own));
        for (uint8_t i = 0; i < n; ++i)
            if (IsGuardingMoveSafe(b, own[i]))
                return true;
    }
    TMove guards[MOVE_LIST_SIZE];
    const uint8_t n = ListBlackMovesGuardingSquare(b, file, rank, guards, NO_SQUARE);
    for (uint8_t i = 0; i < n; ++i)
        if (IsGuardingMoveSafe(b, guards[i]))
            return true;
    return false;
}

uint8_t TestAfterPieceRelocation(TChessboard& node, int a, int from, int to)
{
    board_scratch::TSavedNode saved(node);
    const TPieceCode man = node.m_squares[from];
    board_scratch::RemoveMan(node, to);
    board_scratch::RemoveMan(node, from);
    node.SetSquare(static_cast<uint8_t>(to), man);
    return CanBlackGuardSquareSafely(node, SquareFile(a), SquareRank(a)) ? 1 : 0;
}
