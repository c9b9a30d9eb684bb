#pragma once
#include <cstdint>

// Static exchange on one square.  Each side lists the squares of its pieces
// that can capture there; an entry with bit 7 set is a piece behind another
// one on the same line and becomes active when the entry before it goes.
struct TCaptureExchange {
    const uint8_t* m_pSquares;
    uint8_t m_attackers[35];
    uint8_t m_nAttackers;
    uint8_t m_defenders[35];
    uint8_t m_nDefenders;

    // Removes the defenders' cheapest active piece and returns its value (0: none,
    // or the king while attackers remain).
    int8_t TakeCheapestDefender();
    // The attackers' net gain, 0 to v, from capturing a piece of value v.
    int8_t EvaluateCapture(int8_t v);
};
