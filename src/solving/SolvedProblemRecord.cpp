#include "solving/SolvedProblemRecord.h"

#include <ctime>

namespace {

void LocalDateTime(int32_t& date, int32_t& time)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm = {};
    localtime_r(&now, &tm);
    date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    time = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
}

} // namespace

bool StoreSingleSolution(TChessboardRegister& reg, const TMove* pKey, int16_t plies, uint32_t ms)
{
    TSolvedProblemRecord& r = reg.m_rootRecord;
    if (pKey && r.m_bNoMate && r.m_nMoveFlag && r.m_move == *pKey)
        return true;
    // The halves share one plies field.  The all-solutions list answers
    // only its own plies: at others it stays only as an empty list (no mate)
    // shortened to plies where this store finds no mate either.
    if (r.m_bMate && plies != r.m_shDepth && !(reg.m_rootMoves.empty() && !pKey && plies < r.m_shDepth)) {
        r.m_bMate = 0;
        r.m_nMoves = 0;
        reg.m_rootMoves.clear();
    }
    r.m_shDepth = plies;
    r.m_bNoMate = 1;
    LocalDateTime(r.m_noMateResult[0], r.m_noMateResult[1]);
    r.m_noMateResult[2] = static_cast<int32_t>(ms);
    r.m_noMateResult[3] = SOLVED_RECORD_VERSION;
    r.m_nMoveFlag = pKey ? 1 : 0;
    r.m_move = pKey ? TMove{pKey->m_from, pKey->m_to, static_cast<uint8_t>(pKey->m_flags & MOVE_PROMOTION_MASK), 0}
                    : TMove{};
    return WriteSolvedProblemFile(reg);
}

bool StoreAllSolutions(TChessboardRegister& reg, const std::vector<TMove>& moves, int16_t plies, uint32_t ms)
{
    TSolvedProblemRecord& r = reg.m_rootRecord;
    // The single-solution half is read against the shared plies field: a
    // key stays where it mates within the new plies too, a no-mate where
    // none is within them (fewer plies, or no solution found now).
    if (r.m_bNoMate && plies != r.m_shDepth &&
        !(r.m_nMoveFlag ? plies > r.m_shDepth : plies < r.m_shDepth || moves.empty())) {
        r.m_bNoMate = 0;
        r.m_nMoveFlag = 0;
        r.m_move = TMove{};
    }
    r.m_shDepth = plies;
    r.m_bMate = 1;
    LocalDateTime(r.m_mateResult[0], r.m_mateResult[1]);
    r.m_mateResult[2] = static_cast<int32_t>(ms);
    r.m_mateResult[3] = SOLVED_RECORD_VERSION;
    r.m_nMoves = static_cast<int32_t>(moves.size());
    reg.m_rootMoves = moves;
    return WriteSolvedProblemFile(reg);
}
