#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/scans/PawnRaceTests.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TLiftedMan;

namespace {

inline int KingDistance(int f1, int r1, int f2, int r2)
{
    const int df = f1 > f2 ? f1 - f2 : f2 - f1, dr = r1 > r2 ? r1 - r2 : r2 - r1;
    return df > dr ? df : dr;
}

} // namespace

bool IsSquareExposedToBlack(TChessboard& b, int tf, int tr)
{
    const int t = MakeSquare(tf, tr);
    const int king = MakeSquare(b.m_blackKingFile, b.m_blackKingRank);
    const int d = KingDistance(tf, tr, b.m_blackKingFile, b.m_blackKingRank);
    const bool bUncovered = !IsAttackedWithSquareVacated(b, tf, tr, king);
    if (b.m_blackKingChecker >= 0 && b.m_blackKingChecker != t)
        return d == 1 && bUncovered;
    if (d <= 1 && bUncovered)
        return true;
    uint8_t reacher[2];
    return b.FindBlackPieceReachingSquare(tf, tr, reacher);
}

namespace {

// Evaluated with the moving pawn lifted: Black can contest the target.
inline bool IsTargetExposed(TChessboard& b, int tf, int tr) { return IsSquareExposedToBlack(b, tf, tr); }

// The pawn on (f, r) is pinned against its king and the move to (tf, tr)
// leaves the pin line.
bool IsPinnedAgainstMove(const TChessboard& b, int f, int r, int tf, int tr)
{
    return attacker_scan::IsPinnedFor<true>(b, MakeSquare(f, r), MakeSquare(tf, tr));
}

// A capture-promotion onto (tf, 7) from the pawn on (f, 6).
bool CapturePromotes(TChessboard& b, int f, int tf)
{
    const TPieceCode target = OnBoard(tf, 7) ? b.m_squares[MakeSquare(tf, 7)] : TPieceCode {EMPTY};
    if (!IsBlackPiece(target) || target == BLACK_KING)
        return false;
    bool bExposed;
    {
        TLiftedMan lifted(b, MakeSquare(f, 6));
        bExposed = IsTargetExposed(b, tf, 7);
        if (bExposed) {
            // A second pawn that retakes, and at most one black attacker once it is gone too.
            const int second = tf + (tf - f);
            if (!OnBoard(second, 6) || !b.CanWhitePawnCaptureOn(tf, 7))
                return false;
            TLiftedMan lifted2(b, MakeSquare(second, 6));
            uint8_t attackers[64];
            return b.ListBlackPiecesAttackingSquare(tf, 7, attackers) <= 1;
        }
    }
    return !IsPinnedAgainstMove(b, f, 6, tf, 7);
}

bool SeventhRankPawnPromotes(TChessboard& b, int f)
{
    const int checker = b.m_whiteKingChecker;
    // In a double check only the king moves: no pawn promotes.
    if (checker == DOUBLE_CHECK)
        return false;
    if (checker >= 0 && checker < 64) {
        const int cf = checker & 7, cr = checker >> 3;
        if (cr != 7 || (cf != f - 1 && cf != f + 1))
            return false;
        {
            TLiftedMan lifted(b, MakeSquare(f, 6));
            if (IsTargetExposed(b, cf, cr))
                return false;
        }
        return !IsPinnedAgainstMove(b, f, 6, cf, cr);
    }
    if (b.m_squares[MakeSquare(f, 7)] == EMPTY) {
        bool bExposed;
        {
            TLiftedMan lifted(b, MakeSquare(f, 6));
            bExposed = IsTargetExposed(b, f, 7);
        }
        if (!bExposed && !IsPinnedAgainstMove(b, f, 6, f, 7))
            return true;
    }
    return CapturePromotes(b, f, f - 1) || CapturePromotes(b, f, f + 1);
}

// The pawn on (f, 5) walks up with the black king beside the promotion file.
bool IsEscortedPush(TChessboard& b, int f)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (kr != 7 || (kf != f - 1 && kf != f + 1))
        return false;
    {
        TLiftedMan lifted(b, MakeSquare(f, 5));
        if (!IsSquareAttackedByWhite(b, f, 6) || !IsSquareAttackedByWhite(b, f, 7))
            return false;
        uint8_t reacher[2];
        if (b.FindBlackPieceReachingSquare(f, 6, reacher) || b.FindBlackPieceReachingSquare(f, 7, reacher))
            return false;
    }
    return !IsPinnedAgainstMove(b, f, 5, f, 6);
}

