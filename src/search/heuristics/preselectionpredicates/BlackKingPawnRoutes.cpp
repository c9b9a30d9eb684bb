#include "search/heuristics/preselectionpredicates/BlackKingPawnRoutes.h"

#include <cstdlib>
#include <cstring>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/KingNeighbours.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/SolvingControl.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "board/movegen/AttackTests.h"

namespace {

// A stop for every worker or for this one, confirmed under the spin flag.
bool IsStopped(const TChessboard& board)
{
    TSearchProblem* problem = board.m_pProblem;
    if (!problem)
        return false;
    const int16_t worker = board.m_pContext ? SolveStateOf(const_cast<TChessboard&>(board)).m_nWorkerId : int16_t{0};
    if (!problem->StopAppliesTo(worker))
        return false;
    problem->LockSpin();
    const bool bStop = problem->StopAppliesTo(worker);
    problem->UnlockSpin();
    return bStop;
}

struct TBlackKingWalk {
    TChessboard& board;
    int target;
    uint8_t* path;
    int8_t covered[64];   // White covers the square with the black king lifted
    int8_t attacked[64];  // White attacks the square
    int16_t memo[64];     // steps found from the square, 0 none, -1 not known

    bool Covered(int s)
    {
        if (covered[s] < 0) {
            board_scratch::TLiftedMan king(board, board.BlackKingSquare());
            covered[s] = IsSquareCoveredByWhite(board, SquareFile(s), SquareRank(s)) ? 1 : 0;
        }
        return covered[s] != 0;
    }
    bool Attacked(int s)
    {
        if (attacked[s] < 0)
            attacked[s] = IsSquareAttackedByWhite(board, SquareFile(s), SquareRank(s)) ? 1 : 0;
        return attacked[s] != 0;
    }
    bool OnPath(int s, int upTo) const
    {
        return std::memchr(path, s, static_cast<size_t>(upTo)) != nullptr;
    }
    // A candidate keeps the walk honest: no square it could have reached
    // sooner, and no earlier square two steps away with an open way between.
    bool Admits(int n, int d)
    {
        if (IsBlackPiece(board.m_squares[n]) || Covered(n) || OnPath(n, d))
            return false;
        for (int i = 0; i + 1 < d; ++i)
            if (SquareDistance(path[i], n) <= 1)
                return false;
        for (int i = 0; i + 2 < d; ++i) {
            if (SquareDistance(path[i], n) != 2)
                continue;
            TSquareList common;
            GetCommonNeighbourSquares(path[i], n, common);
            for (int k = 0; k < common.m_nCount; ++k)
                if (!IsBlackPiece(board.m_squares[common.m_squares[k]]) && !Attacked(common.m_squares[k]))
                    return false;
        }
        return true;
    }
    int Step(int d)
    {
        if (IsStopped(board) || d >= 63)
            return 255;
        const int c = path[d - 1];
        TSquareList candidates;
        king_neighbours::AnyNeighbour(SquareFile(c), SquareRank(c), [&](int f, int r) {
            const int n = MakeSquare(f, r);
            if (Admits(n, d))
                candidates.m_squares[candidates.m_nCount++] = static_cast<uint8_t>(n);
            return false;
        });
        SortSquaresByDistance(candidates, target);
        for (int k = 0; k < candidates.m_nCount; ++k) {
            const int n = candidates.m_squares[k];
            path[d] = static_cast<uint8_t>(n);
            if (SquareDistance(n, target) <= 1) {
                path[d + 1] = static_cast<uint8_t>(target);
                return 1;
            }
            if (memo[n] >= 1)
                return memo[n] + 1;
            if (memo[n] == 0)
                continue;
            const int r = Step(d + 1);
            if (r != 255) {
                memo[n] = static_cast<int16_t>(r);
                return r + 1;
            }
            memo[n] = 0;
        }
        return 255;
    }
};

// The single white officer lifted for the walks, put back at the end.
struct TLoneOfficerLifted {
    TChessboard& board;
    int square = -1;
    TPieceCode code = EMPTY;
    explicit TLoneOfficerLifted(TChessboard& b) : board(b)
    {
        if (b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights != 1)
            return;
        for (int s = 0; s < 64; ++s) {
            const TPieceCode c = b.m_squares[s];
            if (c == WHITE_QUEEN || c == WHITE_ROOK || c == WHITE_BISHOP || c == WHITE_KNIGHT) {
                square = s;
                code = c;
                board_scratch::RemoveMan(b, s);
                return;
            }
        }
    }
    ~TLoneOfficerLifted()
    {
        if (square >= 0)
            board.SetSquare(static_cast<uint8_t>(square), code);
    }
};

uint8_t FarFromPawns(TChessboard& board, const TSquareList& pawns, uint8_t* route)
{
    if (board.m_nBlackQueens + board.m_nBlackRooks + board.m_nBlackBishops + board.m_nBlackKnights != 0 ||
        board.m_nWhiteQueens + board.m_nWhiteRooks + board.m_nWhiteBishops + board.m_nWhiteKnights > 1)
        return 0;
    TLoneOfficerLifted officer(board);
    const int king = board.BlackKingSquare();
    int sum = 0, longest = 0, n = 0;
    for (int i = 0; i < pawns.m_nCount && i < TSquareList::CAPACITY; ++i) {
        const int s = pawns.m_squares[i];
        if (s > 63 || board.m_squares[s] != BLACK_PAWN)
            continue;
        const uint8_t d = FindBlackKingPath(board, king, s, route);
        if (d == 255)
            return 1;
        sum += d;
        longest = d > longest ? d : longest;
        ++n;
    }
    if (n == 0)
        return 1;
    const int average = sum / n;
    return average > 5 || (average > 4 && longest > 7) ? 255 : 0;
}

} // namespace

