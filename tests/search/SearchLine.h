#pragma once
#include <initializer_list>
#include <string>

#include "board/node/Chessboard.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

// A root with a problem; moves are played down the node stack, so that every
// node keeps its line of ancestors.
struct TSearchLine {
    TSearchProblem problem;
    TSearchRoot position;
    TChessboard* last;

    TSearchLine(const std::string& fen, int plies) : position(fen, plies), last(&position.Root())
    {
        problem.m_wPlies = static_cast<uint16_t>(plies);
        position.Root().m_pProblem = &problem;
    }
    // Plays the moves; false when one is refused.
    bool Play(std::initializer_list<const char*> moves)
    {
        for (const char* m : moves) {
            TChessboard* next = test_support::PlayMove(*last, m);
            if (!next)
                return false;
            last = next;
        }
        return true;
    }
};
