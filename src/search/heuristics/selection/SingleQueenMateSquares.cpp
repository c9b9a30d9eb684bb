#include "search/heuristics/selection/SingleQueenMateSquares.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardTables.h"
#include "board/node/MoveListUtilities.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"

namespace {

inline bool IsCornerSquare(int s) { return (SquareFile(s) == 0 || SquareFile(s) == 7) && (SquareRank(s) == 0 || SquareRank(s) == 7); }

int WhiteQueenSquare(const TChessboard& node)
{
    if (node.m_bWhitePieceSquaresValid && node.m_nWhiteQueens == 1)
        return node.m_whiteQueenSquare;
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_QUEEN)
            return s;
    return -1;
}

// No black man but the king, and White reaches it with nothing or only with
// the queen.
bool IsFree(const TChessboard& node, int file, int rank, int queen)
{
    if (!OnBoard(file, rank))
        return false;
    const TPieceCode code = node.m_squares[MakeSquare(file, rank)];
    if (IsBlackPiece(code) && code != BLACK_KING)
        return false;
    uint8_t men[64];
    const uint8_t n = GetWhitePiecesReachingSquare(node, file, rank, men);
    // Only where the one reacher stands counts, not its pin or battery mark.
    return n == 0 || (n == 1 && (men[0] & 0x3F) == queen);
}

bool IsReachedByBlack(const TChessboard& node, int square)
{
    uint8_t at[2];
    return node.FindBlackPieceReachingSquare(SquareFile(square), SquareRank(square), at);
}

// A square of the corner's box that Black can use spoils the corner.
bool IsUsableByBlack(TChessboard& node, int x)
{
    const int bk = node.BlackKingSquare(), checker = node.m_blackKingChecker;
    const auto kingMayGo = [&]() {
        board_scratch::TLiftedMan king(node, bk);
        return !IsSquareCoveredByWhite(node, SquareFile(x), SquareRank(x));
    };
    if (checker != NO_CHECK && checker != x)
        return SquareDistance(x, bk) == 1 && kingMayGo();
    if (SquareDistance(x, bk) <= 1 && kingMayGo())
        return true;
    if (IsReachedByBlack(node, x))
        return true;
    // A white pawn that has just stepped two squares next to a black pawn.
    const TMove& last = node.m_lastMove;
    if (node.m_squares[x] != WHITE_PAWN || last.m_to != x || last.m_from + 16 != x || SquareRank(x) != 3)
        return false;
    for (int df : {-1, 1}) {
        const int f = SquareFile(x) + df;
        if (OnBoard(f, 3) && node.m_squares[MakeSquare(f, 3)] == BLACK_PAWN &&
            !node.IsBlackEnPassantIllegal(PackMove(static_cast<uint8_t>(MakeSquare(f, 3)), static_cast<uint8_t>(x - 8))))
            return true;
    }
    return false;
}

// The clean corner nearest to the black king (a1, a8, h8, h1 on ties); 255 none.
uint8_t ChooseCleanCorner(TChessboard& node)
{
    uint8_t best = NO_SQUARE;
    for (int corner : {0, 56, 63, 7}) {
        bool bSpoiled = false;
        for (int s = 0; s < 64 && !bSpoiled; ++s)
            bSpoiled = SquareDistance(s, corner) <= 2 && IsUsableByBlack(node, s);
        if (!bSpoiled && (best == NO_SQUARE || SquareDistance(corner, node.BlackKingSquare()) < SquareDistance(best, node.BlackKingSquare())))
            best = static_cast<uint8_t>(corner);
    }
    return best;
}