uint8_t FindBlackKingPath(TChessboard& board, int from, int to, uint8_t* path)
{
    uint8_t buffer[66];
    TBlackKingWalk walk {board, to, buffer, {}, {}, {}};
    std::memset(walk.covered, -1, sizeof walk.covered);
    std::memset(walk.attacked, -1, sizeof walk.attacked);
    for (int16_t& m : walk.memo)
        m = -1;
    buffer[0] = static_cast<uint8_t>(from);
    const int r = walk.Step(1);
    if (r == 255)
        return 255;
    if (path)
        std::memcpy(path, buffer, static_cast<size_t>(r + 1 < 64 ? r + 1 : 64));
    return static_cast<uint8_t>(r);
}

uint8_t IsBlackKingFarFromPawns(TChessboard& board, const TSquareList& pawns) { return FarFromPawns(board, pawns, nullptr); }

uint8_t IsBlackKingFarFromPawnsWithRoute(TChessboard& board, const TSquareList& pawns, uint8_t* route)
{
    return FarFromPawns(board, pawns, route);
}

bool CanWhiteKingInterceptRoute(TChessboard& board, const TSquareList& pawns, const uint8_t* route)
{
    const int W = board.WhiteKingSquare(), R1 = route[1];
    if (R1 > 63 || SquareDistance(W, R1) != 2)
        return false;
    TSquareList common;
    GetCommonNeighbourSquares(W, R1, common);
    for (int k = 0; k < common.m_nCount; ++k) {
        const int N = common.m_squares[k];
        if (IsSquareAttackedByBlack(board, SquareFile(N), SquareRank(N)))
            continue;
        // The trial moves the kings on a copy of the node.
        TChessboard trial = board;
        const int B = trial.BlackKingSquare();
        trial.m_squares[B] = EMPTY;
        trial.SetSquare(route[0], BLACK_KING);
        trial.m_squares[W] = EMPTY;
        board_scratch::RemoveMan(trial, N);
        trial.SetSquare(static_cast<uint8_t>(N), WHITE_KING);
        if (IsBlackKingFarFromPawns(trial, pawns) != 0)
            return true;
    }
    return false;
}

void CollectWatchedBlackPawns(const TChessboard& board, const TSquareList& in, TSquareList& out)
{
    out.m_nCount = 0;
    const auto add = [&](int s) {
        if (!out.Holds(static_cast<uint8_t>(s)) && out.m_nCount < TSquareList::CAPACITY)
            out.m_squares[out.m_nCount++] = static_cast<uint8_t>(s);
    };
    for (int i = 0; i < in.m_nCount && i < TSquareList::CAPACITY; ++i)
        if (in.m_squares[i] < 64 && board.m_squares[in.m_squares[i]] == BLACK_PAWN)
            add(in.m_squares[i]);
    for (int s = 8; s < 56; ++s) {
        if (board.m_squares[s] != BLACK_PAWN || out.Holds(static_cast<uint8_t>(s)))
            continue;
        bool bFaced = false;
        for (int f = SquareFile(s) - 1; f <= SquareFile(s) + 1 && !bFaced; ++f)
            for (int r = 0; r < SquareRank(s) && f >= 0 && f <= 7 && !bFaced; ++r)
                bFaced = board.m_squares[MakeSquare(f, r)] == WHITE_PAWN;
        if (!bFaced)
            add(s);
    }
}

