#include "board/predicates/WhiteMovesAttackingSquare.h"

#include <cstdlib>

#include "board/AttackerScan.h"
#include "board/BoardGeometry.h"
#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/predicates/BlackCaptureValue.h"

using geometry::DIR_NONE;
using geometry::g_Direction;
using geometry::IsLineClear;
using geometry::IsSquareStrictlyBetween;

namespace {

TMove Move(int from, int to, int kind = 0)
{
    return MakeMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(kind));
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

// The same with one square counted as empty.
bool SeesAlongWithout(const TPieceCode* sq, int s, int t, uint8_t lines, int empty)
{
    if (s == t)
        return true;
    const int d = g_Direction[s][t];
    return d != DIR_NONE && (geometry::SliderBit(d) & lines) && geometry::IsOpenLineBetween(sq, s, t, empty);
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
    TMove promotions[2];
    const int n = AddPromotionsAttackingSquare(b, SquareFile(pawn), SquareRank(pawn), SquareFile(q), SquareRank(q), SquareFile(t),
                                               SquareRank(t), promotions);
    for (int i = 0; i < n; ++i)
        if (sink.Put(promotions[i]))
            return true;
    return false;
}

// The king's castling that brings a rook onto a line towards t.
template <bool kFirst>
bool PutCastling(TChessboard& b, TSink<kFirst>& sink, int t)
{
    const TPieceCode* sq = b.m_squares;
    if (b.WhiteKingSquare() != 4 || b.m_whiteKingChecker != NO_CHECK)
        return false;
    const int tf = SquareFile(t), tr = SquareRank(t);
    const uint8_t rights = b.CastlingRightsValue(true);
    // The rook's line from its landing square, with the king gone from e1
    // and standing on its own landing square, where it blocks the rank.
    auto reaches = [&](int landing, int kingTo) {
        board_scratch::TSquareOverride lifted(b, 4, EMPTY);
        board_scratch::TSquareOverride king(b, kingTo, WHITE_KING);
        return landing == t || geometry::IsOpenLineBetween(sq, landing, t);
    };
    if ((tr == 0 || tf == 5) && (rights & 1) && sq[7] == WHITE_ROOK && !sq[5] && !sq[6] && !b.IsSquareAttackedByBlack(5, 0) &&
        !b.IsSquareAttackedByBlack(6, 0) && reaches(5, 6) && sink.Put(Move(4, 6)))
        return true;
    if ((tr == 0 || tf == 3) && (rights & 2) && sq[0] == WHITE_ROOK && !sq[1] && !sq[2] && !sq[3] && !b.IsSquareAttackedByBlack(3, 0) &&
        !b.IsSquareAttackedByBlack(2, 0) && reaches(3, 2) && sink.Put(Move(4, 2)))
        return true;
    return false;
}

// The moves of the man on s that attack t from their destination.
template <bool kKing, bool kFirst>
bool PutDirectMoves(TChessboard& b, TSink<kFirst>& sink, int s, int t)
{
    const TPieceCode* sq = b.m_squares;
    const TPieceCode code = sq[s];
    const int sf = SquareFile(s), sr = SquareRank(s), tf = SquareFile(t), tr = SquareRank(t);
    auto allowed = [&](int to) { return !attacker_scan::IsPinnedFor<true>(b, s, to); };
    switch (code) {
    case WHITE_KNIGHT: {
        const geometry::TKnightJumps& jumps = g_KnightJumps[s];
        for (int i = 0; i < jumps.m_nJumps; ++i) {
            const int to = s + jumps.m_offsets[i];
            if (!IsWhitePiece(sq[to]) && geometry::IsKnightJump(to, t) && allowed(to) && sink.Put(Move(s, to)))
                return true;
        }
        return false;
    }
    case WHITE_BISHOP:
    case WHITE_QUEEN:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((!df && !dr) || (code == WHITE_BISHOP && (!df || !dr)))
                    continue;
                int f = sf + df, r = sr + dr;
                if (f < 0 || f > 7 || r < 0 || r > 7 || !allowed(MakeSquare(f, r)))
                    continue;
                for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                    const int to = MakeSquare(f, r);
                    if (IsWhitePiece(sq[to]))
                        break;
                    if (SeesAlong(sq, to, t, LinesOfKind(PieceKind(code))) && sink.Put(Move(s, to)))
                        return true;
                    if (sq[to])
                        break;
                }
            }
        return false;
    case WHITE_ROOK: {
        const int d = g_Direction[s][t];
        if (d != DIR_NONE && !geometry::IsDiagonal(d)) {
            // Only the capture of a lone black man between opens the line.
            const int first = geometry::FirstPieceOnRay(sq, s, d);
            if (first >= 0 && first != t && IsBlackPiece(sq[first]) && IsLineClear(sq, first, t) && allowed(first))
                return sink.Put(Move(s, first));
            return false;
        }
        for (const int corner : {MakeSquare(tf, sr), MakeSquare(sf, tr)}) {
            if (IsWhitePiece(sq[corner]) || !IsLineClear(sq, s, corner) || !IsLineClear(sq, corner, t) || !allowed(corner))
                continue;
            if (sink.Put(Move(s, corner)))
                return true;
        }
        return false;
    }
    case WHITE_PAWN: {
        if (sr == 6) {
            const int ahead = s + 8;
            if (!sq[ahead] && ahead != t && allowed(ahead) && PutPromotions(b, sink, s, ahead, t))
                return true;
            for (int df : {-1, 1}) {
                const int f = sf + df;
                if (f < 0 || f > 7)
                    continue;
                const int to = ahead + df;
                if (IsBlackPiece(sq[to]) && sq[to] != BLACK_KING && to != t && allowed(to) && PutPromotions(b, sink, s, to, t))
                    return true;
            }
            return false;
        }
        const int fd = std::abs(tf - sf);
        if (tr < 3 || fd > 2)
            return false;
        if (tr - sr == 2 && fd == 2) {
            const int to = s + 8 + (tf - sf) / 2;
            return IsBlackPiece(sq[to]) && sq[to] != BLACK_KING && allowed(to) && sink.Put(Move(s, to));
        }
        if (tr - sr == 2 && fd == 1)
            return !sq[s + 8] && allowed(s + 8) && sink.Put(Move(s, s + 8));
        if (sr == 1 && tr == 4 && fd == 1)
            return !sq[s + 8] && !sq[s + 16] && allowed(s + 16) && sink.Put(Move(s, s + 16));
        if (tr - sr == 2 && fd == 0) {
            for (int df : {-1, 1}) {
                const int f = sf + df;
                if (f < 0 || f > 7)
                    continue;
                const int to = s + 8 + df;
                if (IsBlackPiece(sq[to]) && sq[to] != BLACK_KING && allowed(to) && sink.Put(Move(s, to)))
                    return true;
            }
        }
        return false;
    }
    case WHITE_KING:
        if constexpr (kKing) {
            if (SquareDistance(s, t) == 2) {
                for (int df = -1; df <= 1; ++df)
                    for (int dr = -1; dr <= 1; ++dr) {
                        const int f = sf + df, r = sr + dr;
                        if ((!df && !dr) || f < 0 || f > 7 || r < 0 || r > 7)
                            continue;
                        const int to = MakeSquare(f, r);
                        if (SquareDistance(to, t) == 1 && !IsWhitePiece(sq[to]) && !b.IsSquareAttackedByBlack(f, r) &&
                            sink.Put(Move(s, to)))
                            return true;
                    }
            }
            return PutCastling(b, sink, t);
        }
        return false;
    default:
        return false;
    }
}

