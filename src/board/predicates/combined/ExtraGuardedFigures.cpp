#include "board/predicates/combined/ExtraGuardedFigures.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/checks/UncapturableCheck.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/pawns/PawnFreeRunner.h"
#include "board/node/NodeStack.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/scans/KingZone.h"
#include "board/makers/ReachPrimitives.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TLiftedMan;
using board_scratch::TSquareOverride;

namespace {

constexpr int kAllDirections[8][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kKnightJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

// Black defends q with the figure on s lifted, and no white pawn takes on q.
bool IsDefendedTarget(TChessboard& b, int q)
{
    return !b.CanWhitePawnCaptureOn(q & 7, q >> 3) && IsSquareAttackedByBlack(b, q & 7, q >> 3);
}

bool IsInList(const uint8_t* list, int count, int square) { return std::find(list, list + count, square) != list + count; }

} // namespace

bool IsPawnBetween(const TChessboard& b, int f1, int r1, int f2, int r2)
{
    const int df = Sign(f2 - f1), dr = Sign(r2 - r1);
    if (df == 0 && dr == 0)
        return false;
    for (int f = f1 + df, r = r1 + dr; (f != f2 || r != r2) && OnBoard(f, r); f += df, r += dr)
        if (b.m_squares[MakeSquare(f, r)] & KIND_PAWN)
            return true;
    return false;
}

bool HasDefendedBlackFigureMove(TChessboard& b, int s)
{
    const TPieceCode code = b.m_squares[s];
    const int file = s & 7, rank = s >> 3;
    if (code == BLACK_KING) {
        TSquareOverride lifted(b, s, EMPTY);
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = file + df, r = rank + dr;
                if ((!df && !dr) || !OnBoard(f, r) || IsBlackPiece(b.m_squares[MakeSquare(f, r)]))
                    continue;
                if (IsSquareAttackedByBlackExceptKing(b, f, r) && !IsSquareCoveredByWhite(b, f, r))
                    return true;
            }
        return false;
    }
    if (code == BLACK_KNIGHT) {
        TLiftedMan lifted(b, s);
        for (const auto& j : kKnightJumps) {
            const int f = file + j[0], r = rank + j[1];
            if (OnBoard(f, r) && !IsBlackPiece(b.m_squares[MakeSquare(f, r)]) && IsDefendedTarget(b, MakeSquare(f, r)))
                return true;
        }
        return false;
    }
    if (code != BLACK_BISHOP && code != BLACK_ROOK && code != BLACK_QUEEN)
        return false;
    TLiftedMan lifted(b, s);
    for (int d = 0; d < 8; ++d) {
        const bool bDiagonal = d < 4;
        if ((bDiagonal && !(code & KIND_BISHOP)) || (!bDiagonal && !(code & KIND_ROOK)))
            continue;
        for (int f = file + kAllDirections[d][0], r = rank + kAllDirections[d][1]; OnBoard(f, r);
             f += kAllDirections[d][0], r += kAllDirections[d][1]) {
            const TPieceCode there = b.m_squares[MakeSquare(f, r)];
            if (IsBlackPiece(there))
                break;
            if (IsDefendedTarget(b, MakeSquare(f, r)))
                return true;
            if (there != EMPTY)
                break;
        }
    }
    return false;
}

