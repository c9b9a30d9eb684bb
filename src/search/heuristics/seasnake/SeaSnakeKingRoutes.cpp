// The white king's walk of the sea snake: its shortest route, the tempo it
// loses on a triangle, and the choice between the two at a top-level node.

#include "search/heuristics/seasnake/SeaSnakeKingRoutes.h"

#include <algorithm>
#include <cstring>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/heuristics/seasnake/SeaSnakeEnclosure.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

using board_scratch::TSavedNode;

namespace {

inline bool Passable(const uint8_t* map, int s) { return map[s] >= 1 && map[s] != ADMIT_AFTER_PAWNS; }

// A stop or jump for this worker ends the route searches.
bool IsStopped(const TChessboard& node, bool bJumpToo)
{
    if (!node.m_pProblem || !node.m_pContext)
        return false;
    TSearchProblem& problem = *node.m_pProblem;
    const int16_t worker = SolveStateOf(node).m_nWorkerId;
    const uint8_t command = problem.m_nCommand.load();
    if (command < (bJumpToo ? CMD_JUMP : CMD_STOP) || !problem.CommandAppliesTo(worker))
        return false;
    problem.LockSpin();
    const bool bStopped = problem.m_nCommand.load() >= (bJumpToo ? CMD_JUMP : CMD_STOP) && problem.CommandAppliesTo(worker);
    problem.UnlockSpin();
    return bStopped;
}

const TSquareList* FindRestriction(const TKingRouteRestrictions* restrictions, int square, TSquareList& copy)
{
    if (!restrictions)
        return nullptr;
    TSharedSpinLockGuard guard(&restrictions->m_lock);
    const auto it = restrictions->m_successors.find(static_cast<int8_t>(square));
    if (it == restrictions->m_successors.end())
        return nullptr;
    copy = it->second;
    return &copy;
}

// The third square of a triangle on b and its neighbour n, -1 when none.
int TriangleThird(const uint8_t* map, int b, int n)
{
    const int bf = b & 7, br = b >> 3, nf = n & 7, nr = n >> 3;
    auto open = [&](int f, int r) { return OnBoard(f, r) && Passable(map, MakeSquare(f, r)); };
    if (bf == nf) {
        if (bf > 0 && open(bf - 1, br))
            return b - 1;
        if (bf > 0 && open(nf - 1, nr))
            return n - 1;
        if (bf == 7)
            return -1;
        return open(bf + 1, br) ? b + 1 : open(nf + 1, nr) ? n + 1 : -1;
    }
    if (br == nr) {
        if (br > 0 && open(bf, br - 1))
            return b - 8;
        if (br > 0 && open(nf, nr - 1))
            return n - 8;
        if (br == 7)
            return -1;
        return open(bf, br + 1) ? b + 8 : open(nf, nr + 1) ? n + 8 : -1;
    }
    if (open(bf, nr))
        return MakeSquare(bf, nr);
    return open(nf, br) ? MakeSquare(nf, br) : -1;
}

bool HasWhitePawnOn(const TChessboard& node, const uint8_t* route, int count)
{
    for (int i = 0; i < count; ++i)
        if (route[i] < 64 && node.m_squares[route[i]] == WHITE_PAWN)
            return true;
    return false;
}

} // namespace

int8_t FindShortestKingRoute(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank, const uint8_t* passable,
                             uint8_t* route, const TKingRouteRestrictions* restrictions)
{
    const int8_t length = FindKingPath(node, fromFile, fromRank, toFile, toRank, passable, route, 0, restrictions, -1);
    if (length <= 2 || !node.m_pContext)
        return length;
    const int start = MakeSquare(fromFile, fromRank);
    const TPieceCode onStart = node.m_squares[start];
    if (onStart != EMPTY && onStart != WHITE_KING)
        return length;
    // A pass is impossible with Black in check: the refinement is skipped
    // rather than making the node its own parent.
    if (!node.IsWhiteToMove() && node.m_blackKingChecker >= 0)
        return length;
    int candidates[8], nCandidates = 0;
    for (int f = fromFile - 1; f <= fromFile + 1; ++f)
        for (int r = fromRank - 1; r <= fromRank + 1; ++r)
            if (OnBoard(f, r) && MakeSquare(f, r) != start && passable[MakeSquare(f, r)] >= 1 &&
                passable[MakeSquare(f, r)] != ADMIT_AFTER_PAWNS && SquareDistance(MakeSquare(f, r), route[2]) == 1)
                candidates[nCandidates++] = MakeSquare(f, r);
    if (nCandidates < 2)
        return length;
    TSavedNode saved(node);
    if (onStart == EMPTY) {
        node.m_squares[node.WhiteKingSquare()] = EMPTY;
        node.m_squares[start] = WHITE_KING;
        node.m_whiteKingFile = static_cast<int8_t>(fromFile);
        node.m_whiteKingRank = static_cast<int8_t>(fromRank);
    }
    for (int i = 0; i < nCandidates; ++i) {
        TChessboard* mover = &CopyToChildSlot(node);
        if (!node.IsWhiteToMove()) {
            if (!mover->MakeBlackPassMove())
                continue;
            mover = &CopyToChildSlot(*mover);
        }
        TMove step = PackMove(static_cast<uint8_t>(start), static_cast<uint8_t>(candidates[i]));
        if (mover->MakeWhiteMove(step) && !HasBlackLegalMove(*mover)) {
            route[1] = static_cast<uint8_t>(candidates[i]);
            break;
        }
    }
    return length;
}

