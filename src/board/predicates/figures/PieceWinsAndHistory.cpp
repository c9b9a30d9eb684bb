#include "board/predicates/figures/PieceWinsAndHistory.h"

#include <algorithm>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "board/movegen/AttackTests.h"

using board_scratch::PieceValueOf;
using board_scratch::TLiftedMan;

namespace {

// Black knights, bishops, rooks and queens.
bool IsOfficerTarget(TPieceCode code)
{
    return IsBlackPiece(code) && code > 0x83 && code != BLOCKED_BLACK_PAWN && code != MARKED_EMPTY;
}

// The piece on `from` takes the officer on t and keeps its gain.
bool WinsTarget(TChessboard& b, int from, int t)
{
    const TPieceCode mover = b.m_squares[from];
    if ((b.m_specialHeuristics & SH_SWEEPINGWHITEROOK) && mover != WHITE_ROOK)
        return false;
    if (PieceValueOf(b.m_squares[t]) > PieceValueOf(mover))
        return true;
    uint8_t taker;
    bool bRetaken;
    {
        TLiftedMan lifted(b, from);
        bRetaken = b.FindBlackPieceReachingSquare(SquareFile(t), SquareRank(t), &taker);
    }
    return !bRetaken && SquareDistance(b.BlackKingSquare(), t) >= 2;
}

} // namespace

bool CanWhitePieceWinMaterial(TChessboard& b, int square)
{
    const TPieceCode code = b.m_squares[square];
    const int file = SquareFile(square), rank = SquareRank(square);
    switch (code) {
    case WHITE_KING: {
        board_scratch::TSquareOverride lifted(b, square, EMPTY);
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = file + df, r = rank + dr;
                if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8 && IsOfficerTarget(b.m_squares[MakeSquare(f, r)]) &&
                    !IsSquareAttackedByBlack(b, f, r))
                    return true;
            }
        return false;
    }
    case WHITE_PAWN:
        for (int df : {-1, 1}) {
            const int f = file + df;
            if (f < 0 || f > 7 || rank > 6)
                continue;
            const int t = square + 8 + df;
            if (IsOfficerTarget(b.m_squares[t]) && !attacker_scan::IsPinnedFor<true>(b, square, t))
                return true;
        }
        return false;
    case WHITE_KNIGHT: {
        const geometry::TKnightJumps& jumps = g_KnightJumps[square];
        for (int i = 0; i < jumps.m_nJumps; ++i) {
            const int t = square + jumps.m_offsets[i];
            if (IsOfficerTarget(b.m_squares[t]) && !attacker_scan::IsPinnedFor<true>(b, square, t) && WinsTarget(b, square, t))
                return true;
        }
        return false;
    }
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN:
        for (int d = 0; d < geometry::DIR_COUNT; ++d) {
            if (!(geometry::SliderBit(d) & code))
                continue;
            const int t = geometry::FirstPieceOnRay(b.m_squares, square, d);
            if (t < 0 || !IsOfficerTarget(b.m_squares[t]) || attacker_scan::IsPinnedFor<true>(b, square, t))
                continue;
            if (WinsTarget(b, square, t))
                return true;
        }
        return false;
    default:
        return false;
    }
}

bool IsPawnOrKingAheadOnAdjacentFiles(const TChessboard& b, int file, int rank)
{
    for (int f = std::max(file - 1, 0); f <= std::min(file + 1, 7); ++f)
        for (int r = rank + 1; r <= 6; ++r) {
            const TPieceCode code = b.m_squares[MakeSquare(f, r)];
            if (code == WHITE_KING || code == WHITE_PAWN || code == BLACK_PAWN)
                return true;
        }
    return false;
}

bool CanBlackContestFileAhead(TChessboard& b, int file, int rank, int excluded, const TSquareList64* pKeySquares)
{
    for (int r = rank + 1; r <= 7; ++r) {
        const TPieceCode code = b.m_squares[MakeSquare(file, r)];
        if (r > rank + 1 && IsBlackPiece(code) && code != MARKED_EMPTY)
            return true;
        uint8_t men[64];
        const int n = IsSquareAttackedByWhite(b, file, r) ? ListBlackPiecesReachingSquareExt(b, file, r, men)
                                                          : b.ListBlackPiecesAbleToCapture(file, r, men);
        for (int i = 0; i < n; ++i) {
            const int s = men[i] & 63;
            if (s != excluded && !(pKeySquares && pKeySquares->Holds(s)))
                return true;
        }
    }
    return false;
}

bool MakeWhitePassOnChild(TChessboard& child)
{
    const TChessboard* parent = child.m_pParent;
    if (!parent || parent->m_whiteKingChecker != NO_CHECK)
        return false;
    const uint8_t king = static_cast<uint8_t>(parent->WhiteKingSquare());
    child.m_lastMove = PackMove(king, king);
    --child.m_shPliesLeft;
    if (child.m_pContext)
        child.m_pContext->Fields().m_NeededDepth[child.m_shPliesLeft] = 0;
    child.m_blackKingChecker = parent->m_blackKingChecker;
    return true;
}