bool PlanSucceeds(TChessboard& b, int f, int pf, bool bStrict)
{
    const int sf = pf, sr = 6; // the square below the promotion square
    if (IsSquareAttackedByBlack(b, sf, sr) || !b.m_pContext)
        return false;
    TChessboard& child = CopyToChildSlot(b);
    TMove move {static_cast<uint8_t>(MakeSquare(f, 5)), static_cast<uint8_t>(MakeSquare(sf, sr)), 0, 0};
    if (!child.MakeWhiteMove(move))
        return false;
    if (IsSquareAttackedByBlack(child, pf, 7) || TestSquareCoverage(child, pf, 7))
        return false;
    if (bStrict) {
        TMove moves[MAX_MOVES];
        if (child.GenerateBlackMoves(moves) > 0)
            return false;
    }
    return true;
}

bool SixthRankPawnPromotes(TChessboard& b, int f, bool bStrict)
{
    if (IsEscortedPush(b, f))
        return true;
    auto blackAt = [&](int file, int rank) {
        return OnBoard(file, rank) && IsBlackPiece(b.m_squares[MakeSquare(file, rank)]) &&
               b.m_squares[MakeSquare(file, rank)] != BLACK_KING;
    };
    auto emptyAt = [&](int file, int rank) { return OnBoard(file, rank) && b.m_squares[MakeSquare(file, rank)] == EMPTY; };
    if (blackAt(f - 1, 6) && emptyAt(f - 1, 7) && PlanSucceeds(b, f, f - 1, bStrict))
        return true;
    if (blackAt(f + 1, 6) && emptyAt(f + 1, 7) && PlanSucceeds(b, f, f + 1, bStrict))
        return true;
    return emptyAt(f, 6) && emptyAt(f, 7) && PlanSucceeds(b, f, f, bStrict);
}

uint8_t FirstSeventhRankPawnPromoting(TChessboard& b)
{
    for (int s = 48; s < 56; ++s)
        if (b.m_squares[s] == WHITE_PAWN && SeventhRankPawnPromotes(b, s & 7))
            return static_cast<uint8_t>(s);
    return 255;
}

bool AnySeventhRankPawnPromotes(TChessboard& b) { return FirstSeventhRankPawnPromoting(b) != 255; }

bool WhiteToMoveThreat(TChessboard& b, bool bStrict)
{
    if (AnySeventhRankPawnPromotes(b))
        return true;
    // Any check, a double one too, leaves the pawns to the static test.
    if (b.m_whiteKingChecker >= 0)
        return AnyWhitePawnSatisfies(b);
    for (int s = 40; s < 64; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        if (s >= 48 || b.m_shPliesLeft == 1)
            return false;
        if (SixthRankPawnPromotes(b, s & 7, bStrict))
            return true;
    }
    return false;
}

bool BlackToMoveThreat(TChessboard& b, bool bStrict)
{
    if (b.m_nWhitePawns == 0 || !b.m_pContext || b.m_shPliesLeft < 2)
        return false;
    TMove moves[MAX_MOVES];
    const int count = GenerateBlackMovesBySquare(b, moves);
    TLegalBlackReplies walk(b, moves, count);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        // After a reply the pawns are judged as every breakthrough after a
        // Black move is: by the forced-promotion test.
        if (!(bStrict ? IsPromotionForced(child) : IsPromotionForcedLoose(child)))
            return false;
    }
    return !walk.Refuted() && walk.AnyMade();
}

} // namespace

bool HasPawnPromotionThreat(TChessboard& node, bool bStrict)
{
    return (node.m_shPliesLeft & 1) ? WhiteToMoveThreat(node, bStrict) : BlackToMoveThreat(node, bStrict);
}

bool CanSeventhRankPawnPromoteAtOnce(TChessboard& node) { return AnySeventhRankPawnPromotes(node); }

uint8_t CountWhitePawnsAroundBlackKing(const TChessboard& node)
{
    const int bkf = node.m_blackKingFile, bkr = node.m_blackKingRank;
    int lo = bkr - 3 < 0 ? 0 : bkr - 3;
    if (lo == 2)
        lo = 1;
    const int hi = bkr + 3 > 7 ? 7 : bkr + 3;
    const int fLo = bkf - 3 < 0 ? 0 : bkf - 3, fHi = bkf + 3 > 7 ? 7 : bkf + 3;
    uint8_t n = 0;
    for (int r = lo; r <= hi; ++r)
        for (int f = fLo; f <= fHi; ++f)
            n += node.m_squares[MakeSquare(f, r)] == WHITE_PAWN;
    return n;
}
