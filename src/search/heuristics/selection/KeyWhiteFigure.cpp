#include "search/heuristics/selection/KeyWhiteFigure.h"

#include <algorithm>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/GuardedFigureLines.h"
#include "search/heuristics/common/BlackAnswerOnSquare.h"
#include "search/runtime/SearchContext.h"
#include "board/makers/ReachPrimitives.h"

bool IsKeyFigureLineFirm(TChessboard& node, int k, int blocker)
{
    const bool bSameFile = SquareFile(k) == SquareFile(blocker), bSameRank = SquareRank(k) == SquareRank(blocker);
    if ((bSameFile || bSameRank) && node.m_nWhiteRooks + node.m_nWhiteQueens > 1) {
        for (int side : {-1, 1}) {
            // The square of the neighbouring line next to the black king.
            const int f = bSameRank ? node.m_blackKingFile : node.m_blackKingFile + side;
            const int r = bSameRank ? node.m_blackKingRank + side : node.m_blackKingRank;
            if (!OnBoard(f, r))
                continue;
            uint8_t men[32];
            const int n = node.ListBlackPiecesAttackingSquareDeep(f, r, men);
            bool bFree = false, bPinnedOnDiagonal = false;
            for (int i = 0; i < n; ++i) {
                if (!(men[i] & (TChessboard::ATTACKER_PINNED | TChessboard::ATTACKER_BEHIND)))
                    bFree = true;
                else if ((men[i] & TChessboard::ATTACKER_PINNED) &&
                         geometry::IsDiagonal(geometry::g_Direction[men[i] & 63][node.BlackKingSquare()]))
                    bPinnedOnDiagonal = true;
            }
            if (bFree || !bPinnedOnDiagonal)
                continue;
            if (HasTwoMajorPiecesForSquare(node, f, r))
                return false;
        }
    }
    return !CanBlackAnswerOnSquare(node, SquareFile(k), SquareRank(k));
}

namespace {

// Walks from the figure towards the black king: only empty squares, the
// white king, at most one white knight and exactly one blocker of the kinds
// allowed.  The blocker's square, or -1.
int FindBlocker(const TChessboard& node, int s, bool bRook)
{
    const int king = node.BlackKingSquare();
    const int d = geometry::g_Direction[s][king];
    int blocker = -1, knights = 0;
    for (int t = s + geometry::kDirStep[d]; t != king; t += geometry::kDirStep[d]) {
        const TPieceCode code = node.m_squares[t];
        if (code == EMPTY || code == WHITE_KING)
            continue;
        if (code == WHITE_KNIGHT && ++knights <= 1)
            continue;
        const bool bBlockerKind = code == BLACK_KNIGHT || code == (bRook ? BLACK_BISHOP : BLACK_ROOK);
        if (!bBlockerKind || blocker >= 0)
            return -1;
        blocker = t;
    }
    return blocker;
}

void SetKeyFigure(TChessboard& node, int k, int blocker, bool bRook)
{
    node.m_specialHeuristics |= SH_KEYWHITEFIGURE;
    if (node.m_pContext) {
        TKeyFigureRecord& record = SolveStateOf(node).m_keyFigure;
        record.m_sqKey = static_cast<uint8_t>(k);
        record.m_sqBlocker = static_cast<uint8_t>(blocker);
        record.m_bRook = bRook ? 1 : 0;
    }
}

} // namespace

uint8_t FindKeyWhiteFigure(TChessboard& node)
{
    // Black's queens and rooks that are not guarded figures.
    int freeQueens = node.m_nBlackQueens, freeRooks = node.m_nBlackRooks;
    const int guarded = node.m_pContext ? std::min<int>(node.m_pContext->Fields().m_guardedFigures.m_nCount, 8) : 0;
    for (int i = 0; i < guarded; ++i) {
        const int s = node.m_dontLetFigureUnblockSquares[i];
        if (s >= 64)
            continue;
        freeQueens -= node.m_squares[s] == BLACK_QUEEN;
        freeRooks -= node.m_squares[s] == BLACK_ROOK;
    }
    const bool bLowPawn = HasBlackPawnNearLowKing(node);
    if (!bLowPawn && (node.m_nWhiteQueens > 0 || freeQueens > 0))
        return 0;
    const int king = node.BlackKingSquare();
    int fallbackKey = -1, fallbackBlocker = -1;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (SquareDistance(s, king) < 2)
            continue;
        const int d = geometry::g_Direction[s][king];
        if (d == geometry::DIR_NONE)
            continue;
        if (code == WHITE_ROOK && !geometry::IsDiagonal(d) && (bLowPawn || (freeRooks == 0 && node.m_nWhiteRooks == 1))) {
            const int blocker = FindBlocker(node, s, true);
            if (blocker < 0 || !IsKeyFigureLineFirm(node, s, blocker))
                continue;
            // A bishop on the first rank held by its pawns only as a last resort.
            const bool bHeldBishop = node.m_squares[blocker] == BLACK_BISHOP && SquareRank(blocker) == 0 &&
                                     (SquareFile(blocker) == 0 || node.m_squares[blocker + 7] == BLACK_PAWN) &&
                                     (SquareFile(blocker) == 7 || node.m_squares[blocker + 9] == BLACK_PAWN);
            if (bHeldBishop) {
                fallbackKey = s, fallbackBlocker = blocker;
                continue;
            }
            SetKeyFigure(node, s, blocker, true);
            return 1;
        }
        if (code == WHITE_BISHOP && geometry::IsDiagonal(d)) {
            const int blocker = FindBlocker(node, s, false);
            if (blocker < 0 || !IsKeyFigureLineFirm(node, s, blocker))
                continue;
            if (node.m_squares[blocker] == BLACK_KNIGHT && freeRooks > 0)
                continue;
            SetKeyFigure(node, s, blocker, false);
            return 1;
        }
    }
    if (fallbackKey >= 0) {
        SetKeyFigure(node, fallbackKey, fallbackBlocker, true);
        return 1;
    }
    return 0;
}