void ScoreTowardsTarget(TChessboard& node, uint8_t count, TMove* moves, int t)
{
    const int bf = node.m_blackKingFile, br = node.m_blackKingRank;
    const int dx = Sign(bf - SquareFile(t)), dy = Sign(br - SquareRank(t));
    const int wf = std::abs(br - SquareRank(t)) <= std::abs(bf - SquareFile(t)) ? 2 : 1;
    const int wr = std::abs(bf - SquareFile(t)) < std::abs(br - SquareRank(t)) ? 2 : 1;
    const int cfRaw = bf + dx, crRaw = br + dy;
    const int cf = std::clamp(cfRaw, 0, 7), cr = std::clamp(crRaw, 0, 7);
    const bool bFileClamped = cf != cfRaw, bRankClamped = cr != crRaw;
    bool bFree;
    {
        board_scratch::TLiftedMan queen(node, WhiteQueenSquare(node));
        bFree = !IsSquareAttackedByWhite(node, cf, cr);
    }
    for (int i = 0; i < count; ++i) {
        const int f = SquareFile(moves[i].m_to), r = SquareRank(moves[i].m_to);
        const int df = std::abs(f - cf), dr = std::abs(r - cr);
        int score = 4 * std::max(df, dr) + dr * wr + df * wf;
        if (score == 0 && bFree)
            score = 30;
        if (!(bFileClamped && f == bf) && Sign(f - bf) != dx)
            score += dx == 0 ? 1 : 15;
        if (!(bRankClamped && r == br) && Sign(r - br) != dy)
            score += dy == 0 ? 1 : 15;
        if ((f == bf && !bFileClamped) || (r == br && !bRankClamped))
            score += 15;
        moves[i].m_score = static_cast<uint8_t>(score);
    }
}

void ScoreTowardsCorner(TChessboard& node, uint8_t count, TMove* moves, int corner)
{
    static constexpr int kSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move)) {
            moves[i].m_score = 127;
            continue;
        }
        const int to = moves[i].m_to;
        if (SquareDistance(to, child.BlackKingSquare()) <= 1 && !IsSquareAttackedByWhite(child, SquareFile(to), SquareRank(to))) {
            moves[i].m_score = 126;
            continue;
        }
        int best = -1;
        for (const auto& d : kSteps) {
            const int f = child.m_blackKingFile + d[0], r = child.m_blackKingRank + d[1];
            if (OnBoard(f, r) && !IsSquareAttackedByWhite(child, f, r))
                best = std::max(best, std::abs(f - SquareFile(corner)) + std::abs(r - SquareRank(corner)));
        }
        moves[i].m_score = static_cast<uint8_t>(best < 0 ? 128 : best);
    }
}

} // namespace

bool IsSingleQueenMateSquare(const TChessboard& node, int a, int b)
{
    const int queen = WhiteQueenSquare(node);
    const auto free = [&](int f, int r) { return IsFree(node, f, r, queen); };
    if (!free(a, b))
        return false;
    int squares[2];
    int n = -1;
    for (int s : {-1, 1}) {
        if (!free(a + s, b) || free(a - s, b + 1) || free(a - s, b - 1) || free(a, b + 1) || free(a, b - 1))
            continue;
        const bool up = free(a + s, b + 1), down = free(a + s, b - 1);
        if (up != down) {
            if (!OnBoard(a + 2 * s, b))
                return false;
            squares[0] = MakeSquare(a + 2 * s, b);
            n = 1;
        } else if (!up) {
            n = 0;
            for (int q : {a - 2, a + 2})
                if (OnBoard(q, b))
                    squares[n++] = MakeSquare(q, b);
        } else {
            continue;
        }
        break;
    }
    for (int s = -1; n < 0 && s <= 1; s += 2) {
        if (!free(a, b + s) || free(a - 1, b - s) || free(a + 1, b - s) || free(a - 1, b) || free(a + 1, b))
            continue;
        const bool left = free(a - 1, b + s), right = free(a + 1, b + s);
        if (left != right) {
            if (!OnBoard(a, b + 2 * s))
                return false;
            squares[0] = MakeSquare(a, b + 2 * s);
            n = 1;
        } else if (!left) {
            n = 0;
            for (int q : {b + 2, b - 2})
                if (OnBoard(a, q))
                    squares[n++] = MakeSquare(a, q);
        }
    }
    for (int i = 0; i < n; ++i)
        if (!IsReachedByBlack(node, squares[i]))
            return true;
    return false;
}

