#include "board/predicates/scans/KingZoneTests.h"

#include <algorithm>
#include <cstdlib>

#include "board/AttackerScan.h"
#include "board/Chessboard.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }


// Walks from (f, r) by (sf, sr) until a square within one of (kf, kr) on both
// axes (true) or an occupied square or the edge (false).  Nearness is tested
// before occupancy, so a man next to the king still lets the line count.
bool WalkReachesKing(const TPieceCode* sq, int f, int r, int sf, int sr, int kf, int kr)
{
    for (f += sf, r += sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
        if (std::abs(f - kf) <= 1 && std::abs(r - kr) <= 1)
            return true;
        if (sq[f + 8 * r] != EMPTY)
            return false;
    }
    return false;
}

} // namespace

bool TChessboard::DoesWhitePieceReachBlackKingZone(int file, int rank) const
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return false;
    const TPieceCode code = m_squares[file + 8 * rank];
    if (!IsWhitePiece(code))
        return false;
    const int kf = m_blackKingFile, kr = m_blackKingRank;
    const int df = std::abs(file - kf), dr = std::abs(rank - kr);
    if (code == WHITE_KNIGHT)
        return std::max(df, dr) <= 3 && df + dr <= 5;
    if (code & KIND_ROOK) {
        if (df <= 1) {
            if (dr <= 1 || WalkReachesKing(m_squares, file, rank, 0, Sign(kr - rank), kf, kr))
                return true;
        } else if (dr <= 1 && WalkReachesKing(m_squares, file, rank, Sign(kf - file), 0, kf, kr)) {
            return true;
        }
    }
    if (!(code & KIND_BISHOP) || (code & KIND_MASK) == KIND_KING)
        return false;
    if (df == 0)
        return dr <= 2;
    if (dr == 0)
        return df <= 2;
    if (std::abs(df - dr) > 2)
        return false;
    if (std::max(df, dr) <= 2)
        return true;
    return WalkReachesKing(m_squares, file, rank, Sign(kf - file), Sign(kr - rank), kf, kr);
}

bool TestKnightAgainstBlackPawn(int p, int q)
{
    const int pr = p >> 3, qr = q >> 3;
    const bool bBehindPawn = (pr == qr + 1 && qr >= 2) || (pr == qr + 2 && qr >= 1);
    switch (std::abs((p & 7) - (q & 7))) {
    case 0: return pr < qr || bBehindPawn;
    case 1: return qr > pr + 2 || (pr >= 2 && qr > pr - 2);
    case 2: return qr > pr + 1 || (pr >= 1 && qr >= pr) || bBehindPawn;
    default: return false;
    }
}

bool TChessboard::DoesWhiteHoldSquareInArea(int firstFile, int lastFile, int lastRank) const
{
    // Files and ranks off the board are no part of the area.
    firstFile = std::max(firstFile, 0);
    lastFile = std::min(lastFile, 7);
    lastRank = std::min(lastRank, 7);
    const int bk = BlackKingSquare(), wk = WhiteKingSquare();
    for (int f = firstFile; f <= lastFile; ++f) {
        for (int r = 0; r <= lastRank; ++r) {
            if (IsSquareAttackedByBlackExceptKing(f, r))
                continue;
            const int s = f + 8 * r;
            const bool bNearBlack = SquareDistance(s, bk) <= 1, bNearWhite = SquareDistance(s, wk) <= 1;
            if (bNearBlack && !bNearWhite) {
                // Against the black king's capture White needs a second man,
                // one of them reaching the square directly.
                uint8_t men[32];
                const int n = GetWhitePiecesReachingSquare(f, r, men);
                if (n >= 2 && std::any_of(men, men + n, [](uint8_t m) { return m < 64; }))
                    return true;
            } else if (!bNearBlack && bNearWhite) {
                return true;
            } else if (IsSquareAttackedByWhiteOtherThanKing(f, r)) {
                return true;
            }
        }
    }
    return false;
}

bool TChessboard::IsSquareAttackedByWhiteOtherThanKing(int file, int rank) const
{
    uint8_t men[32];
    return attacker_scan::Scan<true, false, attacker_scan::TPinned::Ignore, false, true>(*this, file, rank, men) > 0;
}
