#include "search/heuristics/replyordering/BlackKingCentre.h"

#include <algorithm>
#include <cstring>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

namespace {

constexpr int8_t kOnWalk = -2;
constexpr int8_t kNoWay = 64;

bool InZone(int s)
{
    const int f = s & 7, r = s >> 3;
    return f >= 2 && f <= 5 && r >= 2 && r <= 5;
}

template <bool bCaptures>
int8_t Walk(const TChessboard& b, int s, int8_t* attacks, int8_t* memo, int depth)
{
    if (memo[s] >= 0)
        return memo[s];
    if (attacks[s] == -1)
        attacks[s] = IsSquareAttackedByWhite(b, s & 7, s >> 3) ? 1 : 0;
    if (depth > 0 && attacks[s] != 0)
        return kNoWay;
    if (InZone(s) && b.m_squares[s] == EMPTY)
        return 0;
    memo[s] = kOnWalk;
    int8_t result = kNoWay;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0)
                continue;
            const int f = (s & 7) + dx, r = (s >> 3) + dy;
            if (!OnBoard(f, r))
                continue;
            const int n = f + 8 * r;
            if (memo[n] == kOnWalk)
                continue;
            const TPieceCode code = b.m_squares[n];
            const bool bEnter = code == EMPTY || (bCaptures && depth == 1 && IsWhitePiece(code));
            if (!bEnter)
                continue;
            const int k = Walk<bCaptures>(b, n, attacks, memo, depth + 1) + 1;
            result = static_cast<int8_t>(std::min<int>(result, k));
        }
    }
    memo[s] = result;
    return result;
}

// The king lifted (so that White's line pieces see through its square), both
// tables fresh, the answer capped at 6.
int FromKing(TChessboard& node, int8_t (*steps)(const TChessboard&, int, int8_t*, int8_t*, int))
{
    const int king = node.BlackKingSquare();
    board_scratch::TLiftedMan lifted(node, king);
    int8_t attacks[64], memo[64];
    std::memset(attacks, -1, sizeof attacks);
    std::memset(memo, -1, sizeof memo);
    return std::min<int>(steps(node, king, attacks, memo, 0), 6);
}

} // namespace

int8_t BlackKingStepsToCentre(const TChessboard& b, int s, int8_t* attacks, int8_t* memo, int depth)
{
    return Walk<false>(b, s, attacks, memo, depth);
}

int8_t BlackKingStepsToCentreWithCaptures(const TChessboard& b, int s, int8_t* attacks, int8_t* memo, int depth)
{
    return Walk<true>(b, s, attacks, memo, depth);
}

int BlackKingCapturingStepsToCentre(TChessboard& node)
{
    return FromKing(node, BlackKingStepsToCentreWithCaptures);
}

int BlackKingQuietStepsToCentre(TChessboard& node)
{
    return FromKing(node, BlackKingStepsToCentre);
}