namespace {

bool HoldsAt(const TChessboard& b, int f, int r, TPieceCode code)
{
    return f >= 0 && f < 8 && r >= 0 && r < 8 && b.m_squares[MakeSquare(f, r)] == code;
}

// The black pawns from the second rank up stand close on the file: one
// with another right above it, or above the square above.
bool HasCloseBlackPawnsOnFile(const TChessboard& b, int f)
{
    for (int r = 1; r <= 4;) {
        if (!HoldsAt(b, f, r, BLACK_PAWN)) {
            r += 2;
            continue;
        }
        if (HoldsAt(b, f, r + 1, BLACK_PAWN) || (HoldsAt(b, f, r + 1, EMPTY) && HoldsAt(b, f, r + 2, BLACK_PAWN)))
            return true;
        ++r;
    }
    return false;
}

// The files beside f hold no white pawn on the second or third rank and no
// black pawn up to rank `low`; a black pawn above that is only allowed with
// a white pawn right below it.
bool AreNeighbourFilesClear(const TChessboard& b, int f, int low)
{
    for (int g : {f - 1, f + 1}) {
        if (g < 0 || g > 7)
            continue;
        if (HoldsAt(b, g, 1, WHITE_PAWN) || HoldsAt(b, g, 2, WHITE_PAWN))
            return false;
        for (int r = 0; r <= 6; ++r)
            if (HoldsAt(b, g, r, BLACK_PAWN) && (r <= low || !HoldsAt(b, g, r - 1, WHITE_PAWN)))
                return false;
    }
    return true;
}

} // namespace

bool MatchRookAgainstPawnsPattern(const TChessboard& board, int files[2])
{
    if (board.m_nBlackPawns <= 2 || board.m_nWhiteRooks == 0 || board.m_blackKingRank <= board.m_whiteKingRank)
        return false;
    // The pattern is read from the tracked rook only.
    if (!board.m_bWhitePieceSquaresValid)
        return false;
    const int rook = board.m_whiteRookSquares[0];
    if (rook > 7 || board.m_squares[rook] != WHITE_ROOK)
        return false;
    uint8_t pawns[64];
    int n = 0;
    for (int s = 8; s < 56; ++s)
        if (board.m_squares[s] == BLACK_PAWN)
            pawns[n++] = static_cast<uint8_t>(s);
    if (n < 2 || SquareRank(pawns[0]) != 1)
        return false;
    const int second = pawns[1], sf = SquareFile(second), sr = SquareRank(second);
    if (board.m_squares[pawns[0] - 8] == WHITE_ROOK) {
        if (sr != 1)
            return false;
    } else if (sr > 2 || HoldsAt(board, sf, sr - 1, WHITE_PAWN) || HoldsAt(board, sf - 1, sr - 1, WHITE_PAWN) ||
               HoldsAt(board, sf + 1, sr - 1, WHITE_PAWN)) {
        return false;
    }
    int a = -1;
    for (int i = 0; i < n && a < 0; ++i)
        if (SquareRank(pawns[i]) == 1 && HasCloseBlackPawnsOnFile(board, SquareFile(pawns[i])))
            a = SquareFile(pawns[i]);
    if (a < 0 || !(HoldsAt(board, a, 2, BLACK_PAWN) || HoldsAt(board, a, 3, BLACK_PAWN)) ||
        !AreNeighbourFilesClear(board, a, 4))
        return false;
    int b = -1, bRank = 0;
    for (int i = 0; i < n && b < 0; ++i)
        if (SquareFile(pawns[i]) != a && board.m_squares[pawns[i] - 8] != WHITE_PAWN) {
            b = SquareFile(pawns[i]);
            bRank = SquareRank(pawns[i]);
        }
    if (b < 0 || !AreNeighbourFilesClear(board, b, bRank + 1))
        return false;
    files[0] = a;
    files[1] = b;
    return true;
}

