#include "board/predicates/combined/WhiteMobility.h"

#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/reach/LastMovedPieceEnPrise.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

void AddToSet(TSquareList64* pSet, int square)
{
    if (pSet && pSet->m_nCount < 64 && !pSet->Holds(square))
        pSet->m_squares[pSet->m_nCount++] = static_cast<uint8_t>(square);
}

// The defender of the blocking pawn on (df, dr) cannot take: it is pinned
// against its king off the diagonal through it and the blocker.
bool IsDefenderHeld(const TChessboard& child, int df, int dr, int side)
{
    const int kf = child.m_blackKingFile, kr = child.m_blackKingRank;
    const int x = kf - df, y = kr - dr;
    const bool bOnLine = x == 0 || y == 0 || std::abs(x) == std::abs(y);
    const bool bOnItsDiagonal = side < 0 ? x == -y : x == y;
    if (!bOnLine || bOnItsDiagonal)
        return false;
    if ((side < 0 && df == 0) || (side > 0 && df == 7))
        if (child.BlackKingEdgeDistance() != 0 || kf != df)
            return false;
    return IsPinnedToBlackKing(child, df, dr);
}

// The pawn that moved to (f, r) in front of a black pawn still has a use:
// the blocker's defenders are held and White attacks it (no black bishop
// beside it), or the pawn has a black man to take next.
bool KeepsBlockedPawnUseful(const TChessboard& child, int f, int r)
{
    if (r >= 7 || child.m_squares[f + 8 * (r + 1)] != BLACK_PAWN)
        return true;
    bool bCaptureOnly = false;
    if (r + 1 < 6 && child.m_nBlackPawns > 0)
        for (const int side : {-1, 1}) {
            const int df = f + side, dr = r + 2;
            if (OnBoard(df, dr) && child.m_squares[df + 8 * dr] == BLACK_PAWN && !IsDefenderHeld(child, df, dr, side)) {
                bCaptureOnly = true;
                break;
            }
        }
    const int blocker = f + 8 * (r + 1);
    if (!bCaptureOnly && !HasBlackBishopDiagonallyAdjacent(child, blocker & 7, blocker >> 3) && IsSquareAttackedByWhite(child, f, r + 1))
        return true;
    for (const int side : {-1, 1}) {
        const int cf = f + side;
        if (OnBoard(cf, r + 1) && IsBlackPiece(child.m_squares[cf + 8 * (r + 1)]))
            return true;
    }
    return false;
}

template <bool bAllMen>
uint8_t CountUseful(TChessboard& node, TSquareList64* pSet)
{
    if (!node.IsWhiteToMove()) {
        if (node.m_blackKingChecker != NO_CHECK)
            return 0;
        return CountUseful<bAllMen>(board_scratch::MakePassChild(node, node.BlackKingSquare()), pSet);
    }
    const bool bCheckMode = node.m_pParent && node.m_lastMove.m_from == node.m_lastMove.m_to &&
                            node.m_pParent->m_blackKingChecker >= 0;
    const int checker = bCheckMode ? node.m_pParent->m_blackKingChecker : -1;
    const bool bHadFlight = HasKingFlightSquare(node, node.m_blackKingFile, node.m_blackKingRank);
    const uint8_t nGuarded = node.m_pContext ? node.m_pContext->Fields().m_guardedFigures.m_nCount : 0;
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsWhitePiece(code) || (!bAllMen && code == WHITE_PAWN))
            continue;
        if constexpr (bAllMen)
            if (s < 48 && node.m_squares[s + 8] == BLACK_PAWN && nGuarded > 0 && IsSquareCoveredByGuardedFigure(node, s + 8))
                continue;
        if (s == checker) {
            ++count;
            AddToSet(pSet, s);
            continue;
        }
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = node.GenerateWhiteMovesFromSquare(s, moves);
        if constexpr (bAllMen) {
            if (n == 1 && (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK)) {
                const int t = moves[0].m_to;
                bool bGuarded = false;
                for (const uint8_t g : node.m_dontLetFigureUnblockSquares)
                    bGuarded = bGuarded || g == t;
                if (bGuarded && EvaluateBlackPieceMobility(node, t) == 0 &&
                    IsSquareAttackedByBlackExceptKing(node, t & 7, t >> 3))
                    continue;
            }
        }
        bool bUseful = false;
        for (TLegalWhiteMoves walk(node, moves, n); !bUseful && walk.Next();) {
            TChessboard& child = walk.Child();
            const int t = moves[walk.Index()].m_to;
            if constexpr (bAllMen)
                if (code == WHITE_PAWN && !KeepsBlockedPawnUseful(child, t & 7, t >> 3))
                    continue;
            if (!bHadFlight && HasKingFlightSquare(child, child.m_blackKingFile, child.m_blackKingRank))
                continue;
            if (IsLastMovedPieceEnPrise(child))
                continue;
            if (child.m_squares[t] == WHITE_PAWN && CanBlackWinLastMovedPiece(child))
                continue;
            bUseful = true;
        }
        if (bUseful) {
            ++count;
            AddToSet(pSet, s);
        }
    }
    return count;
}

} // namespace

