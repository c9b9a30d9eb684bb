#include "board/node/CaptureExchange.h"

#include "board/node/BoardTables.h"

namespace {

// Takes the cheapest active entry of a list (the earliest among equals); when
// it goes, the entry behind it becomes active.
int8_t TakeCheapest(const uint8_t* squares, uint8_t* entries, uint8_t& count, bool bKeepKing)
{
    int best = -1, bestValue = 0;
    for (int i = 0; i < count; ++i) {
        if (entries[i] >= 64)
            continue;
        int value = g_PieceValue[squares[entries[i]] & KIND_MASK];
        if (best < 0 || value < bestValue) {
            best = i;
            bestValue = value;
        }
    }
    if (best < 0)
        return 0;
    if (bestValue == 10 && bKeepKing)
        return 0;
    if (best + 1 < count)
        entries[best + 1] &= 0x7F;
    for (int i = best; i + 1 < count; ++i)
        entries[i] = entries[i + 1];
    --count;
    return static_cast<int8_t>(bestValue);
}

} // namespace

int8_t TCaptureExchange::TakeCheapestDefender()
{
    return TakeCheapest(m_pSquares, m_defenders, m_nDefenders, m_nAttackers != 0);
}

int8_t TCaptureExchange::EvaluateCapture(int8_t v)
{
    if (m_nAttackers == 0)
        return 0;
    if (m_nDefenders == 0)
        return v;
    // The cheapest attacker; a king cannot capture into a defended square.
    int8_t c = TakeCheapest(m_pSquares, m_attackers, m_nAttackers, true);
    if (c == 0 || c == 10)
        return 0;
    int r;
    if (m_nAttackers == 0) {
        r = c;
    } else {
        int8_t d = TakeCheapestDefender();
        if (d == 0) {
            r = 0;
        } else {
            int gain = EvaluateCapture(d);
            r = c - gain > 0 ? c - gain : 0;
        }
    }
    int result = v - r;
    return static_cast<int8_t>(result > 0 ? result : 0);
}