int FindRookPawnsMiddleFile(const TChessboard& board, const TSquareList& pawns)
{
    if (board.m_nWhiteRooks != 1 || board.m_nWhiteQueens + board.m_nWhiteBishops + board.m_nWhiteKnights != 0 ||
        board.m_nBlackQueens + board.m_nBlackRooks + board.m_nBlackBishops + board.m_nBlackKnights != 0 ||
        pawns.m_nCount < 2)
        return 0;
    bool bRookOnFirst = false;
    for (int s = 0; s < 8; ++s)
        bRookOnFirst = bRookOnFirst || board.m_squares[s] == WHITE_ROOK;
    if (!bRookOnFirst)
        return 0;
    // Every white pawn faces a black pawn on its own or a neighbouring file.
    for (int s = 8; s < 56; ++s) {
        if (board.m_squares[s] != WHITE_PAWN)
            continue;
        bool bFaced = false;
        for (int f = SquareFile(s) - 1; f <= SquareFile(s) + 1 && !bFaced; ++f)
            for (int r = SquareRank(s) + 1; r <= 7 && f >= 0 && f <= 7 && !bFaced; ++r)
                bFaced = board.m_squares[MakeSquare(f, r)] == BLACK_PAWN;
        if (!bFaced)
            return 0;
    }
    const int count = pawns.m_nCount < TSquareList::CAPACITY ? pawns.m_nCount : TSquareList::CAPACITY;
    int f1 = -1, f2 = -1;
    for (int i = 0; i < count; ++i) {
        const int s = pawns.m_squares[i];
        if (s < 64 && SquareRank(s) <= 1) {
            f1 = f2;
            f2 = SquareFile(s);
        }
    }
    if (f1 < 0 || std::abs(f1 - f2) != 4)
        return 0;
    for (int i = 0; i < count; ++i) {
        const int s = pawns.m_squares[i];
        const int r = s < 64 ? SquareRank(s) : -1;
        if ((r == 0 || r == 2 || r == 3) && (std::abs(SquareFile(s) - f1) == 1 || std::abs(SquareFile(s) - f2) == 1))
            return 0;
    }
    return (f1 + f2) / 2;
}

void SplitBlackPawnsByPath(TChessboard& board, TSquareList& barred, TSquareList& free)
{
    barred.m_nCount = free.m_nCount = 0;
    const auto add = [](TSquareList& list, int s) {
        if (list.m_nCount < TSquareList::CAPACITY)
            list.m_squares[list.m_nCount++] = static_cast<uint8_t>(s);
    };
    for (int s = 8; s < 64; ++s) {
        if (board.m_squares[s] != BLACK_PAWN || IsSquareAttackedByBlack(board, SquareFile(s), SquareRank(s)))
            continue;
        const int f = SquareFile(s);
        bool bBarred = false;
        for (int r = SquareRank(s) - 1; r >= 0 && !bBarred; --r) {
            const int q = MakeSquare(f, r);
            const TPieceCode code = board.m_squares[q];
            uint8_t reach[64];
            bBarred = (code != EMPTY && code != WHITE_KING && code != BLACK_PAWN) ||
                      (f > 0 && board.m_squares[q - 1] == WHITE_PAWN) || (f < 7 && board.m_squares[q + 1] == WHITE_PAWN) ||
                      ListWhitePiecesReachingSquareExt(board, f, r, reach) > 0;
        }
        add(bBarred ? barred : free, s);
    }
}

bool IsBlackPawnChainDefended(const TChessboard& board, int s)
{
    const bool bLines = board.m_nBlackRooks + board.m_nBlackQueens != 0;
    for (int p = s + 8; p < 56; p += 8) {
        if (board.m_squares[p] != BLACK_PAWN)
            return false;
        for (int q = 0; q < 64; ++q) {
            const TPieceCode code = board.m_squares[q];
            const int df = std::abs(SquareFile(q) - SquareFile(p)), dr = std::abs(SquareRank(q) - SquareRank(p));
            if ((df == 1 && dr == 1 && (code == BLACK_BISHOP || code == BLACK_QUEEN)) ||
                (bLines && df + dr == 1 && (code == BLACK_ROOK || code == BLACK_QUEEN)) ||
                (df * dr == 2 && code == BLACK_KNIGHT))
                return true;
        }
    }
    return false;
}

bool IsBlackOfficerNextTo(const TChessboard& board, int square)
{
    for (int q = 0; q < 64; ++q) {
        const TPieceCode code = board.m_squares[q];
        if (SquareDistance(q, square) == 1 &&
            (code == BLACK_BISHOP || code == BLACK_ROOK || code == BLACK_QUEEN || code == BLACK_KNIGHT))
            return true;
    }
    return false;
}

bool AreCommonNeighboursClosed(const TChessboard& board, int a, int b)
{
    TSquareList common;
    GetCommonNeighbourSquares(a, b, common);
    for (int k = 0; k < common.m_nCount; ++k) {
        const int n = common.m_squares[k];
        if (!IsWhitePiece(board.m_squares[n]) && !IsSquareAttackedByBlack(board, SquareFile(n), SquareRank(n)))
            return false;
    }
    return true;
}
