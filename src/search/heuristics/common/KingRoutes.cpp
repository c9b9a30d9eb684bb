// The white king's walks over a map of admitted squares.

#include "search/heuristics/common/KingRoutes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/PieceCodes.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "board/movegen/AttackTests.h"

namespace {

// The detour cut starts only on long walks: short ones are cheap anyway and
// the restrictions of a stored king map may force a detour near the start.
constexpr int DETOUR_CUT_LENGTH = 11;

// The solving command as a route search sees it: false when the search must
// give up (a stop for this worker, or a jump to a level above this node).
bool MayGoOn(TChessboard& node)
{
    if (!node.m_pProblem || !node.m_pContext)
        return true;
    TSearchProblem& problem = *node.m_pProblem;
    const int16_t worker = SolveStateOf(node).m_nWorkerId;
    while (problem.CommandAppliesTo(worker)) {
        const uint8_t command = problem.m_nCommand.load();
        if (command == CMD_STOP) {
            problem.LockSpin();
            const bool bStop = problem.StopAppliesTo(worker);
            problem.UnlockSpin();
            if (bStop)
                return false;
        } else if (command == CMD_JUMP) {
            problem.LockSpin();
            const uint16_t level = problem.m_wJumpLevel;
            problem.UnlockSpin();
            return node.m_shPliesLeft >= level;
        } else if (command == CMD_PAUSE) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return true;
}

bool IsLevelSearchRunning(const TChessboard& node)
{
    return node.m_pContext && node.m_pContext->Fields().m_nLevelSearchNesting != 0;
}

// Every black pawn attacking the square stands on a square the walk has
// already passed (the king took it on the way).
bool ArePawnAttackersTaken(const TChessboard& node, int square, const uint8_t* route, int length)
{
    const int file = square & 7, rank = square >> 3;
    if (rank == 7)
        return true;
    for (const int df : {-1, 1}) {
        const int f = file + df;
        if (f < 0 || f > 7)
            continue;
        const int pawn = square + 8 + df;
        // A marked pawn may not advance but still takes.
        const TPieceCode code = node.m_squares[pawn];
        if (IsBlackPawnCode(code) && std::memchr(route, pawn, static_cast<size_t>(length)) == nullptr)
            return false;
    }
    return true;
}

// The walk so far could have cut a corner: two of its squares at least two
// steps apart in the walk are next to each other.  With restrictions, a
// corner whose first square is restricted may be forced and does not count.
bool HasDetour(const uint8_t* route, int length, const TKingRouteRestrictions* restrictions)
{
    TSharedSpinLockGuard guard(restrictions ? &restrictions->m_lock : nullptr);
    for (int i = 0; i <= length - 3; ++i)
        for (int j = i + 2; j < length; ++j)
            if (SquareDistance(route[i], route[j]) <= 1) {
                if (!restrictions || restrictions->m_successors.count(static_cast<int8_t>(route[i])) == 0)
                    return true;
            }
    return false;
}

} // namespace

int8_t FindKingPath(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank, const uint8_t* admission,
                    uint8_t* route, int depth, const TKingRouteRestrictions* restrictions, int8_t bestLength)
{
    const int from = fromRank * 8 + fromFile;
    const int target = toRank * 8 + toFile;
    route[depth] = static_cast<uint8_t>(from);
    const int length = depth + 1;
    if (from == target)
        return static_cast<int8_t>(length);
    // The king cannot use more steps than White has moves left, except in
    // the level search, whose walks serve the best-defence analysis.
    if (node.m_shPliesLeft / 2 + 1 < length && !IsLevelSearchRunning(node))
        return -1;
    if (length > DETOUR_CUT_LENGTH && HasDetour(route, length, restrictions))
        return -1;

    bool bRestricted = false;
    TSquareList successors;
    if (restrictions) {
        TSharedSpinLockGuard guard(&restrictions->m_lock);
        const auto it = restrictions->m_successors.find(static_cast<int8_t>(from));
        if (it != restrictions->m_successors.end()) {
            bRestricted = true;
            successors = it->second;
        }
    }
    if (!MayGoOn(node))
        return -1;

    // Steps closing in on the target first, then sideways, then away.
    const int sf = Sign(toFile - fromFile), sr = Sign(toRank - fromRank);
    int steps[8][2];
    int nSteps = 0;
    if (sf != 0) {
        const int ur = sr != 0 ? sr : 1;
        for (const int df : {sf, 0, -sf})
            for (const int dr : {ur, 0, -ur})
                if (df != 0 || dr != 0) {
                    steps[nSteps][0] = df;
                    steps[nSteps++][1] = dr;
                }
    } else {
        for (const int dr : {sr, 0, -sr})
            for (const int df : {1, 0, -1})
                if (df != 0 || dr != 0) {
                    steps[nSteps][0] = df;
                    steps[nSteps++][1] = dr;
                }
    }

    uint8_t best[64];
    bool bFound = false;
    for (int k = 0; k < nSteps; ++k) {
        const int f = fromFile + steps[k][0], r = fromRank + steps[k][1];
        if (!OnBoard(f, r))
            continue;
        const int c = r * 8 + f;
        if (bestLength >= 0 && bestLength < SquareDistance(c, target) + length)
            continue;
        if (bRestricted && !successors.Holds(static_cast<uint8_t>(c)))
            continue;
        const uint8_t admit = admission[c];
        if (admit == 0)
            continue;
        if (admit == ADMIT_AFTER_PAWNS && !ArePawnAttackersTaken(node, c, route, length))
            continue;
        if (std::memchr(route, c, static_cast<size_t>(length)) != nullptr)
            continue;
        const int8_t n = FindKingPath(node, f, r, toFile, toRank, admission, route, length, restrictions, bestLength);
        if (n >= 0 && (bestLength < 0 || n < bestLength)) {
            std::memcpy(best, route, static_cast<size_t>(n));
            bestLength = n;
            bFound = true;
        }
    }
    if (bFound)
        std::memcpy(route, best, static_cast<size_t>(bestLength));
    return bestLength;
}

void SortSquaresByDistance(TSquareList& list, int square)
{
    const int count = std::min<int>(list.m_nCount, TSquareList::CAPACITY);
    struct TKeyed {
        int key;
        uint8_t square;
    } keyed[TSquareList::CAPACITY];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t q = list.m_squares[i];
        const int dx = std::abs((q & 7) - (square & 7)), dy = std::abs((q >> 3) - (square >> 3));
        const int key = 16 * std::max(dx, dy) + dx + dy;
        bool bListed = false;
        for (int k = 0; k < n && !bListed; ++k)
            bListed = keyed[k].square == q;
        if (!bListed)
            keyed[n++] = {key, q};
    }
    std::stable_sort(keyed, keyed + n, [](const TKeyed& a, const TKeyed& b) { return a.key < b.key; });
    for (int i = 0; i < n; ++i)
        list.m_squares[i] = keyed[i].square;
}

