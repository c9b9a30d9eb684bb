#include "board/predicates/figures/MovesCoveringSquare.h"

#include <cstdlib>
#include <utility>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/reach/BlackCaptureValue.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/nodetests/SquareReach.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using geometry::DIR_NONE;
using geometry::g_Direction;
using geometry::IsLineClear;
using geometry::IsSquareStrictlyBetween;

namespace {

TMove Move(int from, int to, int kind = 0)
{
    return PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(kind));
}

// T shares a file, rank (kStraight) or diagonal with s over empty squares,
// or is s itself.
bool SeesAlong(const TPieceCode* sq, int s, int t, uint8_t lines)
{
    if (s == t)
        return true;
    const int d = g_Direction[s][t];
    return d != DIR_NONE && (geometry::SliderBit(d) & lines) && IsLineClear(sq, s, t);
}

uint8_t LinesOfKind(int kind)
{
    return kind == KIND_QUEEN ? 0x0C : kind == KIND_ROOK ? 0x08 : kind == KIND_BISHOP ? 0x04 : 0;
}

// Where the moves go: the list members append, the test members stop at the
// first.
template <bool kFirst>
struct TSink {
    TMove* m_pOut;
    int m_nCount = 0;
    bool m_bFound = false;
    // True when the caller may stop.
    bool Put(const TMove& move)
    {
        if constexpr (kFirst) {
            m_bFound = true;
            return true;
        } else {
            if (m_nCount < MAX_MOVES)
                m_pOut[m_nCount++] = move;
            return false;
        }
    }
};

template <bool kFirst>
bool PutPromotions(const TChessboard& b, TSink<kFirst>& sink, int pawn, int q, int t)
{
    if constexpr (kFirst) {
        // The test members only ask whether some promotion attacks t.
        if (!DoesPromotionAttackSquare(b, SquareFile(pawn), SquareRank(pawn), SquareFile(q), SquareRank(q), SquareFile(t),
                                       SquareRank(t)))
            return false;
        return sink.Put(Move(pawn, q, KIND_QUEEN));
    }
    TMove promotions[2];
    const int n = AddPromotionsAttackingSquare(b, SquareFile(pawn), SquareRank(pawn), SquareFile(q), SquareRank(q), SquareFile(t),
                                               SquareRank(t), promotions);
    for (int i = 0; i < n; ++i)
        if (sink.Put(promotions[i]))
            return true;
    return false;
}

// What differs between the colours: their men, the direction of their
// pawns, the other side's attacks and their king's back rank.
template <bool kWhite>
struct TSide {
    static constexpr TPieceCode kColour = kWhite ? COLOR_WHITE : COLOR_BLACK;
    static constexpr TPieceCode kKing = kColour | KIND_KING;
    static constexpr TPieceCode kPawn = kColour | KIND_PAWN;
    static constexpr TPieceCode kKnight = kColour | KIND_KNIGHT;
    static constexpr TPieceCode kBishop = kColour | KIND_BISHOP;
    static constexpr TPieceCode kRook = kColour | KIND_ROOK;
    static constexpr TPieceCode kQueen = kColour | KIND_QUEEN;
    static constexpr int kForward = kWhite ? 8 : -8;
    static constexpr int kBackRank = kWhite ? 0 : 7;
    static bool IsOwn(TPieceCode code) { return kWhite ? IsWhitePiece(code) : IsBlackPiece(code); }
    // An enemy man other than the king, to be taken.
    static bool IsPrey(TPieceCode code)
    {
        return (kWhite ? IsBlackPiece(code) && code != MARKED_EMPTY : IsWhitePiece(code)) && (code & KIND_MASK) != KIND_KING;
    }
    // The rank as seen from the side's own back rank.
    static int Rank(int square) { return kWhite ? SquareRank(square) : 7 - SquareRank(square); }
    static bool IsAttackedByEnemy(const TChessboard& b, int square)
    {
        return kWhite ? IsSquareAttackedByBlack(b, SquareFile(square), SquareRank(square))
                      : IsSquareAttackedByWhite(b, SquareFile(square), SquareRank(square));
    }
    static int KingSquare(const TChessboard& b) { return kWhite ? b.WhiteKingSquare() : b.BlackKingSquare(); }
    static int Checker(const TChessboard& b) { return kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker; }
    static bool IsPinned(const TChessboard& b, int s, int to) { return attacker_scan::IsPinnedFor<kWhite>(b, s, to); }
    static uint8_t GenerateFrom(const TChessboard& b, int s, TMove* out)
    {
        return kWhite ? b.GenerateWhiteMovesFromSquare(s, out) : b.GenerateBlackMovesFromSquare(s, out);
    }
    // The king's step to `to` is safe from the enemy once it has left s.
    static bool IsKingStepSafe(TChessboard& b, int s, int to)
    {
        if constexpr (kWhite) {
            return !b.IsSquareAttackedByBlackWithout(SquareFile(to), SquareRank(to), s);
        } else {
            board_scratch::TSquareOverride lifted(b, s, EMPTY);
            return !IsSquareCoveredByWhite(b, SquareFile(to), SquareRank(to));
        }
    }
    static int LinePieces(const TChessboard& b, bool bDiagonal)
    {
        if constexpr (kWhite)
            return bDiagonal ? b.m_nWhiteBishops + b.m_nWhiteQueens : b.m_nWhiteRooks + b.m_nWhiteQueens;
        else
            return bDiagonal ? b.m_nBlackBishops + b.m_nBlackQueens : b.m_nBlackRooks + b.m_nBlackQueens;
    }
};

