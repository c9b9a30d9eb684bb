
#include "board/predicates/scans/KingZoneTests.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/Chessboard.h"
#include "board/predicates/scans/KingZoneBearing.h"
#include "board/movegen/AttackTests.h"

// A white man's bearing on the black king's zone is the one rule of
// DoesWhitePieceBearOnBlackKingZone, which also judges black men by their kind.
bool DoesWhitePieceReachBlackKingZone(const TChessboard& node, int file, int rank)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7 || !IsWhitePiece(node.m_squares[file + 8 * rank]))
        return false;
    return DoesWhitePieceBearOnBlackKingZone(node, file + 8 * rank);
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

bool DoesWhiteHoldSquareInArea(const TChessboard& node, int firstFile, int lastFile, int lastRank)
{
    // Files and ranks off the board are no part of the area.
    firstFile = std::max(firstFile, 0);
    lastFile = std::min(lastFile, 7);
    lastRank = std::min(lastRank, 7);
    const int bk = node.BlackKingSquare(), wk = node.WhiteKingSquare();
    for (int f = firstFile; f <= lastFile; ++f) {
        for (int r = 0; r <= lastRank; ++r) {
            if (IsSquareAttackedByBlackExceptKing(node, f, r))
                continue;
            const int s = f + 8 * r;
            const bool bNearBlack = SquareDistance(s, bk) <= 1, bNearWhite = SquareDistance(s, wk) <= 1;
            if (bNearBlack && !bNearWhite) {
                // Against the black king's capture White needs a second man,
                // one of them reaching the square directly.
                uint8_t men[32];
                const int n = GetWhitePiecesReachingSquare(node, f, r, men);
                if (n >= 2 && std::any_of(men, men + n, [](uint8_t m) { return m < 64; }))
                    return true;
            } else if (!bNearBlack && bNearWhite) {
                return true;
            } else if (IsSquareAttackedByWhiteOtherThanKing(node, f, r)) {
                return true;
            }
        }
    }
    return false;
}

bool IsSquareAttackedByWhiteOtherThanKing(const TChessboard& node, int file, int rank)
{
    uint8_t men[32];
    return attacker_scan::Scan<true, false, attacker_scan::TPinned::Ignore, false, true>(node, file, rank, men) > 0;
}
