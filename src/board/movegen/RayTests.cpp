#include "board/movegen/RayTests.h"

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/AttackTests.h"

namespace {

// Neighbours of the square whose code shares no colour bit with the square's code.
uint8_t CountNeighboursNotOwn(const TPieceCode* sq, int square, const int (*steps)[2])
{
    int f = square & 7, r = square >> 3, n = 0;
    TPieceCode own = sq[square];
    for (int i = 0; i < 4; ++i) {
        int nf = f + steps[i][0], nr = r + steps[i][1];
        if (nf < 0 || nf > 7 || nr < 0 || nr > 7)
            continue;
        if ((own & sq[nf + 8 * nr] & 0xC0) == 0)
            ++n;
    }
    return static_cast<uint8_t>(n);
}

} // namespace

bool TChessboard::IsSquareAttackedByBlackWithout(int f, int r, int emptied)
{
    board_scratch::TSquareOverride vacated(*this, emptied, EMPTY);
    return IsSquareAttackedByBlack(*this, f, r);
}

bool TChessboard::IsSquareAttackedByBlackPieceWithout(int f, int r, int emptied)
{
    board_scratch::TSquareOverride vacated(*this, emptied, EMPTY);
    return IsSquareAttackedByBlackExceptKing(*this, f, r);
}

bool TChessboard::IsWhiteRookLineAttackedFrom(int f, int r, int df, int dr) const
{
    int s = geometry::FirstPieceByStep(m_squares, f, r, df, dr);
    return s >= 0 && (m_squares[s] & WHITE_ROOK) == WHITE_ROOK;
}

bool TChessboard::IsWhiteBishopLineAttackedFrom(int f, int r, int df, int dr) const
{
    return FindWhiteBishopLineAttackerFrom(f, r, df, dr) != NO_SQUARE;
}

uint8_t TChessboard::FindWhiteBishopLineAttackerFrom(int f, int r, int df, int dr) const
{
    int s = geometry::FirstPieceByStep(m_squares, f, r, df, dr);
    return s >= 0 && (m_squares[s] & WHITE_BISHOP) == WHITE_BISHOP ? static_cast<uint8_t>(s) : NO_SQUARE;
}

bool AreKnightSquaresAllBlack(const TChessboard& node, int f, int r, uint8_t bKingAllowed)
{
    const geometry::TKnightTargets& jumps = geometry::g_KnightTargets[f + 8 * r];
    for (int i = 0; i < jumps.m_nTargets; ++i) {
        TPieceCode code = node.m_squares[jumps.m_targets[i]];
        if (!(code & COLOR_BLACK) || (code == BLACK_KING && bKingAllowed != 1))
            return false;
    }
    return true;
}

uint8_t CountOrthogonalNeighboursNotOwn(const TChessboard& node, int square)
{
    static constexpr int kSteps[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    return CountNeighboursNotOwn(node.m_squares, square, kSteps);
}

uint8_t CountDiagonalNeighboursNotOwn(const TChessboard& node, int square)
{
    static constexpr int kSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    return CountNeighboursNotOwn(node.m_squares, square, kSteps);
}

bool IsPathClearWithPieceOn(TChessboard& b, int ff, int fr, int tf, int tr, TPieceCode piece, int square)
{
    b.m_squares[square] = piece;
    const int df = (tf > ff) - (tf < ff), dr = (tr > fr) - (tr < fr);
    bool bClear = true;
    for (int f = ff + df, r = fr + dr; (f != tf || r != tr) && f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr)
        if (b.m_squares[MakeSquare(f, r)] != EMPTY) {
            bClear = false;
            break;
        }
    b.m_squares[square] = EMPTY;
    return bClear;
}