// The king's castling that brings a rook onto a line towards t.
template <bool kWhite, bool kFirst>
bool PutCastling(TChessboard& b, TSink<kFirst>& sink, int t)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    const int base = 8 * S::kBackRank, e = base + 4;
    if (S::KingSquare(b) != e || S::Checker(b) != NO_CHECK)
        return false;
    const int tf = SquareFile(t), tr = SquareRank(t);
    const uint8_t rights = b.CastlingRightsValue(kWhite);
    // The rook's line from its landing square, with the king gone from e1
    // and standing on its own landing square, where it blocks the rank.
    auto reaches = [&](int landing, int kingTo) {
        board_scratch::TSquareOverride lifted(b, e, EMPTY);
        board_scratch::TSquareOverride king(b, kingTo, S::kKing);
        return landing == t || geometry::IsOpenLineBetween(sq, landing, t);
    };
    if ((tr == S::kBackRank || tf == 5) && (rights & 1) && sq[base + 7] == S::kRook && !sq[base + 5] && !sq[base + 6] &&
        !S::IsAttackedByEnemy(b, base + 5) && !S::IsAttackedByEnemy(b, base + 6) && reaches(base + 5, base + 6) &&
        sink.Put(Move(e, base + 6)))
        return true;
    if ((tr == S::kBackRank || tf == 3) && (rights & 2) && sq[base] == S::kRook && !sq[base + 1] && !sq[base + 2] &&
        !sq[base + 3] && !S::IsAttackedByEnemy(b, base + 3) && !S::IsAttackedByEnemy(b, base + 2) &&
        reaches(base + 3, base + 2) && sink.Put(Move(e, base + 2)))
        return true;
    return false;
}