// The moves of the man on s that leave its line with t, so that the white
// line piece behind it attacks t.  Moves that stay on the segment from the
// line piece to t keep blocking it and are left out.
template <bool kKing, bool kFirst>
bool PutUncoveringMoves(TChessboard& b, TSink<kFirst>& sink, int s, int t)
{
    const TPieceCode* sq = b.m_squares;
    const TPieceCode code = sq[s];
    if (code == WHITE_QUEEN || (code == WHITE_KING && !kKing))
        return false;
    const int d = g_Direction[t][s];
    if (d == DIR_NONE || !IsLineClear(sq, s, t))
        return false;
    const bool bDiagonal = geometry::IsDiagonal(d);
    if ((code == WHITE_BISHOP && bDiagonal) || (code == WHITE_ROOK && !bDiagonal))
        return false;
    if (bDiagonal ? b.m_nWhiteBishops + b.m_nWhiteQueens == 0 : b.m_nWhiteRooks + b.m_nWhiteQueens == 0)
        return false;
    const int behind = geometry::FirstPieceOnRay(sq, s, d);
    if (behind < 0 || !board_scratch::IsSliderFor(sq[behind], COLOR_WHITE, d))
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const int n = b.GenerateWhiteMovesFromSquare(s, moves);
    for (int i = 0; i < n; ++i) {
        const int to = moves[i].m_to;
        if (IsWhitePiece(sq[to]) || to == behind || IsSquareStrictlyBetween(to, behind, t) || to == t)
            continue;
        if (code == WHITE_KING) {
            if (SquareDistance(s, to) > 1 || b.IsSquareAttackedByBlackWithout(SquareFile(to), SquareRank(to), s))
                continue;
        } else if (attacker_scan::IsPinnedFor<true>(b, s, to)) {
            continue;
        }
        if (sink.Put(code == WHITE_PAWN ? moves[i] : Move(s, to)))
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
        if (code != WHITE_KING && code != WHITE_PAWN && b.IsPinnedOnLineToWhiteKing(SquareFile(s), SquareRank(s)))
            continue;
        if (bInCheck) {
            TMove moves[MOVE_LIST_SIZE];
            const uint8_t n = b.FilterLegalWhiteMoves(moves, b.GenerateWhiteMovesFromSquare(s, moves));
            for (int i = 0; i < n; ++i)
                if (DoesWhiteMoveCoverSquare(b, moves[i], t) && sink.Put(moves[i]))
                    return 1;
            continue;
        }
        if (PutDirectMoves<kKing>(b, sink, s, t) || PutUncoveringMoves<kKing>(b, sink, s, t))
            return 1;
    }
    return kFirst ? 0 : static_cast<uint8_t>(sink.m_nCount);
}

