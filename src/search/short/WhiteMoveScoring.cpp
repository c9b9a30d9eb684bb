#include "search/short/WhiteMoveScoring.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/pawns/PromotionValues.h"
#include "search/short/NodeTests.h"
#include "board/movegen/AttackTests.h"

namespace {

constexpr uint8_t kRejected = 127;

// The black king cannot take the man on s: it is not next to it, or White
// still covers s once the king has left its square.
bool IsSafeFromBlackKing(TChessboard& child, int s)
{
    const int king = child.BlackKingSquare();
    return !board_scratch::IsNextTo(s, king) || IsAttackedWithSquareVacated(child, s & 7, s >> 3, king);
}

// The score the moved man adds on the child: a queen promotion Black cannot
// take -4, an officer Black can take +2.
int ScoreMovedMan(TChessboard& child)
{
    const int t = child.m_lastMove.m_to;
    const int checker = child.m_blackKingChecker;
    const bool bOwnCheck = checker == NO_CHECK || checker == t;
    uint8_t found[64];
    if (child.m_lastMove.PromotionKind() == KIND_QUEEN) {
        const bool bSafe = IsSafeFromBlackKing(child, t) && (!bOwnCheck || !child.FindBlackPieceReachingSquare(t & 7, t >> 3, found));
        return bSafe ? -4 : 0;
    }
    const TPieceCode man = child.m_squares[t];
    if (man < WHITE_BISHOP || !IsWhitePiece(man))
        return 0;
    const bool bKingTakes = !IsSafeFromBlackKing(child, t);
    if (bOwnCheck)
        return bKingTakes || child.FindBlackPieceReachingSquare(t & 7, t >> 3, found) ? 2 : 0;
    return bKingTakes ? 2 : 0;
}

} // namespace

uint8_t ScoreAndSortWhiteMoves(TChessboard& node, TMove* moves, uint8_t count)
{
    uint8_t accepted = 0;
    for (int i = 0; i < count; ++i) {
        TMove made = moves[i];
        TChessboard& child = CopyToChildSlot(node);
        if (!child.MakeWhiteMove(made)) {
            moves[i].m_score = kRejected;
            continue;
        }
        ++accepted;
        int score = child.m_blackKingChecker != NO_CHECK ? -8 : (IsMateInOneAfterBlackPass(child) ? -4 : 0);
        score += ScoreMovedMan(child);
        if (GetBestBlackPromotionGain(child) != 0)
            score += 4;
        moves[i].m_score = static_cast<uint8_t>(static_cast<int8_t>(score));
    }
    std::sort(moves, moves + count,
              [](const TMove& a, const TMove& b) { return static_cast<int8_t>(a.m_score) < static_cast<int8_t>(b.m_score); });
    return accepted;
}
