#include "board/nodetests/WhitePieceSteps.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

using attacker_scan::IsPinnedFor;

bool CanWhitePieceStep(TChessboard& b, int s)
{
    const TPieceCode code = b.m_squares[s];
    const int f = SquareFile(s), r = SquareRank(s);
    switch (code) {
    case WHITE_KING: {
        board_scratch::TSquareOverride lifted(b, s, EMPTY);
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if ((df || dr) && OnBoard(f + df, r + dr) && !IsWhitePiece(b.m_squares[MakeSquare(f + df, r + dr)]) &&
                    !IsSquareAttackedByBlack(b, f + df, r + dr))
                    return true;
        return false;
    }
    case WHITE_PAWN:
        if (r >= 7)
            return false;
        if (b.m_squares[s + 8] == EMPTY && !IsPinnedFor<true>(b, s, s + 8))
            return true;
        for (int df : {-1, 1})
            if (f + df >= 0 && f + df <= 7 && IsBlackPiece(b.m_squares[s + 8 + df]) && b.m_squares[s + 8 + df] != MARKED_EMPTY &&
                !IsPinnedFor<true>(b, s, s + 8 + df))
                return true;
        return false;
    case WHITE_KNIGHT: {
        if (IsPinnedOnLineToWhiteKing(b, f, r))
            return false;
        const geometry::TKnightJumps& jumps = g_KnightJumps[s];
        for (int i = 0; i < jumps.m_nJumps; ++i)
            if (!IsWhitePiece(b.m_squares[s + jumps.m_offsets[i]]))
                return true;
        return false;
    }
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const bool bDiagonal = df != 0 && dr != 0;
                if ((!df && !dr) || (code == WHITE_BISHOP && !bDiagonal) || (code == WHITE_ROOK && bDiagonal))
                    continue;
                if (OnBoard(f + df, r + dr) && !IsWhitePiece(b.m_squares[MakeSquare(f + df, r + dr)]) &&
                    !IsPinnedFor<true>(b, s, MakeSquare(f + df, r + dr)))
                    return true;
            }
        return false;
    default:
        return false;
    }
}
