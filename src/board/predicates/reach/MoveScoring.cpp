// Scores of White's moves and of capture chances, for the move orderings of
// the queen-against-rook technique and of reply ordering.

#include "board/predicates/reach/MoveScoring.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/SquareReach.h"
#include "board/movegen/AttackTests.h"

using board_scratch::IsNextTo;
using board_scratch::PieceValueOf;

namespace {

constexpr uint8_t kRejected = 127;

int SignedScore(const TMove& m) { return static_cast<int8_t>(m.m_score); }

// The white queen of the node: the tracked square when valid, else the
// first one from a1 upward; -1 when there is none.
int WhiteQueenSquare(const TChessboard& b)
{
    if (b.m_nWhiteQueens == 0)
        return -1;
    if (b.m_bWhitePieceSquaresValid)
        return b.m_whiteQueenSquare;
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_QUEEN)
            return s;
    return -1;
}

// A white man on s that the black king could take only if s were not next
// to it or not covered once the king has left.
bool IsSafeFromBlackKing(TChessboard& b, int s)
{
    return !IsNextTo(s, b.BlackKingSquare()) || IsAttackedWithSquareVacated(b, s & 7, s >> 3, b.BlackKingSquare());
}

bool IsQueenSafe(TChessboard& child, int q)
{
    const int checker = child.m_blackKingChecker;
    if (checker == NO_CHECK || checker == q)
        return !IsBlackMoveLegal(child, q & 7, q >> 3, -1);
    return IsSafeFromBlackKing(child, q);
}

int PieceClass(TPieceCode code, bool bRaiseMinor)
{
    switch (code & KIND_MASK) {
    case KIND_PAWN: return 1;
    case KIND_BISHOP:
    case KIND_KNIGHT: return bRaiseMinor ? 3 : 2;
    case KIND_ROOK: return 3;
    case KIND_QUEEN: return 4;
    case KIND_KING: return 5;
    default: return 0;
    }
}

} // namespace

uint8_t ScoreWhiteMovesAgainstRookDefence(TChessboard& node, TMove* moves, uint8_t count)
{
    uint8_t accepted = 0;
    for (int i = 0; i < count; ++i) {
        TMove made = moves[i];
        TChessboard& child = CopyToChildSlot(node);
        if (!child.MakeWhiteMove(made)) {
            moves[i].m_score = kRejected;
            continue;
        }
        ++accepted;
        const int checker = child.m_blackKingChecker;
        if (checker != NO_CHECK && !child.CanBlackEscapeCheck()) {
            moves[i].m_score = static_cast<uint8_t>(-128);
            continue;
        }
        const int q = WhiteQueenSquare(child);
        if (node.m_squares[moves[i].m_to] == BLACK_ROOK && (node.m_nWhiteQueens == 0 || (q >= 0 && IsQueenSafe(child, q)))) {
            moves[i].m_score = static_cast<uint8_t>(-64);
            continue;
        }
        if (checker == DOUBLE_CHECK) {
            moves[i].m_score = static_cast<uint8_t>(-32);
        } else if (checker != NO_CHECK && child.m_squares[checker] == WHITE_QUEEN) {
            // A second queen's check counts when that queen survives it: the
            // king could otherwise take the checker, whatever the tracked
            // queen's fate.
            const bool bSafe = checker == q ? !IsBlackMoveLegal(child, q & 7, q >> 3, -1) : IsSafeFromBlackKing(child, checker);
            if (bSafe)
                moves[i].m_score = static_cast<uint8_t>(-32);
        }
    }
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) { return SignedScore(a) < SignedScore(b); });
    return accepted;
}

int8_t ScoreCapturesOfKeySquares(TChessboard& b, uint8_t count, const uint8_t* squares, const uint8_t* flags,
                                 uint8_t bKeepMinorClass)
{
    const bool bRaise = bKeepMinorClass == 0 && b.m_nWhiteQueens + b.m_nBlackQueens + b.m_nWhiteRooks + b.m_nBlackRooks == 0;
    int W = 0, B = 0;
    for (int i = 0; i < count; ++i) {
        const int s = squares[i];
        const TPieceCode code = b.m_squares[s];
        if (s == b.m_lastMove.m_from || code == EMPTY || code == MARKED_EMPTY)
            continue;
        const int c = PieceClass(code, bRaise);
        const int f = s & 7, r = s >> 3;
        if (b.m_whiteKingChecker < 0) {
            if (flags[i] == 0) {
                if (IsSquareAttackedByBlack(b, f, r))
                    B = std::max(B, c);
                else
                    W = std::max(W, c);
            } else if (b.CanWhitePawnCaptureOn(f, r)) {
                W = std::max(W, c);
            } else if (code == BLACK_QUEEN) {
                uint8_t reaching[32];
                const int n = GetWhitePiecesReachingSquare(b, f, r, reaching);
                for (int j = 0; j < n; ++j)
                    if (reaching[j] < 64 && PieceValueOf(b.m_squares[reaching[j]]) < 6)
                        W = 5;
            }
        } else if (IsNextTo(s, b.WhiteKingSquare())) {
            board_scratch::TLiftedMan king(b, b.WhiteKingSquare());
            uint8_t coverer;
            if (!b.FindBlackPieceCoveringSquare(f, r, &coverer))
                W = std::max(W, c);
        }
    }
    return static_cast<int8_t>(W == 0 ? -B : W < B ? W - B : W);
}
