#pragma once
#include <cstdint>

#include "board/node/SquareList.h"

// A sea-snake structure: Black is close to zugzwang and one black figure (the
// key figure) shuttles; the white king walks to win it.  A key figure square
// of 255 means no structure; a default record is the empty one.
struct TSeaSnakeRecord {
    uint8_t m_sqKeyFigure = 255;       // the key figure
    uint8_t m_sqKeyFigureTarget = 255; // its one safe square
    uint8_t m_sqSeaSnakeFrom = 255;    // approach square: the end of the white king's route
    uint8_t m_sqSeaSnakeTo = 255;      // turn-back square: where that route starts
    uint8_t m_pcKeyFigure = 255;       // piece code of the key figure
    uint8_t m_bKeyFigureIndispensable = 0; // White mates within two moves without it
    uint8_t m_bKeyBishopChannel = 0;   // a key bishop's channel of more than 3 squares on two lines
    TSquareList m_lstKeyChannel;       // the channel's squares
    uint8_t m_sqGuardRook = 255;       // black rook keeping the white king from the key figure
    uint8_t m_sqEscortBishop = 255;    // white bishop escorting the king's route
    uint8_t m_bTwinPawns = 0;
    uint8_t m_bPawnsChecked = 0;
    uint8_t m_sqPawnRookSquare = 255;
    uint8_t m_pcPawnRookPiece = 0;
};

// One step of the white king's escorted route, with the bishop squares good
// for it (an empty list: every bishop square considered is good).
struct TSeaSnakeRouteStep {
    uint8_t m_square = 255;
    TSquareList m_lstBishopSquares;
};

// The white king's planned route to the approach square.
struct TSeaSnakeRoute {
    uint8_t m_passable[64];  // per square; 0xFE until the approach search fills it
    uint8_t m_route[64] = {}; // from m_sqSeaSnakeTo to m_sqSeaSnakeFrom
    uint8_t m_nLength = 0;
    uint8_t m_nStuckPawns = 0; // white pawns that cannot pass a black pawn, at most 8
    uint8_t m_sqStuckPawns[8] = {};

    TSeaSnakeRoute()
    {
        for (uint8_t& p : m_passable)
            p = 0xFE;
    }
};

// The escort route of the adopted structure; empty without a bishop escort.
// A king's route visits each square at most once, so 64 steps hold any.
struct TSeaSnakeEscortRoute {
    static constexpr int CAPACITY = 64;
    TSeaSnakeRouteStep m_steps[CAPACITY];
    uint8_t m_nCount = 0;
    bool Empty() const { return m_nCount == 0; }
};

// The square lists of the white king's march that the sea-snake move
// generation reads besides the record, written with the structure; the
// search itself adds only to the recorded squares, on its own thread's
// solving state.  Empty lists switch the steps that read them off.  The
// root squares of the pawns the march captures with are the solving
// state's watched root squares (m_watchedRootSquares), which the main
// search's free-path test reads too.
struct TSeaSnakeMarchLists {
    TSquareList m_sqStayPawns;       // white pawns not to be used for captures
    TSquareList m_sqGuardSquares;    // squares a white pawn must not step onto
    TSquareList m_sqBreakSquares;    // black pawns beside which a pawn capture is refused
    TSquareList m_sqTriggerSquares;  // Black leaving one is answered by captures where it went
    TSquareList m_sqRecorded;        // squares recorded along the current line (node flag NF_HEURISTIC_WHITE_MOVES)
    TSquareList64 m_sqHarmlessBlack; // black men the capture tests ignore
    TSquareList m_sqExtraPawns;      // start squares of white pawns whose moves join the march list
};
