#pragma once
#include <cstdint>

// The start position a solve prepared, with the search settings its root
// chose, so that a later analysis of the same position can use them again.
// Level 0 empty, 1 kept by a normal solve, -1 in precalculation mode.
struct TWatchedPosition {
    uint8_t m_squares[64] = {};
    int8_t m_byLevel = 0;
    uint32_t m_nMask = 0;
    uint32_t m_nHeurParams = 0;
    uint8_t m_byKeyLineFile = 255;
    uint16_t m_wKeyDiagonal = 0xFFFF;
    uint8_t m_bSafeMode = 0;
    int16_t m_shShortMateDepth = -1;
};