bool IsMovedManSafe(TChessboard& b, const TMove& move)
{
    return !CanBlackCaptureMovedWhitePiece(b, SquareFile(move.m_to), SquareRank(move.m_to), move.m_from);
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

bool DoesWhiteMoveCoverSquare(const TChessboard& b, const TMove& move, int target)
{
    const TPieceCode* sq = b.m_squares;
    const int from = move.m_from, to = move.m_to;
    const TPieceCode code = sq[from];
    bool bDirect = false;
    switch (code) {
    case WHITE_KING:
        if (std::abs(SquareFile(to) - SquareFile(from)) == 2) {
            const int landing = SquareFile(to) == 2 ? 3 : 5;
            if (target == landing)
                return true;
            if (SquareFile(target) == SquareFile(landing))
                return IsLineClear(sq, landing, target);
            // Along the first rank the king on its landing square blocks
            // too, and e1 still counts as occupied.
            if (SquareRank(target) == 0)
                return !IsSquareStrictlyBetween(to, target, landing) && target != to && IsLineClear(sq, target, landing);
            return false;
        }
        break;
    case WHITE_PAWN:
        if (SquareRank(from) == 6)
            bDirect = move.PromotionKind() == KIND_KNIGHT ? geometry::IsKnightJump(to, target)
                                                          : SeesAlong(sq, to, target, LinesOfKind(move.PromotionKind()));
        else
            bDirect = SquareRank(target) == SquareRank(to) + 1 && std::abs(SquareFile(target) - SquareFile(to)) == 1;
        break;
    case WHITE_KNIGHT:
        bDirect = geometry::IsKnightJump(to, target);
        break;
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN:
        bDirect = SeesAlong(sq, to, target, LinesOfKind(PieceKind(code)));
        break;
    default:
        return false;
    }
    if (bDirect)
        return true;
    if (code == WHITE_QUEEN)
        return false;
    // The origin opens a line towards the target, unless the man stays on
    // it between the line piece and the target.
    const int d = g_Direction[target][from];
    if (d == DIR_NONE || !IsLineClear(sq, target, from))
        return false;
    const int behind = geometry::FirstPieceOnRay(sq, from, d);
    return behind >= 0 && board_scratch::IsSliderFor(sq[behind], COLOR_WHITE, d) && !IsSquareStrictlyBetween(to, behind, target);
}

bool CanBlackCaptureMovedWhitePiece(TChessboard& b, int tf, int tr, int origin)
{
    const int t = MakeSquare(tf, tr);
    const TPieceCode mover = b.m_squares[origin];
    board_scratch::TLiftedMan lifted(b, origin);
    if (CanBlackKingTake(b, t))
        return true;
    if (b.m_blackKingChecker != NO_CHECK && b.m_blackKingChecker != t)
        return false;
    uint8_t taker;
    if (b.FindBlackPieceReachingSquare(tf, tr, &taker))
        return true;
    // A pawn's double step: a black pawn beside takes it en passant.
    if (mover != WHITE_PAWN || SquareRank(origin) != 1 || tr != 3 || tf != SquareFile(origin))
        return false;
    board_scratch::TSquareOverride placed(b, t, WHITE_PAWN);
    for (int df : {-1, 1}) {
        const int f = tf + df;
        if (f < 0 || f > 7 || b.m_squares[t + df] != BLACK_PAWN)
            continue;
        if (!b.IsBlackEnPassantIllegal(Move(t + df, t - 8)))
            return true;
    }
    return false;
}