// The moves of the man on s that attack t from their destination.
template <bool kWhite, bool kKing, bool kFirst>
bool PutDirectMoves(TChessboard& b, TSink<kFirst>& sink, int s, int t)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    const TPieceCode code = sq[s];
    const int sf = SquareFile(s), tf = SquareFile(t);
    auto allowed = [&](int to) { return !S::IsPinned(b, s, to); };
    switch (code & KIND_MASK) {
    case KIND_KNIGHT: {
        const geometry::TKnightJumps& jumps = g_KnightJumps[s];
        for (int i = 0; i < jumps.m_nJumps; ++i) {
            const int to = s + jumps.m_offsets[i];
            if (!S::IsOwn(sq[to]) && geometry::IsKnightJump(to, t) && allowed(to) && sink.Put(Move(s, to)))
                return true;
        }
        return false;
    }
    case KIND_BISHOP:
    case KIND_QUEEN:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((!df && !dr) || (code == S::kBishop && (!df || !dr)))
                    continue;
                int f = sf + df, r = SquareRank(s) + dr;
                if (!OnBoard(f, r) || !allowed(MakeSquare(f, r)))
                    continue;
                for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                    const int to = MakeSquare(f, r);
                    if (S::IsOwn(sq[to]))
                        break;
                    if (SeesAlong(sq, to, t, LinesOfKind(PieceKind(code))) && sink.Put(Move(s, to)))
                        return true;
                    if (sq[to])
                        break;
                }
            }
        return false;
    case KIND_ROOK: {
        const int d = g_Direction[s][t];
        if (d != DIR_NONE && !geometry::IsDiagonal(d)) {
            // Only the capture of a lone enemy man between opens the line; a
            // man beyond t leaves a line that is open already.
            const int first = geometry::FirstPieceOnRay(sq, s, d);
            if (first >= 0 && IsSquareStrictlyBetween(first, s, t) && S::IsPrey(sq[first]) && IsLineClear(sq, first, t) &&
                allowed(first))
                return sink.Put(Move(s, first));
            return false;
        }
        for (const int corner : {MakeSquare(tf, SquareRank(s)), MakeSquare(sf, SquareRank(t))}) {
            if (S::IsOwn(sq[corner]) || !IsLineClear(sq, s, corner) || !IsLineClear(sq, corner, t) || !allowed(corner))
                continue;
            if (sink.Put(Move(s, corner)))
                return true;
        }
        return false;
    }
    case KIND_PAWN: {
        const int ahead = s + S::kForward;
        // A black pawn marked as blocked may still take.
        const bool bPushes = code == S::kPawn;
        if (S::Rank(s) == 6) {
            if (bPushes && !sq[ahead] && ahead != t && allowed(ahead) && PutPromotions(b, sink, s, ahead, t))
                return true;
            for (int df : {-1, 1}) {
                const int f = sf + df;
                if (f < 0 || f > 7)
                    continue;
                const int to = ahead + df;
                if (S::IsPrey(sq[to]) && to != t && allowed(to) && PutPromotions(b, sink, s, to, t))
                    return true;
            }
            return false;
        }
        const int fd = std::abs(tf - sf), ahead2 = S::Rank(t) - S::Rank(s);
        if (S::Rank(t) < 3 || fd > 2)
            return false;
        if (ahead2 == 2 && fd == 2) {
            const int to = ahead + (tf - sf) / 2;
            return S::IsPrey(sq[to]) && allowed(to) && sink.Put(Move(s, to));
        }
        if (ahead2 == 2 && fd == 1)
            return bPushes && !sq[ahead] && allowed(ahead) && sink.Put(Move(s, ahead));
        if (S::Rank(s) == 1 && S::Rank(t) == 4 && fd == 1)
            return bPushes && !sq[ahead] && !sq[ahead + S::kForward] && allowed(ahead + S::kForward) &&
                   sink.Put(Move(s, ahead + S::kForward));
        if (ahead2 == 2 && fd == 0) {
            for (int df : {-1, 1}) {
                const int f = sf + df;
                if (f < 0 || f > 7)
                    continue;
                const int to = ahead + df;
                if (S::IsPrey(sq[to]) && allowed(to) && sink.Put(Move(s, to)))
                    return true;
            }
        }
        return false;
    }
    case KIND_KING:
        if constexpr (kKing) {
            if (SquareDistance(s, t) == 2) {
                for (int df = -1; df <= 1; ++df)
                    for (int dr = -1; dr <= 1; ++dr) {
                        const int f = sf + df, r = SquareRank(s) + dr;
                        if ((!df && !dr) || !OnBoard(f, r))
                            continue;
                        const int to = MakeSquare(f, r);
                        if (SquareDistance(to, t) == 1 && !S::IsOwn(sq[to]) && !S::IsAttackedByEnemy(b, to) &&
                            sink.Put(Move(s, to)))
                            return true;
                    }
            }
            return PutCastling<kWhite>(b, sink, t);
        }
        return false;
    default:
        return false;
    }
}

