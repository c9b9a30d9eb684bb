#include "search/heuristics/selection/QueenReach.h"

#include "board/movegen/LegalReplies.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

// From t the queen would attack n along a file, rank or diagonal with every
// square strictly between empty on the board.
bool LineReaches(const TChessboard& b, int t, int n)
{
    if (t == n)
        return true;
    const int df = SquareFile(n) - SquareFile(t), dr = SquareRank(n) - SquareRank(t);
    if (df != 0 && dr != 0 && df != dr && df != -dr)
        return false;
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = SquareFile(t) + sf, r = SquareRank(t) + sr; MakeSquare(f, r) != n; f += sf, r += sr)
        if (b.m_squares[MakeSquare(f, r)] != EMPTY)
            return false;
    return true;
}

// A pin can bar the direction: the queen on a line with her king, off the
// border or on a border line she shares with the king, the direction leaving
// that line, and the queen pinned indeed.
bool IsDirectionBarred(const TChessboard& b, int q, int df, int dr)
{
    const int qf = SquareFile(q), qr = SquareRank(q), kf = b.m_whiteKingFile, kr = b.m_whiteKingRank;
    const int lf = qf - kf, lr = qr - kr;
    if (lf != 0 && lr != 0 && lf != lr && lf != -lr)
        return false;
    const bool bOffBorder = qf >= 1 && qf <= 6 && qr >= 1 && qr <= 6;
    const bool bSharedBorder = (qf == kf && (qf == 0 || qf == 7)) || (qr == kr && (qr == 0 || qr == 7));
    if (!bOffBorder && !bSharedBorder)
        return false;
    if (df * lr == dr * lf)
        return false;
    return IsPinnedToWhiteKing(b, qf, qr);
}

bool ReachesInCheck(TChessboard& b, int q, int n)
{
    TMove moves[MAX_MOVES];
    const uint8_t count = FilterLegalWhiteMoves(b, moves, b.GenerateWhiteMovesFromSquare(q, moves));
    for (uint8_t i = 0; i < count; ++i)
        if (DoesWhiteMoveCoverSquare(b, moves[i], n))
            return true;
    return false;
}

bool ReachesBySliding(const TChessboard& b, int q, int n)
{
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((!df && !dr) || IsDirectionBarred(b, q, df, dr))
                continue;
            for (int f = SquareFile(q) + df, r = SquareRank(q) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                const int t = MakeSquare(f, r);
                if (IsWhitePiece(b.m_squares[t]))
                    break;
                if (LineReaches(b, t, n))
                    return true;
                if (IsBlackPiece(b.m_squares[t]))
                    break;
            }
        }
    return false;
}

} // namespace

bool TestQueenSquareForExtEdge(TChessboard& node, uint8_t queenSquare)
{
    if (queenSquare >= 64)
        return false;
    const bool bInCheck = node.m_whiteKingChecker >= 0 && node.m_whiteKingChecker <= 64;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = node.m_blackKingFile + df, r = node.m_blackKingRank + dr;
            if ((!df && !dr) || !OnBoard(f, r))
                continue;
            const int n = MakeSquare(f, r);
            if (bInCheck ? (node.m_pContext && ReachesInCheck(node, queenSquare, n)) : ReachesBySliding(node, queenSquare, n))
                return true;
        }
    return false;
}
