#include "search/heuristics/common/TablebaseMoveMap.h"

#include <algorithm>

#include "board/ChessException.h"
#include "board/Chessboard.h"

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

// Removes the moves that keep answers false, order of the others kept; the new count.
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
        return count;
    uint8_t n = 0;
    for (uint8_t i = 0; i < count; ++i) {
        if (const TTablebaseMoveEntry* entry = FindEntry(kept, moves[i])) {
            moves[n] = moves[i];
            if (bScore)
                moves[n].m_score = entry->m_nZeroing;
            ++n;
        }
    }
    return n;
}

std::pair<uint8_t, uint8_t> SplitMovesByAnswerCount(const TChessboard& node, TMove* moves, uint8_t count,
                                                    const TTablebaseMoveMap& map)
{
    const int r = node.m_shPliesLeft;
    TTablebaseEntrySet mates, longWins, tooLong;
    for (const auto& [key, entries] : map) {
        if (key >= 1 && key <= r)
            mates.insert(entries.begin(), entries.end());
        else if (key == TB_KEY_WINS_LENGTH_UNKNOWN)
            longWins.insert(entries.begin(), entries.end());
        else if (key > r || key == TB_KEY_DRAW)
            tooLong.insert(entries.begin(), entries.end());
    }
    const auto isMate = [&](const TMove& m) { return FindEntry(mates, m) != nullptr; };
    if (!mates.empty() || !longWins.empty())
        count = KeepMoves(moves, count, [&](const TMove& m) { return isMate(m) || FindEntry(longWins, m); });
    else if (!tooLong.empty())
        count = KeepMoves(moves, count, [&](const TMove& m) { return !FindEntry(tooLong, m); });
    // The mates go first, so that the number below names the list's first moves.
    const uint8_t nMates = KeepMoves(moves, count, isMate);
    return {count, nMates};
}

int16_t GetAnswerCountFromMap(const TMove& move, const TAnswerCountMap& map)
{
    for (const auto& [key, list] : map)
        for (const TMove& m : list)
            if (m == move)
                return key;
    throw ChessException("Error in GetAnswerCountFromMap!");
}
