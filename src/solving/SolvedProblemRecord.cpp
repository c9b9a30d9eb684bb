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
    r.m_shDepth = plies;
    r.m_bMate = 1;
    LocalDateTime(r.m_mateResult[0], r.m_mateResult[1]);
    r.m_mateResult[2] = static_cast<int32_t>(ms);
    r.m_mateResult[3] = SOLVED_RECORD_VERSION;
    r.m_nMoves = static_cast<int32_t>(moves.size());
    reg.m_rootMoves = moves;
    return WriteSolvedProblemFile(reg);
}