int CompareSingleQueenMateSquares(uint8_t p, uint8_t q)
{
    if (IsCornerSquare(p))
        return 1;
    if (IsCornerSquare(q))
        return -1;
    const auto e = [](uint8_t x) { return std::min(g_EdgeDistance[SquareFile(x)], g_EdgeDistance[SquareRank(x)]); };
    return e(q) - e(p);
}

uint32_t FindSingleQueenMateSquares(TChessboard& node)
{
    uint8_t squares[64];
    int n = 0;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r)
            if (IsSingleQueenMateSquare(node, f, r))
                squares[n++] = static_cast<uint8_t>(MakeSquare(f, r));
    if (n == 0)
        return 255;
    std::sort(squares, squares + n, [](uint8_t p, uint8_t q) { return CompareSingleQueenMateSquares(p, q) < 0; });
    uint32_t packed = 255;
    for (int i = 0; i < std::min(n, 4); ++i)
        packed = packed * 256 + squares[i];
    return packed;
}

uint8_t OrderWhiteMovesForSingleQueenMate(TChessboard& node, uint8_t count, TMove* moves, uint8_t t)
{
    if (node.m_nWhiteQueens != 1) {
        if (node.m_nWhitePawns == 0)
            return 0;
        for (int i = 0; i < count; ++i)
            moves[i].m_score = node.m_squares[moves[i].m_from] != WHITE_PAWN ? 32 : (moves[i].m_to - moves[i].m_from >= 15 ? 0 : 1);
        SortMovesByScore(moves, moves + count);
        return 0;
    }
    if (!node.m_pContext)
        return 0;
    if (SolveStateOf(node).m_bSingleQueenMatePawnMode == 0) {
        // No target (255) reads as file 7, rank 31: the king is driven down.
        if (node.BlackKingSquare() == t && FindMateInOne(node))
            return 1;
        ScoreTowardsTarget(node, count, moves, t);
    } else {
        // With every corner spoiled there is no corner to measure towards.
        const uint8_t corner = ChooseCleanCorner(node);
        if (corner == NO_SQUARE)
            return 0;
        ScoreTowardsCorner(node, count, moves, corner);
    }
    SortMovesByScore(moves, moves + count);
    return 0;
}

int OrderBlackKingMovesForSingleQueenMate(TChessboard& node, uint8_t count, TMove* moves, uint8_t t)
{
    if ((node.m_nWhiteQueens != 1 && node.m_nWhitePawns == 0) || !node.m_pContext)
        return -1;
    const bool bPawnMode = SolveStateOf(node).m_bSingleQueenMatePawnMode != 0;
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const TPieceCode piece = node.m_squares[moves[i].m_from];
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        const TBlackMoveResult result = child.MakeBlackMove(move, false);
        if (result == BLACK_MOVE_REFUTES)
            return -1;
        if (result == BLACK_MOVE_REFUSED) {
            moves[i].m_score = 255;
            continue;
        }
        if (RepeatsEarlierPosition(child) || !(piece == BLACK_KING || (bPawnMode && piece == BLACK_PAWN)))
            return -1;
        // No target (255) reads as file 7, rank 31, as in the Black step.
        const int dr = std::abs(SquareRank(moves[i].m_to) - SquareRank(t)), df = std::abs(SquareFile(moves[i].m_to) - SquareFile(t));
        const int score = -(8 * (dr + df) + std::max(dr, df)) - 2;
        moves[i].m_score = static_cast<uint8_t>(score);
        ++made;
    }
    std::stable_sort(moves, moves + count, [](const TMove& x, const TMove& y) { return x.m_score < y.m_score; });
    return made;
}
