#include "board/movegen/PinAwareMobility.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsExcluded(int df, int dr, int dx, int dy)
{
    return (df == dx && dr == dy) || (df == -dx && dr == -dy);
}

// A black man with moves of its own: the marked pawn (0xA2) has none, as the
// move generator gives it none.
bool IsMobileBlackCode(TPieceCode code)
{
    return code >= BLACK_KING && code <= BLACK_KNIGHT;
}

// The knight's jumps in offset order onto squares without a man of its own
// colour, when its pin lets it move at all.
template <bool kWhite>
bool CanKnightJump(const TChessboard& b, int file, int rank)
{
    const int s = MakeSquare(file, rank);
    const geometry::TKnightJumps& jumps = g_KnightJumps[s];
    for (int i = 0; i < jumps.m_nJumps; ++i) {
        const int t = s + jumps.m_offsets[i];
        const TPieceCode code = b.m_squares[t];
        if ((kWhite ? IsWhitePiece(code) : IsBlackPiece(code)))
            continue;
        if (!attacker_scan::IsPinnedFor<kWhite>(b, s, t))
            return true;
    }
    return false;
}

// The black king's step onto t is safe from White with the king lifted.
bool IsKingStepFree(TChessboard& b, int king, int t)
{
    board_scratch::TSquareOverride lifted(b, king, EMPTY);
    return !IsSquareCoveredByWhite(b, SquareFile(t), SquareRank(t));
}

// Walks the black man's moves off the line; visit(t) answers whether to stop.
template <class F>
void ForMovesOffLine(TChessboard& b, int file, int rank, int dx, int dy, bool bWholeRays, F&& visit)
{
    const int s = MakeSquare(file, rank);
    const TPieceCode code = b.m_squares[s];
    switch (PieceKind(code)) {
    case KIND_KING:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = file + df, r = rank + dr;
                if ((df == 0 && dr == 0) || IsExcluded(df, dr, dx, dy) || !OnBoard(f, r))
                    continue;
                const int t = MakeSquare(f, r);
                if (!IsBlackPiece(b.m_squares[t]) && IsKingStepFree(b, s, t) && visit(t))
                    return;
            }
        return;
    case KIND_PAWN:
        if (rank == 0)
            return;
        if (dx != 0 && b.m_squares[s - 8] == EMPTY &&
            !attacker_scan::IsPinnedFor<false>(b, s, s - 8) && visit(s - 8))
            return;
        for (int df : {-1, 1}) {
            const int f = file + df;
            if (f < 0 || f > 7 || IsExcluded(df, -1, dx, dy))
                continue;
            const int t = s - 8 + df;
            if (IsWhitePiece(b.m_squares[t]) && !attacker_scan::IsPinnedFor<false>(b, s, t) && visit(t))
                return;
        }
        return;
    case KIND_KNIGHT:
        if (CanKnightJump<false>(b, file, rank))
            visit(s);
        return;
    case KIND_BISHOP:
    case KIND_ROOK:
    case KIND_QUEEN:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((df == 0 && dr == 0) || IsExcluded(df, dr, dx, dy))
                    continue;
                const bool bDiagonal = df != 0 && dr != 0;
                if ((bDiagonal && !(code & KIND_BISHOP)) || (!bDiagonal && !(code & KIND_ROOK)))
                    continue;
                int f = file + df, r = rank + dr;
                if (!OnBoard(f, r) || IsBlackPiece(b.m_squares[MakeSquare(f, r)]) ||
                    attacker_scan::IsPinnedFor<false>(b, s, MakeSquare(f, r)))
                    continue;
                for (; OnBoard(f, r); f += df, r += dr) {
                    const int t = MakeSquare(f, r);
                    if (IsBlackPiece(b.m_squares[t]))
                        break;
                    if (visit(t))
                        return;
                    if (!bWholeRays || b.m_squares[t] != EMPTY)
                        break;
                }
            }
        return;
    default:
        return;
    }
}

} // namespace

bool HasBlackPieceMoveOffLine(TChessboard& b, int file, int rank, int dx, int dy)
{
    if (!IsMobileBlackCode(b.m_squares[MakeSquare(file, rank)]))
        return false;
    bool bFound = false;
    ForMovesOffLine(b, file, rank, dx, dy, false, [&](int) { return bFound = true; });
    return bFound;
}

uint8_t ListBlackPieceMovesOffLine(TChessboard& b, int file, int rank, int dx, int dy, TMove* out)
{
    const int s = MakeSquare(file, rank);
    if (!IsMobileBlackCode(b.m_squares[s]))
        return 0;
    // A knight leaves every line: unless pinned, its moves are the
    // generator's (a knight with no free square has none either way).
    if (b.m_squares[s] == BLACK_KNIGHT)
        return CanKnightJump<false>(b, file, rank) ? b.GenerateBlackMovesFromSquare(s, out) : 0;
    int n = 0;
    ForMovesOffLine(b, file, rank, dx, dy, true, [&](int t) {
        out[n++] = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(t));
        return false;
    });
    return static_cast<uint8_t>(n);
}

bool CanBlackKnightMove(const TChessboard& b, int file, int rank)
{
    return CanKnightJump<false>(b, file, rank);
}

bool HasWhiteKnightLegalMove(const TChessboard& b, int file, int rank)
{
    return CanKnightJump<true>(b, file, rank);
}
