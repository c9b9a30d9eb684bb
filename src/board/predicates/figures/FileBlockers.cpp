#include "board/predicates/figures/FileBlockers.h"

#include "board/node/Chessboard.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/figures/TrappedWhitePieces.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsTrapped(TChessboard& b, int s)
{
    switch (b.m_squares[s]) {
    case WHITE_BISHOP: return TestLinesThroughNeighboursDeep(b, s);
    case WHITE_ROOK: return IsWhiteRookTrapped(b, s);
    case WHITE_QUEEN: return TestLinesThroughNeighbours(b, s);
    case WHITE_KNIGHT: return IsWhiteKnightTrapped(b, s);
    default: return false;
    }
}

} // namespace

bool IsFileBelowFreeOfWhiteBlockers(TChessboard& b, int file, int rank)
{
    if (rank == 0)
        return SquareDistance(b.WhiteKingSquare(), MakeSquare(file, 0)) > 1;
    for (int r = rank - 1; r >= 0; --r)
        for (int f = file - 1; f <= file + 1; ++f) {
            if (f < 0 || f > 7)
                continue;
            const int s = MakeSquare(f, r);
            const TPieceCode code = b.m_squares[s];
            if (!IsWhitePiece(code))
                continue;
            if (code == WHITE_KING || code == WHITE_PAWN)
                return false;
            if (f != file) {
                bool bReaches = false;
                for (int t = rank - 1; t >= 0 && !bReaches; --t)
                    bReaches = b.CanPieceReach(MakeSquare(file, t), s);
                if (!bReaches)
                    continue;
            }
            if (IsTrapped(b, s))
                return false;
        }
    return true;
}

uint8_t FindRunningBlackPawn(TChessboard& b)
{
    for (int s = 0; s < 64; ++s) {
        if (b.m_squares[s] != BLACK_PAWN)
            continue;
        const int f = SquareFile(s), r = SquareRank(s);
        if (r > 3)
            return NO_SQUARE;
        if (r == 0 || (f != b.m_blackKingFile && !IsPinFreeBlackMove(b, s, s - 8)))
            continue;
        if (IsFileBelowFreeOfWhiteBlockers(b, f, r - 1))
            return static_cast<uint8_t>(s);
        for (int df : {-1, 1}) {
            const int g = f + df;
            if (OnBoard(g, r - 1) && b.m_squares[MakeSquare(g, r - 1)] == WHITE_PAWN && IsFileBelowFreeOfWhiteBlockers(b, g, r - 1) &&
                !IsSquareAttackedByWhite(b, g, r - 1))
                return static_cast<uint8_t>(s);
        }
    }
    return NO_SQUARE;
}