uint8_t FindTriangulationStep(TChessboard& node, int depth, int b, const TKingRouteData& data, const TSquareList64& visited,
                              int excluded, uint8_t* out)
{
    if (b < 0 || b >= 64 || IsStopped(node, false))
        return NO_SQUARE;
    const uint8_t* map = data.m_kingMap;
    TSquareList restrictionCopy;
    const TSquareList* restriction = FindRestriction(&data.m_restrictions, b, restrictionCopy);
    const int bf = b & 7, br = b >> 3;
    if (depth <= 1) {
        int best = 255, result = NO_SQUARE;
        for (int f = bf - 1; f <= bf + 1; ++f) {
            for (int r = br - 1; r <= br + 1; ++r) {
                const int n = MakeSquare(f, r);
                if (!OnBoard(f, r) || n == b || !Passable(map, n) || n == excluded)
                    continue;
                const int t = TriangleThird(map, b, n);
                if (t < 0)
                    continue;
                int candidate = n;
                // The excluded square is never the step, on a diagonal either.
                if (f != bf && r != br) {
                    if (t == excluded)
                        continue;
                    candidate = t;
                } else if (SquareColor(t) != SquareColor(b) && t != excluded && data.m_routeLength[t] < data.m_routeLength[n]) {
                    candidate = t;
                }
                const int distance = data.m_routeLength[candidate];
                if (distance != -1 && distance < best) {
                    best = distance;
                    result = candidate;
                }
            }
        }
        if (result != NO_SQUARE && out)
            *out = static_cast<uint8_t>(result);
        return static_cast<uint8_t>(result);
    }
    TSquareList64 walked = visited;
    AppendSquareOnce(walked, static_cast<uint8_t>(b));
    for (int f = bf - 1; f <= bf + 1; ++f) {
        for (int r = br - 1; r <= br + 1; ++r) {
            const int n = MakeSquare(f, r);
            if (!OnBoard(f, r) || n == b || visited.Holds(n))
                continue;
            if (restriction && !restriction->Holds(static_cast<uint8_t>(n)))
                continue;
            const bool bPawnStep = node.m_squares[b] == BLACK_PAWN && r == br - 1 && f != bf && map[n] == ADMIT_AFTER_PAWNS;
            if (!Passable(map, n) && !bPawnStep)
                continue;
            const uint8_t square = FindTriangulationStep(node, depth - 1, n, data, walked, excluded, nullptr);
            if (square != NO_SQUARE) {
                if (out)
                    *out = static_cast<uint8_t>(n);
                return square;
            }
        }
    }
    return NO_SQUARE;
}

bool CollectMobileBlackPawnsNearRoute(TChessboard& node, int count, const uint8_t* route, const uint8_t* passable, TSquareList& out)
{
    for (int i = 0; i < count; ++i) {
        const int a = route[i];
        if (a >= 64)
            continue;
        if (passable[a] != 0 && node.m_squares[a] == BLACK_PAWN && IsFileOpenBelowPawn(node, a))
            AppendSquareOnce(out, static_cast<uint8_t>(a));
        for (int f = (a & 7) - 1; f <= (a & 7) + 1; ++f)
            for (int r = (a >> 3) - 1; r <= (a >> 3) + 1; ++r) {
                const int q = MakeSquare(f, r);
                if (OnBoard(f, r) && q != a && node.m_squares[q] == BLACK_PAWN && passable[q] != 0 && IsFileOpenBelowPawn(node, q))
                    AppendSquareOnce(out, static_cast<uint8_t>(q));
            }
    }
    return out.m_nCount > 0;
}