// The moves of the man on s that leave its line with t, so that the line
// piece of its side behind it attacks t.  Moves that stay on the segment
// from the line piece to t keep blocking it and are left out.  A man that
// takes on t along a diagonal is guarded there by the line piece behind it;
// on a rank or file a move onto t stays on the line and is left out, while a
// pawn's double step past t does uncover it.  A king's step back towards
// the line piece still blocks the line and does not count.
template <bool kWhite, bool kKing, bool kFirst>
bool PutUncoveringMoves(TChessboard& b, TSink<kFirst>& sink, int s, int t)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    const TPieceCode code = sq[s];
    if (code == S::kQueen || (code == S::kKing && !kKing))
        return false;
    const int d = g_Direction[t][s];
    if (d == DIR_NONE || !IsLineClear(sq, s, t))
        return false;
    const bool bDiagonal = geometry::IsDiagonal(d);
    if ((code == S::kBishop && bDiagonal) || (code == S::kRook && !bDiagonal) || S::LinePieces(b, bDiagonal) == 0)
        return false;
    const int behind = geometry::FirstPieceOnRay(sq, s, d);
    if (behind < 0)
        return false;
    if constexpr (kWhite) {
        const int sf = SquareFile(s), sr = SquareRank(s), df = geometry::kDirFile[d], dr = geometry::kDirRank[d];
        if (!(bDiagonal ? b.IsWhiteBishopLineAttackedFrom(sf, sr, df, dr) : b.IsWhiteRookLineAttackedFrom(sf, sr, df, dr)))
            return false;
    } else if (!board_scratch::IsSliderFor(sq[behind], S::kColour, d)) {
        return false;
    }
    TMove moves[MOVE_LIST_SIZE];
    const int n = S::GenerateFrom(b, s, moves);
    for (int i = 0; i < n; ++i) {
        const int to = moves[i].m_to;
        if (S::IsOwn(sq[to]) || to == behind || IsSquareStrictlyBetween(to, behind, t) || (to == t && !bDiagonal))
            continue;
        if (code == S::kKing) {
            if (SquareDistance(s, to) > 1 || !S::IsKingStepSafe(b, s, to))
                continue;
        } else if (S::IsPinned(b, s, to)) {
            continue;
        }
        if (sink.Put((code & KIND_MASK) == KIND_PAWN ? moves[i] : Move(s, to)))
            return true;
    }
    return false;
}

template <bool kKing, bool kFirst>
uint8_t WalkWhiteMovesAttackingSquare(TChessboard& b, int t, TMove* out)
{
    TSink<kFirst> sink{out};
    const bool bInCheck = b.m_whiteKingChecker != NO_CHECK;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        if (!IsWhitePiece(code) || s == t || (!kKing && code == WHITE_KING))
            continue;
        // A man that cannot move along its pin line has no move at all.
        if (code != WHITE_KING && code != WHITE_PAWN && IsPinnedOnLineToWhiteKing(b, SquareFile(s), SquareRank(s)))
            continue;
        if (bInCheck) {
            TMove moves[MOVE_LIST_SIZE];
            const uint8_t n = FilterLegalWhiteMoves(b, moves, b.GenerateWhiteMovesFromSquare(s, moves));
            for (int i = 0; i < n; ++i)
                if (DoesWhiteMoveCoverSquare(b, moves[i], t) && sink.Put(moves[i]))
                    return 1;
            continue;
        }
        if (PutDirectMoves<true, kKing>(b, sink, s, t) || PutUncoveringMoves<true, kKing>(b, sink, s, t))
            return 1;
    }
    return kFirst ? 0 : static_cast<uint8_t>(sink.m_nCount);
}

bool IsMovedManSafe(TChessboard& b, const TMove& move)
{
    return !IsBlackMoveLegal(b, SquareFile(move.m_to), SquareRank(move.m_to), move.m_from);
}

} // namespace

uint8_t GenerateWhiteMovesAttackingSquare(TChessboard& b, int file, int rank, TMove* out)
{
    return WalkWhiteMovesAttackingSquare<true, false>(b, MakeSquare(file, rank), out);
}

uint8_t GenerateWhiteNonKingMovesAttackingSquare(TChessboard& b, int file, TMove* out)
{
    return WalkWhiteMovesAttackingSquare<false, false>(b, MakeSquare(file, 0), out);
}

bool CanWhiteMoveAttackSquare(TChessboard& b, int file, int rank)
{
    return WalkWhiteMovesAttackingSquare<false, true>(b, MakeSquare(file, rank), nullptr) != 0;
}

bool CanWhiteCoverSquareInOneMove(TChessboard& b, int file, int rank)
{
    return WalkWhiteMovesAttackingSquare<true, true>(b, MakeSquare(file, rank), nullptr) != 0;
}