uint8_t CountWhitePiecesWithUsefulMove(TChessboard& node, int, TSquareList64* pSet)
{
    return CountUseful<true>(node, pSet);
}

uint8_t CountWhiteOfficersWithUsefulMove(TChessboard& node, int, TSquareList64* pSet)
{
    return CountUseful<false>(node, pSet);
}

uint8_t CountWhiteOfficersWithUsefulMoveOutOfCheck(TChessboard& node, int, TSquareList64* pSet)
{
    if (!node.IsWhiteToMove() || node.m_whiteKingChecker == NO_CHECK)
        return CountUseful<false>(node, pSet);
    const int king = node.WhiteKingSquare();
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = FilterLegalWhiteMoves(node, moves, node.GenerateWhiteMovesFromSquare(king, moves));
    if (n == 0)
        return 0;
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        const uint8_t r = CountWhiteOfficersWithUsefulMove(child, 0, pSet);
        // The king counted from its new square stands for itself: where it
        // counted, it is listed on the square it moves from.
        if (pSet && pSet->Remove(moves[i].m_to))
            AddToSet(pSet, king);
        return r;
    }
    return CountUseful<false>(node, pSet);
}

bool IsBlackPieceHemmedIn(const TChessboard& node, int file, int rank)
{
    if (!OnBoard(file, rank))
        return true;
    const TPieceCode code = node.m_squares[file + 8 * rank];
    const auto blackAt = [&](int f, int r) { return !OnBoard(f, r) || IsBlackPiece(node.m_squares[f + 8 * r]); };
    const auto whiteAt = [&](int f, int r) { return OnBoard(f, r) && IsWhitePiece(node.m_squares[f + 8 * r]); };
    if (code == BLACK_KNIGHT) {
        static constexpr int8_t df[8] = {-1, 1, -2, 2, -2, 2, -1, 1}, dr[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
        for (int i = 0; i < 8; ++i)
            if (!blackAt(file + df[i], rank + dr[i]))
                return false;
        return true;
    }
    if (code == BLACK_PAWN) {
        if (rank == 0 || node.m_squares[file + 8 * (rank - 1)] == EMPTY)
            return false;
        if (file > 0 && whiteAt(file - 1, rank - 1))
            return false;
        return file == 7 || !whiteAt(file + 1, rank - 1);
    }
    if (!IsBlackPiece(code))
        return true;
    if (code & KIND_ROOK) {
        if (!blackAt(file - 1, rank) || !blackAt(file + 1, rank) || !blackAt(file, rank - 1) || !blackAt(file, rank + 1))
            return false;
        if ((code & KIND_BISHOP) == 0)
            return true;
    }
    if (code & KIND_BISHOP)
        return blackAt(file - 1, rank - 1) && blackAt(file - 1, rank + 1) && blackAt(file + 1, rank - 1) &&
               blackAt(file + 1, rank + 1);
    return true;
}