void AnalyzeBlockedFigureStructure(TChessboard& b, const uint8_t* blocked, uint8_t blockedCount)
{
    if (!b.m_pContext)
        return;
    TBoardSolveFields& st = b.m_pContext->Fields();
    TSquareList& extra = st.m_lstExtraGuardedFigures;
    extra.m_nCount = 0;
    st.m_bExtraGuardedPawnMove = 0;
    const int V = CountFlightsWithKingLifted(b);
    const int W = WhiteMaterial(b);
    const int Fb = BlackMaterial(b) - static_cast<int8_t>(9 * st.m_nBlockedBlackQueens) - static_cast<int8_t>(5 * st.m_nBlockedBlackRooks) -
                   static_cast<int8_t>(3 * st.m_nBlockedBlackKnights) - static_cast<int8_t>(3 * st.m_nBlockedBlackBishops);
    const int w = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank, bk = MakeSquare(kf, kr);
    const int recorded = std::min<int>(st.m_nBlockedFigures, THeuristicState::BLOCKED_FIGURES_CAPACITY);

    if (w == 1 && b.m_nWhiteQueens == 1 && st.m_nUnrecordedBlackFigures == 1) {
        for (int f = kf - 1; f <= kf + 1; ++f)
            for (int r = kr - 1; r <= kr + 1; ++r) {
                if (!OnBoard(f, r) || b.m_squares[MakeSquare(f, r)] != BLACK_ROOK ||
                    IsInList(st.m_sqBlockedFigures, recorded, MakeSquare(f, r)))
                    continue;
                int queen = b.m_bWhitePieceSquaresValid ? b.m_whiteQueenSquare : -1;
                for (int s = 0; s < 64 && queen < 0; ++s)
                    if (b.m_squares[s] == WHITE_QUEEN)
                        queen = s;
                if (V <= 1 && queen >= 0 && CanPieceGiveUncapturableCheck(b, queen))
                    AppendSquareOnce(extra, static_cast<uint8_t>(MakeSquare(f, r)));
            }
    }
    const int blackFigures = b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
    if (w == 1 && b.m_nWhiteQueens == 1 && blackFigures == 1 && b.m_nBlackBishops + b.m_nBlackKnights == 1 &&
        st.m_nUnrecordedBlackFigures == 1 && b.m_nBlackPawns > b.m_nWhitePawns + 1 && !CanWhitePawnPromoteInTime(b) &&
        CountInBlackKingBox(b, 1, [](int, TPieceCode c) { return c == BLACK_PAWN; }) >= 2) {
        for (int s = 0; s < 64; ++s) {
            if (b.m_squares[s] < BLACK_BISHOP || IsInList(blocked, blockedCount, s) || extra.Holds(static_cast<uint8_t>(s)))
                continue;
            if (SquareDistance(s, bk) > 2 && !IsSquareAttackedByBlack(b, s & 7, s >> 3) && !HasDefendedBlackFigureMove(b, s))
                AppendSquareOnce(extra, static_cast<uint8_t>(s));
            break;
        }
    }
    if (extra.m_nCount > 0 && HasBlackPawnMove(b))
        st.m_bExtraGuardedPawnMove = 1;

    bool bGate = false;
    if (w == 0 && b.m_nWhitePawns == 1)
        bGate = HasPawnPromotionThreat(b, true);
    else if (w == 1 && b.m_nWhiteQueens == 1 && b.m_nWhitePawns == 0)
        bGate = true;
    else if (w >= 2) {
        const int maxFigures = CollectBlackDefendersOfKingZone(b) < 5 ? 2 : 3;
        int nearPawns = 0;
        for (int s = 0; s < 64; ++s)
            nearPawns += b.m_squares[s] == WHITE_PAWN && std::abs((s & 7) - kf) <= 3;
        const int kingDistance = SquareDistance(bk, MakeSquare(b.m_whiteKingFile, b.m_whiteKingRank));
        bGate = w <= maxFigures && b.m_nWhiteQueens + b.m_nWhiteRooks >= 2 && kingDistance > 3 && b.m_nWhiteQueens == 1 &&
                nearPawns <= 1 && Fb >= 5 * W / 3;
    }
    if (!bGate || !HasBlackPawnNearLowKing(b) || (Fb <= 2 * W && w < 2))
        return;

    int escapes[8];
    int nEscapes = 0;
    for (int f = kf - 1; f <= kf + 1; ++f)
        for (int r = kr - 1; r <= kr + 1; ++r)
            if ((f != kf || r != kr) && OnBoard(f, r) && b.m_squares[MakeSquare(f, r)] == EMPTY && OnBoard(2 * f - kf, 2 * r - kr))
                escapes[nEscapes++] = MakeSquare(f, r);
    int m = extra.m_nCount + st.m_guardedFigures.m_nCount;
    for (TPieceCode kind : {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT}) {
        for (int s = 0; s < 64; ++s) {
            if (b.m_squares[s] != kind)
                continue;
            if (m >= 8)
                break;
            if (extra.Holds(static_cast<uint8_t>(s)) || IsInList(blocked, blockedCount, s))
                continue;
            if (kind == BLACK_BISHOP) {
                bool bCoversEdgeEscape = false;
                for (int i = 0; i < nEscapes && !bCoversEdgeEscape; ++i) {
                    const int t = escapes[i], tf = t & 7, tr = t >> 3;
                    if (!(tf == 0 || tf == 7 || tr == 0 || tr == 7))
                        continue;
                    if (std::abs(tf - (s & 7)) != std::abs(tr - (s >> 3)) || IsPawnBetween(b, s & 7, s >> 3, tf, tr))
                        continue;
                    // The line from the king through t to the edge.
                    const bool bAlongFile = tf == kf;
                    const int ef = bAlongFile ? kf : (tf > kf ? 7 : 0), er = bAlongFile ? (tr > kr ? 7 : 0) : kr;
                    if (!IsPawnBetween(b, kf, kr, ef, er))
                        bCoversEdgeEscape = true;
                }
                if (bCoversEdgeEscape)
                    continue;
            }
            AppendSquareOnce(extra, static_cast<uint8_t>(s));
            ++m;
        }
    }
}
