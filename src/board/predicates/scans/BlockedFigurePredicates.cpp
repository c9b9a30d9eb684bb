
#include "board/predicates/scans/BlockedFigurePredicates.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TLiftedMan;

namespace {

constexpr int kKnightJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
constexpr int kOrthogonal[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// The pin rule of the trap tests for a man against its own king at (kf, kr):
// on the king's line, and on the edge only along an edge it shares with the king.
bool IsPinnedByRule(const TChessboard& b, int file, int rank, int kf, int kr, bool bWhite)
{
    const int s = MakeSquare(file, rank), king = MakeSquare(kf, kr);
    if (s == king || geometry::g_Direction[king][s] == geometry::DIR_NONE || !attacker_scan::MayBePinnedFromEdge(s, king))
        return false;
    return bWhite ? IsPinnedToWhiteKing(b, file, rank) : IsPinnedToBlackKing(b, file, rank);
}

// A flagged man defends (file, rank) from close by: by its lines from a
// neighbour, a knight by its jump.
bool IsCoveredByFlaggedMan(const TChessboard& b, int file, int rank, const uint8_t* blocked)
{
    for (int s = 0; s < 64; ++s) {
        if (!blocked[s] || s == MakeSquare(file, rank))
            continue;
        const TPieceCode code = b.m_squares[s];
        const int df = std::abs((s & 7) - file), dr = std::abs((s >> 3) - rank);
        if (df + dr == 1 && (code & KIND_ROOK) && !(code & KIND_KNIGHT))
            return true;
        if (df == 1 && dr == 1 && (code & KIND_BISHOP) && !(code & KIND_KNIGHT))
            return true;
        if (code == BLACK_KNIGHT && ((df == 1 && dr == 2) || (df == 2 && dr == 1)))
            return true;
    }
    return false;
}

} // namespace

bool IsDefendedByBlockedFigure(const TChessboard& b, int file, int rank, const uint8_t* blocked)
{
    return IsCoveredByFlaggedMan(b, file, rank, blocked);
}

bool IsPinnedByKeyWhiteFigure(const TChessboard& b, int file, int rank)
{
    if (!(b.m_specialHeuristics & SH_KEYWHITEFIGURE) || !b.m_pContext)
        return false;
    const TBoardSolveFields& st = b.m_pContext->Fields();
    const int key = st.m_keyFigure.m_sqKey;
    if (key >= 64)
        return false;
    const TPieceCode code = b.m_squares[MakeSquare(file, rank)];
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    bool bQualifies;
    if (st.m_keyFigure.m_bRook)
        bQualifies = (code == BLACK_KNIGHT || code == BLACK_BISHOP) && (file == kf || rank == kr);
    else
        bQualifies = (code == BLACK_KNIGHT || code == BLACK_ROOK) && std::abs(file - kf) == std::abs(rank - kr);
    if (!bQualifies)
        return false;
    // Strictly between the key figure and the king, on their common line.
    const int af = key & 7, ar = key >> 3;
    const int lf = kf - af, lr = kr - ar, pf = file - af, pr = rank - ar;
    if (lf * pr != lr * pf)
        return false;
    const int along = lf != 0 ? pf * (lf > 0 ? 1 : -1) : pr * (lr > 0 ? 1 : -1);
    const int length = lf != 0 ? std::abs(lf) : std::abs(lr);
    return along > 0 && along < length;
}

bool IsBlackRookNearlyBoxed(const TChessboard& b, int file, int rank)
{
    int empty = 0;
    for (const auto& d : kOrthogonal) {
        const int f = file + d[0], r = rank + d[1];
        if (!OnBoard(f, r))
            continue;
        const TPieceCode code = b.m_squares[MakeSquare(f, r)];
        if (IsWhitePiece(code))
            return false;
        if (code != EMPTY)
            continue;
        if (++empty > 1)
            return false;
        const int bf = f + d[0], br = r + d[1];
        if (OnBoard(bf, br) && !IsBlackPiece(b.m_squares[MakeSquare(bf, br)]))
            return false;
    }
    return true;
}

bool IsWhitePieceBoxedIn(TChessboard& b, int square, bool bKingBlocks)
{
    const TPieceCode code = b.m_squares[square];
    const int file = square & 7, rank = square >> 3;
    auto blocks = [&](int f, int r) {
        const TPieceCode c = b.m_squares[MakeSquare(f, r)];
        return IsWhitePiece(c) && (bKingBlocks || c != WHITE_KING);
    };
    if (code == WHITE_KNIGHT) {
        for (const auto& j : kKnightJumps)
            if (OnBoard(file + j[0], rank + j[1]) && !blocks(file + j[0], rank + j[1]))
                return false;
        return true;
    }
    if (code & KIND_ROOK) {
        for (const auto& d : kOrthogonal)
            if (OnBoard(file + d[0], rank + d[1]) && !blocks(file + d[0], rank + d[1]))
                return false;
    }
    if (!(code & KIND_BISHOP))
        return true;
    const int bk = MakeSquare(b.m_blackKingFile, b.m_blackKingRank);
    for (const auto& d : kDiagonal) {
        const int f = file + d[0], r = rank + d[1];
        if (!OnBoard(f, r) || blocks(f, r))
            continue;
        const bool bEdge = (d[0] < 0 ? f == 0 : f == 7) || (d[1] < 0 ? r == 0 : r == 7);
        bool bExcused = false;
        if (bEdge && SquareDistance(MakeSquare(f, r), bk) == 1) {
            TLiftedMan lifted(b, square);
            bExcused = !IsSquareCoveredByWhite(b, f, r);
        }
        if (!bExcused)
            return false;
    }
    return true;
}

bool IsWhitePieceImmobile(TChessboard& b, int square)
{
    if (IsWhitePieceBoxedIn(b, square, false))
        return true;
    if (b.m_squares[square] != WHITE_KNIGHT)
        return false;
    const int file = square & 7, rank = square >> 3;
    for (const auto& j : kKnightJumps) {
        const int f = file + j[0], r = rank + j[1];
        if (!OnBoard(f, r))
            continue;
        const int t = MakeSquare(f, r);
        const TPieceCode code = b.m_squares[t];
        if (code == EMPTY || code == BLACK_KING || code == BLACK_PAWN) {
            if (!IsSquareAttackedByBlack(b, f, r))
                return false;
            bool bUnusable = false;
            if (r < 6 && b.m_nBlackPawns > 0) {
                for (int df : {-1, 1}) {
                    const int pf = f + df, pr = r + 1;
                    if (OnBoard(pf, pr) && b.m_squares[MakeSquare(pf, pr)] == BLACK_PAWN &&
                        !IsPinnedByRule(b, pf, pr, b.m_blackKingFile, b.m_blackKingRank, false))
                        bUnusable = true;
                }
            }
            if (bUnusable)
                continue;
            uint8_t takers[64];
            if (b.ListWhitePiecesAbleToCapture(f, r, takers) > 1)
                return false;
        } else if (IsBlackOfficer(code)) {
            return false;
        } else if (code == WHITE_PAWN) {
            const TPieceCode front = r < 7 ? b.m_squares[t + 8] : TPieceCode {WHITE_PAWN};
            if ((front & KIND_MASK) != KIND_PAWN)
                return false;
            for (int df : {-1, 1}) {
                const int cf = f + df, cr = r + 1;
                if (!OnBoard(cf, cr) || !IsBlackPiece(b.m_squares[MakeSquare(cf, cr)]))
                    continue;
                // Pinned on a line other than that capture diagonal.
                if (!attacker_scan::IsPinnedFor<true>(b, t, MakeSquare(cf, cr)))
                    return false;
            }
        } else if (code == WHITE_KING) {
            if (HasWhiteKingSafeSquare(b))
                return false;
        } else if (!IsWhitePieceBoxedIn(b, t)) {
            return false;
        }
    }
    return true;
}

uint8_t CountImmobileWhitePieces(const TChessboard& node)
{
    // The tests lift pieces for a moment; they run on a copy of the node.
    TChessboard copy = node;
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s)
        if (IsWhitePiece(node.m_squares[s]) && node.m_squares[s] >= WHITE_BISHOP && IsWhitePieceImmobile(copy, s))
            ++n;
    return n;
}
