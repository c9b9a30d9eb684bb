#pragma once
#include <cstdint>

#include "board/node/BoardSolveFields.h"

// The settings the root's heuristic selection left in its solving state,
// kept with the choice: the key figure, the key square, the keep-king and
// forced-mate forms, the figure kept on the main diagonal, and the guarded
// figures with their unblock squares.
// The two square lists are given as the root saw them (255 for none).
struct TWatchedSolveSettings {
    TKeyFigureRecord m_keyFigure;
    uint8_t m_keySquare = 255;
    uint8_t m_sqMainDiagonal = 255; // the pinned black figure's root square
    uint8_t m_bKeepKingOnTheEdgeStrict = 0;
    uint8_t m_bKeepKingAlmostStrict = 0;
    uint8_t m_bEdgeInclCorner = 0;
    uint8_t m_nExtEdgeParamC = 0;
    uint8_t m_bExtEdgeStrict = 0;
    uint8_t m_bStrictSurround = 0;
    int8_t m_nKingNearCornerParam = 0;
    uint8_t m_nDontLoseFiguresPawns = 0;
    uint8_t m_nFFMKind = 2;
    uint8_t m_byVerifyHeuristics = 255;
    uint8_t m_bFFMInitialEdgePass = 0;
    uint8_t m_bFFMCycleTwice = 0;
    uint8_t m_nGuardedFigures = 0;
    // Current and root square of each guarded figure.
    uint8_t m_guardedSquares[8][2] = {{255, 255}, {255, 255}, {255, 255}, {255, 255},
                                      {255, 255}, {255, 255}, {255, 255}, {255, 255}};
    uint8_t m_unblockSquares[8] = {255, 255, 255, 255, 255, 255, 255, 255};
};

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
    uint8_t m_bSolveSettings = 0; // the root had a solving state to take them from
    TWatchedSolveSettings m_Settings;
};
