#include "search/main/RootPreparationServices.h"

#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"

namespace {

template <class Reach>
uint8_t SumReachAroundBlackKing(TChessboard& node, Reach reach)
{
    uint8_t sum = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = node.m_blackKingFile + df, r = node.m_blackKingRank + dr;
            if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8) {
                uint8_t men[64];
                sum = static_cast<uint8_t>(sum + reach(node, f, r, men));
            }
        }
    return sum;
}

inline bool SameMove(const TMove& a, const TMove& b)
{
    return a.m_from == b.m_from && a.m_to == b.m_to && (a.m_flags & 0x1F) == (b.m_flags & 0x1F);
}

} // namespace

uint8_t CountBlackReachAroundBlackKing(TChessboard& node)
{
    return SumReachAroundBlackKing(node, ListBlackPiecesReachingSquareExt);
}

uint8_t CountWhiteReachAroundBlackKing(TChessboard& node)
{
    return SumReachAroundBlackKing(node, ListWhitePiecesReachingSquareExt);
}

uint8_t MergeRootMoveLists(TMove* list, uint8_t n, const TMove* base, uint8_t m, const TAnswerCountMap* pAnswers)
{
    uint8_t length = n;
    for (int i = 0; i < m; ++i) {
        TMove move = base[i];
        if (pAnswers)
            move.m_score = static_cast<uint8_t>(GetAnswerCountFromMap(move, *pAnswers));
        int at = -1;
        for (int j = 0; j < n && at < 0; ++j)
            if (SameMove(list[j], base[i]))
                at = j;
        if (at >= 0)
            list[at] = move;
        else if (length < MAX_MOVES)
            list[length++] = move;
    }
    return length;
}
