#include "search/heuristics/common/TablebaseMoveMap.h"

#include <algorithm>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"

namespace {

constexpr int16_t kDistanceNotGiven = -32768;

bool IsKnownPromotionKind(uint8_t kind)
{
    return kind == 0 || kind == 4 || kind == 8 || kind == 12 || kind == 16;
}

// The entry of the set that is the move, or null.
const TTablebaseMoveEntry* FindEntry(const TTablebaseEntrySet& set, const TMove& move)
{
    const auto it = set.find(TTablebaseMoveEntry{move, 255});
    return it == set.end() ? nullptr : &*it;
}

// Puts the moves that keep answers true first, the others behind them, the
// order within both kept; the number put first.
template <class Keep>
uint8_t KeepMoves(TMove* moves, uint8_t count, Keep keep)
{
    return static_cast<uint8_t>(std::stable_partition(moves, moves + count, keep) - moves);
}

} // namespace

int16_t TablebaseKeyOf(int8_t result, int16_t distance, bool bWhiteToMove)
{
    if (distance == kDistanceNotGiven || distance == 0) {
        // The result is the mover's after the move: White's loss is a win
        // of the side that moved.
        const int16_t moverWins = bWhiteToMove ? TB_KEY_WINS_LENGTH_UNKNOWN : TB_KEY_LOSES;
        switch (result) {
            case 0: return TB_KEY_DRAW;
            case -1: return moverWins;
            case 1: return static_cast<int16_t>(-moverWins);
            default: return distance == 0 ? TB_KEY_DRAW : TB_KEY_NOT_GIVEN;
        }
    }
    if (!bWhiteToMove)
        return distance;
    // Mate lengths from the node count White's move: always odd.
    const int key = -distance;
    return static_cast<int16_t>(key >= 1 && key <= 32766 && key % 2 == 0 ? key + 1 : key);
}

bool TTablebaseMoveMap::HasDecisiveEntry() const
{
    for (const auto& [key, entries] : *this)
        if (!entries.empty() && key != TB_KEY_DRAW && key != TB_KEY_WINS_LENGTH_UNKNOWN && key != TB_KEY_NOT_GIVEN &&
            key != TB_KEY_LOSES)
            return true;
    return false;
}

TTablebaseMoveMap TablebaseEntryToMoveMap(const std::vector<TTablebaseCacheRecord>& records, bool bWhiteToMove)
{
    TTablebaseMoveMap map;
    for (const TTablebaseCacheRecord& r : records) {
        if (r.m_move.m_from > 63 || r.m_move.m_to > 63 || r.m_move.m_from == r.m_move.m_to ||
            !IsKnownPromotionKind(r.m_move.PromotionKind()))
            continue;
        map[TablebaseKeyOf(r.m_nResult, r.m_nDistance, bWhiteToMove)].insert(TTablebaseMoveEntry{r.m_move, r.m_nZeroing});
    }
    return map;
}

uint8_t FilterMovesByTablebaseMap(const TChessboard& node, TMove* moves, uint8_t count, const TTablebaseMoveMap& map,
                                  bool& bApplied, bool bScore)
{
    const int r = node.m_shPliesLeft;
    TTablebaseEntrySet kept;
    for (const auto& [key, entries] : map)
        if ((key > 0 && (key == TB_KEY_WINS_LENGTH_UNKNOWN || key <= r)) || key == TB_KEY_NOT_GIVEN)
            kept.insert(entries.begin(), entries.end());
    bApplied = !kept.empty();
    if (!bApplied)
        return 0;
    const uint8_t n = KeepMoves(moves, count, [&](const TMove& m) { return FindEntry(kept, m) != nullptr; });
    if (bScore)
        for (uint8_t i = 0; i < n; ++i)
            moves[i].m_score = FindEntry(kept, moves[i])->m_nZeroing;
    return n;
}

uint8_t SplitMovesByAnswerCount(const TChessboard& node, TMove* moves, uint8_t count, const TTablebaseMoveMap& map)
{
    const int r = node.m_shPliesLeft;
    // A move's group; one the answer does not name stands with those it
    // gives no result for.
    enum : uint8_t { kMates, kLongWins, kNotGiven, kNoWinInTime, kLoses };
    const auto groupOfKey = [r](int16_t key) -> uint8_t {
        if (key >= 1 && key <= r)
            return kMates;
        if (key == TB_KEY_WINS_LENGTH_UNKNOWN)
            return kLongWins;
        if (key == TB_KEY_NOT_GIVEN)
            return kNotGiven;
        return key > r || key == TB_KEY_DRAW ? kNoWinInTime : kLoses;
    };
    const auto groupOf = [&](const TMove& m) {
        uint8_t g = kLoses + 1;
        for (const auto& [key, entries] : map)
            if (FindEntry(entries, m))
                g = std::min(g, groupOfKey(key));
        return g > kLoses ? uint8_t{kNotGiven} : g;
    };
    std::stable_sort(moves, moves + count, [&](const TMove& a, const TMove& b) { return groupOf(a) < groupOf(b); });
    uint8_t nMates = 0;
    while (nMates < count && groupOf(moves[nMates]) == kMates)
        ++nMates;
    return nMates;
}

int16_t GetAnswerCountFromMap(const TMove& move, const TAnswerCountMap& map)
{
    for (const auto& [key, list] : map)
        for (const TMove& m : list)
            if (m == move)
                return key;
    throw ChessException("Error in GetAnswerCountFromMap!");
}