bool ExtendWhiteKingRoute(TChessboard& node, int depth, uint8_t* route, int from, int target, uint8_t* attackCache,
                        uint8_t* promise)
{
    if (node.m_pProblem && node.m_pProblem->m_nCommand.load() == CMD_STOP) {
        TSearchProblem& problem = *node.m_pProblem;
        const int16_t worker = node.m_pContext ? SolveStateOf(node).m_nWorkerId : 0;
        problem.LockSpin();
        const bool bStop = problem.m_nCommand.load() >= CMD_STOP &&
                           (problem.m_shSelector.load() == ALL_WORKERS || problem.m_shSelector.load() == worker);
        problem.UnlockSpin();
        if (bStop)
            return false;
    }
    TSquareList candidates;
    const int file = from & 7, rank = from >> 3;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r))
                continue;
            const int h = r * 8 + f;
            if (IsWhitePiece(node.m_squares[h]))
                continue;
            if (attackCache[h] == 255) {
                board_scratch::TLiftedMan lifted(node, node.WhiteKingSquare());
                attackCache[h] = IsSquareAttackedByBlack(node, f, r) ? 1 : 0;
            }
            if (attackCache[h] != 0)
                continue;
            if (std::memchr(route, h, static_cast<size_t>(depth)) != nullptr)
                continue;
            if (depth >= 1 && AreSquaresNearOrBridged(node, route, depth - 1, h))
                continue;
            candidates.m_squares[candidates.m_nCount++] = static_cast<uint8_t>(h);
        }
    if (candidates.m_nCount == 0)
        return false;
    SortSquaresByDistance(candidates, target);
    for (int i = 0; i < candidates.m_nCount; ++i) {
        const uint8_t h = candidates.m_squares[i];
        route[depth] = h;
        if (SquareDistance(h, target) <= 1) {
            route[depth + 1] = static_cast<uint8_t>(target);
            return true;
        }
        if (promise[h] == 0)
            continue;
        if (ExtendWhiteKingRoute(node, depth + 1, route, h, target, attackCache, promise)) {
            promise[h] = 1;
            return true;
        }
        promise[h] = 0;
    }
    return false;
}