bool CanWhiteSafelyAttackFirstRankSquare(TChessboard& b, int file)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesAttackingSquare(b, file, 0, moves);
    for (int i = 0; i < n; ++i)
        if (IsMovedManSafe(b, moves[i]))
            return true;
    return false;
}

bool CanWhiteSafelyAttackFirstRankSquareWithoutKing(TChessboard& b, int file)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteNonKingMovesAttackingSquare(b, file, moves);
    for (int i = 0; i < n; ++i)
        if (IsMovedManSafe(b, moves[i]))
            return true;
    return false;
}

uint8_t AddPromotionsAttackingSquare(const TChessboard& b, int pf, int pr, int qf, int qr, int tf, int tr, TMove* out)
{
    const int pawn = MakeSquare(pf, pr), q = MakeSquare(qf, qr), t = MakeSquare(tf, tr);
    if (std::abs(qf - tf) * std::abs(qr - tr) == 2) {
        out[0] = Move(pawn, q, KIND_KNIGHT);
        return 1;
    }
    const int d = g_Direction[q][t];
    if (d == DIR_NONE || !geometry::IsOpenLineBetween(b.m_squares, q, t, pawn))
        return 0;
    out[0] = Move(pawn, q, KIND_QUEEN);
    out[1] = Move(pawn, q, geometry::IsDiagonal(d) ? KIND_BISHOP : KIND_ROOK);
    return 2;
}

bool DoesPromotionAttackSquare(const TChessboard& b, int pf, int pr, int qf, int qr, int tf, int tr)
{
    TMove promotions[2];
    return AddPromotionsAttackingSquare(b, pf, pr, qf, qr, tf, tr, promotions) != 0;
}

namespace {

template <bool kWhite>
bool DoesMoveCoverSquare(const TChessboard& b, const TMove& move, int target)
{
    using S = TSide<kWhite>;
    const TPieceCode* sq = b.m_squares;
    const int from = move.m_from, to = move.m_to;
    const TPieceCode code = sq[from];
    if (!S::IsOwn(code))
        return false;
    bool bDirect = false;
    switch (code & KIND_MASK) {
    case KIND_KING:
        if (std::abs(SquareFile(to) - SquareFile(from)) == 2) {
            const int landing = MakeSquare(SquareFile(to) == 2 ? 3 : 5, S::kBackRank);
            if (target == landing)
                return true;
            if (SquareFile(target) == SquareFile(landing))
                return IsLineClear(sq, landing, target);
            // Along the back rank the king on its landing square blocks
            // too, and its square of origin still counts as occupied.
            if (SquareRank(target) == S::kBackRank)
                return !IsSquareStrictlyBetween(to, target, landing) && target != to && IsLineClear(sq, target, landing);
            return false;
        }
        break;
    case KIND_PAWN:
        if (S::Rank(from) == 6)
            bDirect = move.PromotionKind() == KIND_KNIGHT ? geometry::IsKnightJump(to, target)
                                                          : SeesAlong(sq, to, target, LinesOfKind(move.PromotionKind()));
        else
            bDirect = S::Rank(target) == S::Rank(to) + 1 && std::abs(SquareFile(target) - SquareFile(to)) == 1;
        break;
    case KIND_KNIGHT:
        bDirect = geometry::IsKnightJump(to, target);
        break;
    case KIND_BISHOP:
    case KIND_ROOK:
    case KIND_QUEEN:
        bDirect = SeesAlong(sq, to, target, LinesOfKind(PieceKind(code)));
        break;
    default:
        return false;
    }
    if (bDirect)
        return true;
    if (code == S::kQueen)
        return false;
    // The origin opens a line towards the target, unless the man stays on
    // it between the line piece and the target.
    const int d = g_Direction[target][from];
    if constexpr (kWhite) {
        if (!b.DoesMoveUncoverWhiteLine(move, target))
            return false;
        return !IsSquareStrictlyBetween(to, geometry::FirstPieceOnRay(sq, from, d), target);
    }
    if (d == DIR_NONE || !IsLineClear(sq, target, from))
        return false;
    const int behind = geometry::FirstPieceOnRay(sq, from, d);
    return behind >= 0 && board_scratch::IsSliderFor(sq[behind], S::kColour, d) && !IsSquareStrictlyBetween(to, behind, target);
}

} // namespace

