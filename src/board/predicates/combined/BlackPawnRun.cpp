#include "board/predicates/combined/BlackPawnRun.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/MaterialValue.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/predicates/combined/WhiteMobility.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/reach/WhiteAttackerOrDefender.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/movegen/AttackTests.h"

using board_scratch::IsNextTo;
using board_scratch::PieceValueOf;
using board_scratch::TLiftedMan;
using board_scratch::TSquareOverride;

uint16_t CountMobileBlackMaterial(const TChessboard& b)
{
    int sum = b.m_nBlackPawns;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        if (code != BLACK_BISHOP && code != BLACK_KNIGHT && code != BLACK_ROOK && code != BLACK_QUEEN)
            continue;
        if (!IsPinnedOnLineToBlackKing(b, SquareFile(s), SquareRank(s)) && !IsBlackPieceHemmedIn(b, SquareFile(s), SquareRank(s)))
            sum += PieceValueOf(code);
    }
    return static_cast<uint16_t>(sum);
}

uint16_t CountMobileBlackPieceMaterial(const TChessboard& b)
{
    return static_cast<uint16_t>(CountMobileBlackMaterial(b) - b.m_nBlackPawns);
}

namespace {

using endgame_material::WhiteOfficers;

} // namespace

bool IsThinWhiteDefence(TChessboard& b)
{
    const int officers = WhiteOfficers(b);
    if (officers == 1)
        return true;
    const int blackOfficers = b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens;
    if (officers == 2 && (b.m_nWhiteQueens + b.m_nWhiteRooks == 0 ||
                          blackOfficers + (b.m_nBlackQueens + b.m_nBlackRooks >= 2 ? 1 : 0) >= 4))
        return true;
    if ((b.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && blackOfficers > 0) {
        int lowPawns = 0;
        for (int s = 0; s < 24; ++s)
            lowPawns += IsBlackPawnCode(b.m_squares[s]);
        if (lowPawns >= 3)
            return true;
    }
    const int black = material::BlackOfficerValue(b);
    const int white = material::WhiteOfficerValue(b);
    const int mobile = CountMobileBlackPieceMaterial(b);
    if (black < 11 || mobile < 11 || mobile < (3 * white) / 2)
        return false;
    return CountBlackKingFlightSquaresAround(b, b.m_blackKingFile, b.m_blackKingRank) >= 3;
}

namespace {

// A white man on S in the pawn's path.
int8_t BlockerVerdict(TChessboard& b, int file, int rank, int s, bool bThin)
{
    if (!(SquareRank(s) == 0 && rank == 1 && bThin))
        return 0;
    const int q = s, p = MakeSquare(file, rank), bk = b.BlackKingSquare();
    if (!IsNextTo(bk, q) && !IsSquareAttackedByBlackExceptKing(b, SquareFile(q), SquareRank(q)))
        return 0;
    if (SquareDistance(bk, p) > 1 && !IsSquareAttackedByBlackExceptKing(b, file, rank) && IsSquareAttackedByWhite(b, file, rank))
        return 0;
    if (IsSquareAttackedByWhite(b, SquareFile(q), SquareRank(q)))
        return 0;
    TMove moves[MOVE_LIST_SIZE];
    if (GenerateWhiteMovesAttackingSquare(b, file, 0, moves) > 0)
        return 0;
    return -1;
}

// White's defence, then the path below the pawn walked square by square.
int8_t FollowPath(TChessboard& b, int file, int rank, int8_t provisional)
{
    const bool bThin = IsThinWhiteDefence(b);
    const int bk = b.BlackKingSquare(), wk = b.WhiteKingSquare();
    for (int r = rank - 1; r >= 0; --r) {
        const int s = MakeSquare(file, r);
        const TPieceCode code = b.m_squares[s];
        if (IsWhitePiece(code))
            return BlockerVerdict(b, file, rank, s, bThin);
        if (IsBlackPawnCode(code))
            return 0;
        uint8_t men[32];
        const int n = bThin ? ListWhitePiecesReachingSquareExt(b, file, r, men) : ListWhitePiecesReachingSquareForOrdering(b, file, r, men);
        if (n > 0) {
            if (!bThin)
                return 0;
            for (int i = 0; i < n; ++i)
                if (b.m_squares[men[i] & 63] == WHITE_PAWN)
                    return 0;
            if (!IsSquareAttackedByBlackExceptKing(b, file, r) && (SquareDistance(bk, s) > 1 || n > 1 || SquareDistance(wk, s) <= 1))
                return 0;
            provisional = -1;
        }
        if (SquareDistance(wk, s) == 1 && !IsSquareAttackedByBlack(b, file, r))
            return 0;
    }
    return provisional;
}

} // namespace

int8_t EvaluateBlackPawnRun(TChessboard& b, int file, int rank)
{
    const int p = MakeSquare(file, rank);
    if (rank <= 0)
        return 0;
    if (!b.IsWhiteToMove()) {
        for (int df : {-1, 1}) {
            const int f = file + df;
            if (f < 0 || f > 7 || !IsWhitePiece(b.m_squares[p - 8 + df]))
                continue;
            if (rank != 1 && EvaluateBlackPawnRun(b, f, rank - 1) == 0)
                continue;
            TSquareOverride emptied(b, p, EMPTY);
            if (!IsSquareCoveredByWhite(b, f, rank - 1))
                return 1;
        }
        return FollowPath(b, file, rank, 1);
    }
    const int wk = b.WhiteKingSquare();
    if (SquareDistance(wk, p) <= 1) {
        TSquareOverride lifted(b, wk, EMPTY);
        if (!IsSquareAttackedByBlack(b, file, rank))
            return 0;
    }
    if (b.CanWhitePawnCaptureOn(file, rank))
        return 0;
    uint8_t attacker;
    if (FindWhiteAttackerOfSquare(b, file, rank, &attacker) && !(attacker & TChessboard::ATTACKER_PINNED)) {
        if (!IsBlackPawnCode(b.m_squares[p]))
            return 0;
        if (WhiteOfficers(b) != 1)
            return 0;
        bool bRecapture = false;
        if (rank < 6 && b.m_nBlackPawns > 0) {
            for (int df : {-1, 1}) {
                const int f = file + df;
                const int pawn = p + 8 + df;
                if (f >= 0 && f < 8 && IsBlackPawnCode(b.m_squares[pawn]) && !attacker_scan::IsPinnedFor<false>(b, pawn, p)) {
                    bRecapture = true;
                    break;
                }
            }
        }
        if (!bRecapture) {
            if (SquareDistance(b.BlackKingSquare(), p) > 1 && KeepsPromotionSquaresGuarded(b, attacker & 63, p))
                return 0;
        }
        return FollowPath(b, file, rank, -1);
    }
    return FollowPath(b, file, rank, 1);
}
