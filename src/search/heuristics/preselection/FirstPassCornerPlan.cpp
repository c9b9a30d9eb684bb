// The two-rook corner ending analyses of the first pass.

#include "search/heuristics/preselection/FirstPassCornerPlan.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/AttackTests.h"

namespace {

constexpr int kEdgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};


// Black's minor piece: the first bishop from a1, else the first knight.
int BlackMinorSquare(const TChessboard& b)
{
    const int bishop = b.m_nBlackBishops ? endgame_material::FirstSquareHolding(b, BLACK_BISHOP) : -1;
    return bishop >= 0 ? bishop : endgame_material::FirstSquareHolding(b, BLACK_KNIGHT);
}

int CollectWhiteRooks(const TChessboard& b, int* rooks)
{
    if (b.m_bWhitePieceSquaresValid) {
        const int n = std::min<int>(b.m_nWhiteRooks, 2);
        for (int i = 0; i < n; ++i)
            rooks[i] = b.m_whiteRookSquares[i];
        return n;
    }
    int n = 0;
    for (int s = 0; s < 64 && n < 2; ++s)
        if (b.m_squares[s] == WHITE_ROOK)
            rooks[n++] = s;
    return n;
}

bool IsEmpty(const TChessboard& b, int file, int rank) { return b.m_squares[MakeSquare(file, rank)] == EMPTY; }

// The squares strictly between two squares of one line are empty.
bool IsFreeBetween(const TChessboard& b, int fromFile, int fromRank, int toFile, int toRank)
{
    const int df = (toFile > fromFile) - (toFile < fromFile), dr = (toRank > fromRank) - (toRank < fromRank);
    for (int f = fromFile + df, r = fromRank + dr; f != toFile || r != toRank; f += df, r += dr)
        if (!IsEmpty(b, f, r))
            return false;
    return true;
}

// The search over one axis: bRank looks for an edge rank (the rook climbs
// its file and the king's rank axis decides), else for an edge file.
uint8_t FindRookEdgeLine(const TChessboard& b, uint8_t& rookSquare, bool bRank)
{
    const int K = b.BlackKingSquare();
    const auto axis = [&](int s) { return bRank ? SquareRank(s) : SquareFile(s); };
    const auto cross = [&](int s) { return bRank ? SquareFile(s) : SquareRank(s); };
    const int k = axis(K);
    const int M = BlackMinorSquare(b);
    if (M >= 0 && axis(M) == k)
        return static_cast<uint8_t>(k);
    int rooks[2];
    const int n = CollectWhiteRooks(b, rooks);
    for (int i = 0; i < n; ++i) {
        const int R = rooks[i];
        const int ra = axis(R), rc = cross(R);
        if (std::abs(k - ra) > 1)
            continue;
        if (ra == 0 || ra == 7)
            return static_cast<uint8_t>(ra);
        if (R == rookSquare)
            continue;
        int edge;
        if (k <= 1)
            edge = 0;
        else if (k >= 6)
            edge = 7;
        else
            continue;
        // The rook walks its cross line to the edge; the edge line from the
        // king's cross coordinate to the landing square must be free too.
        const int landF = bRank ? rc : edge, landR = bRank ? edge : rc;
        const int kingF = bRank ? cross(K) : edge, kingR = bRank ? edge : cross(K);
        if (!IsFreeBetween(b, SquareFile(R), SquareRank(R), landF, landR) ||
            !IsFreeBetween(b, kingF, kingR, landF, landR) || IsSquareAttackedByBlackExceptKing(b, landF, landR))
            continue;
        rookSquare = static_cast<uint8_t>(R);
        return static_cast<uint8_t>(edge);
    }
    return 255;
}

// From the bishop on `from` the empty square is reached along a free diagonal.
bool IsDiagonalReach(const TChessboard& b, int from, int file, int rank)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7 || !IsEmpty(b, file, rank))
        return false;
    if (std::abs(file - SquareFile(from)) != std::abs(rank - SquareRank(from)) || MakeSquare(file, rank) == from)
        return false;
    return IsFreeBetween(b, SquareFile(from), SquareRank(from), file, rank);
}

} // namespace

bool IsTwoRookCornerEnding(TChessboard& b)
{
    if (b.m_whiteKingChecker != NO_CHECK || b.m_blackKingChecker != NO_CHECK || b.BlackKingEdgeDistance() != 0)
        return false;
    if (std::max(kEdgeDistance[b.m_blackKingFile], kEdgeDistance[b.m_blackKingRank]) > 1)
        return false;
    if (b.m_nWhiteRooks != 2 || b.m_nWhiteQueens != 0 || b.m_nWhiteBishops + b.m_nWhiteKnights != 1 ||
        b.m_nBlackBishops + b.m_nBlackKnights != 1 || b.m_nBlackRooks + b.m_nBlackQueens != 0)
        return false;
    return TestTwoRookCornerEnding(b);
}

uint8_t FindRookEdgeRank(const TChessboard& board, uint8_t& rookSquare) { return FindRookEdgeLine(board, rookSquare, true); }

uint8_t FindRookEdgeFile(const TChessboard& board, uint8_t& rookSquare) { return FindRookEdgeLine(board, rookSquare, false); }

int EvaluateCornerPlan(const TChessboard& b, int ef, int er)
{
    if (b.m_nWhiteBishops > 0) {
        const int B = b.m_bWhitePieceSquaresValid ? b.m_whiteBishopSquares[0] : endgame_material::FirstSquareHolding(b, WHITE_BISHOP);
        if (B < 0)
            return 0;
        const int bf = SquareFile(B), br = SquareRank(B);
        int v = 0;
        if (bf == ef) {
            v = 1;
        } else {
            const int h = std::abs(ef - bf);
            v = IsDiagonalReach(b, B, ef, br + h) || IsDiagonalReach(b, B, ef, br - h) ? 1 : 0;
        }
        const int d = std::abs(br - er);
        return br == er || IsDiagonalReach(b, B, bf + d, er) || IsDiagonalReach(b, B, bf - d, er) ? v + 1 : v;
    }
    const int N = b.m_bWhitePieceSquaresValid && b.m_nWhiteKnights ? b.m_whiteKnightSquares[0] : endgame_material::FirstSquareHolding(b, WHITE_KNIGHT);
    if (N < 0 || std::abs(SquareFile(N) - ef) >= 3)
        return 0;
    return std::abs(SquareRank(N) - er) <= 2 ? 2 : 1;
}