bool DoesWhiteMoveCoverSquare(const TChessboard& b, const TMove& move, int target)
{
    return DoesMoveCoverSquare<true>(b, move, target);
}

bool DoesBlackMoveCoverSquare(const TChessboard& b, const TMove& move, int target)
{
    return DoesMoveCoverSquare<false>(b, move, target);
}

uint8_t ListBlackMovesToCoverSquare(TChessboard& b, int from, int target, TMove* out)
{
    if (!IsBlackPiece(b.m_squares[from]) || b.m_squares[from] == MARKED_EMPTY || from == target)
        return 0;
    TSink<false> sink{out};
    PutDirectMoves<false, true>(b, sink, from, target);
    PutUncoveringMoves<false, true>(b, sink, from, target);
    return static_cast<uint8_t>(sink.m_nCount);
}

namespace {

// The king, and a pawn on the king's file with the square below empty or
// one that can take along the king's diagonal behind it, skip the pin test.
bool SkipsPinTest(const TChessboard& b, int s)
{
    const TPieceCode code = b.m_squares[s];
    if (code == BLACK_KING)
        return true;
    if (code != BLACK_PAWN)
        return false;
    const int king = b.BlackKingSquare();
    if (SquareFile(s) == SquareFile(king) && s >= 8 && b.m_squares[s - 8] == EMPTY)
        return true;
    if (king == s + 9)
        return SquareFile(s) == 0 || (s >= 9 && IsWhitePiece(b.m_squares[s - 9]));
    if (king == s + 7)
        return SquareFile(s) == 7 || (s >= 7 && IsWhitePiece(b.m_squares[s - 7]));
    return false;
}

// Every black man's moves that cover the target, pinned men and men that
// already reach it left out: all of ListAllBlackMovesToCoverSquare, and the
// list the safe covers then thin out.
int CollectBlackCovers(TChessboard& b, int target, int excluded, TMove* out)
{
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        if (!IsBlackPiece(code) || code == MARKED_EMPTY || s == excluded || s == target)
            continue;
        if (!SkipsPinTest(b, s) && IsPinnedOnLineToBlackKing(b, SquareFile(s), SquareRank(s)))
            continue;
        if (b.CanPieceReach(target, s))
            continue;
        TMove moves[MOVE_LIST_SIZE];
        const int k = ListBlackMovesToCoverSquare(b, s, target, moves);
        for (int i = 0; i < k && n < MAX_MOVES; ++i)
            out[n++] = moves[i];
    }
    return n;
}

} // namespace

uint8_t ListAllBlackMovesToCoverSquare(TChessboard& b, int tf, int tr, TMove* out)
{
    return static_cast<uint8_t>(CollectBlackCovers(b, MakeSquare(tf, tr), -1, out));
}

uint8_t ListSafeBlackMovesToCoverSquare(TChessboard& b, int tf, int tr, TMove* out, int excluded)
{
    const int target = MakeSquare(tf, tr);
    const int n = CollectBlackCovers(b, target, excluded, out);
    // A cover White takes at once, or one beside the white king that no
    // other black man protects, is dropped.
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const int from = out[i].m_from, to = out[i].m_to;
        bool bDropped;
        {
            board_scratch::TLiftedMan lifted(b, from);
            uint8_t takers[32];
            bDropped = ListWhitePiecesReachingSquareExt(b, SquareFile(to), SquareRank(to), takers) != 0 ||
                       (board_scratch::IsNextTo(b.WhiteKingSquare(), to) && !IsSquareAttackedByBlack(b, SquareFile(to), SquareRank(to)));
        }
        if (!bDropped)
            out[kept++] = out[i];
    }
    return static_cast<uint8_t>(kept);
}

uint8_t ListBlackMovesToCoverBothSquares(TChessboard& b, int a, int c, TMove* out)
{
    int n = 0;
    for (const auto& [first, second] : {std::pair{a, c}, std::pair{c, a}}) {
        TMove moves[MOVE_LIST_SIZE];
        const int k = ListSafeBlackMovesToCoverSquare(b, SquareFile(first), SquareRank(first), moves, second);
        for (int i = 0; i < k && n < MAX_MOVES; ++i)
            if (DoesBlackMoveCoverSquare(b, moves[i], second))
                out[n++] = moves[i];
    }
    return static_cast<uint8_t>(n);
}