uint8_t ChooseSeaSnakeKingStep(TChessboard& node, const TKingRouteData* data, int x, bool& pawnFlag, uint8_t* out)
{
    const TSolveState& st = SolveStateOf(node);
    const TSeaSnakeRecord& snake = st.m_SeaSnake;
    const int A = snake.m_sqSeaSnakeFrom, P = snake.m_sqKeyFigureTarget, K = node.WhiteKingSquare();
    const int p = node.m_shPliesLeft & 0xFF;
    int phase = P < 64 && IsBlackPiece(node.m_squares[P]) ? 1 : 0;
    if (snake.m_bKeyBishopChannel && x >= 0 && P < 64)
        phase = SquareDistance(P, x) % 2 == 0 ? 1 : 0;
    if (phase == 1 && K == A) {
        if (out)
            *out = static_cast<uint8_t>(P);
        return 0;
    }
    auto fallback = [&]() -> uint8_t { return A < 64 ? static_cast<uint8_t>((phase + SquareDistance(K, A) + p) & 1) : 0; };
    if (!data || A >= 64)
        return fallback();
    const TSeaSnakeRoute& planned = st.m_SeaSnakeRoute;
    TSquareList pawns;
    CollectMobileBlackPawnsNearRoute(node, planned.m_nLength, planned.m_route, data->m_kingMap, pawns);
    pawnFlag = HasWhitePawnOn(node, planned.m_route, planned.m_nLength);
    int L = data->m_routeLength[K], N = data->m_firstStep[K] == 255 ? -1 : data->m_firstStep[K];
    if (L < 0 || N < 0) {
        uint8_t r1[64];
        L = FindShortestKingRoute(node, K & 7, K >> 3, A & 7, A >> 3, data->m_kingMap, r1, &data->m_restrictions);
        if (L < 0)
            return fallback();
        // A walk of one square is the king on the approach square: its
        // next square is the approach square itself.
        N = L >= 2 ? r1[1] : A;
        pawnFlag = HasWhitePawnOn(node, r1, L);
    }
    if ((phase + (L - 1) + p) % 2 == 0 && (pawns.m_nCount == 0 || st.m_bSeaSnakeIgnorePawns)) {
        if (out)
            *out = static_cast<uint8_t>(N);
        return 0;
    }
    uint8_t r2[64];
    const int8_t C = FindShortestKingRoute(node, K & 7, K >> 3, A & 7, A >> 3, data->m_kingMap, r2, &data->m_restrictions);
    if (IsStopped(node, true))
        return 0;
    bool bClean = C >= 0;
    for (int i = 1; i < L && i < 64 && bClean && C >= 0; ++i)
        bClean = i >= C || data->m_kingMap[r2[i]] != 2;
    if (pawns.m_nCount > 0) {
        bool bPawnNearKing = false;
        for (int i = 0; i < pawns.m_nCount; ++i)
            bPawnNearKing = bPawnNearKing || SquareDistance(pawns.m_squares[i], K) <= 1;
        if (!(C > 0 && bPawnNearKing)) {
            if (out) {
                uint8_t r[64];
                const int8_t length = FindKingPath(node, K, pawns.m_squares[0], data->m_kingMap, r);
                if (length > 1)
                    *out = r[1];
            }
            return 1;
        }
    }
    if (bClean) {
        const int limit = std::min(node.m_shPliesLeft / 2 + 1, 32);
        uint8_t answer = NO_SQUARE;
        for (int j = 1; j < limit; ++j) {
            uint8_t s = NO_SQUARE;
            const uint8_t u = FindTriangulationStep(node, j, K, *data, TSquareList64{}, A, &s);
            if (u == NO_SQUARE)
                continue;
            answer = s;
            if (C > 1 && s != r2[1]) {
                TSquareList64 fromKing;
                AppendSquareOnce(fromKing, static_cast<uint8_t>(K));
                uint8_t s2 = NO_SQUARE;
                const uint8_t u2 = FindTriangulationStep(node, j, r2[1], *data, fromKing, A, &s2);
                if (u2 != NO_SQUARE && SquareDistance(u2, u) > 1)
                    answer = r2[1];
            }
            break;
        }
        if (out)
            *out = answer;
        return 1;
    }
    if (out && C >= 2)
        *out = r2[1];
    return 0;
}

void CollectCurrentSquaresOfRecordedFigures(TChessboard& node, TSquareList& list)
{
    if (!node.m_pProblem)
        return;
    const TSeaSnakeProblemData& data = SeaSnakeDataOf(*node.m_pProblem);
    // The duties were found after the first move when the root is restricted.
    const bool bAfterFirst = !node.m_pProblem->m_setRestrictedMoves.empty();
    for (const auto& entry : data.m_mapGuardDuties) {
        const uint8_t s = bAfterFirst ? node.TraceSquareThroughHistory(entry.first) : node.TraceSquareFromRoot(entry.first);
        if (s != NO_SQUARE)
            AppendSquareOnce(list, static_cast<uint8_t>(s));
    }
}
