#pragma once
#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"

// The topmost node of the parent chain: where the line began, above the
// search's root board when the search started below a line of its own.
const TChessboard& FindRootNode(const TChessboard& b);

// The nodes of the line from the root of the search (or from a given
// ancestor) down to a node, collected once so that men can be followed
// forward along its moves:
//
//     TLineFromRoot line(node);
//     const uint8_t now = line.Follow(rootSquare); // NO_SQUARE once taken
class TLineFromRoot {
public:
    // The nodes below pStop (the root of the line when null), nearest the
    // node first, at most nLimit of them.
    explicit TLineFromRoot(const TChessboard& node, const TChessboard* pStop = nullptr,
                           int nLimit = SEARCH_STACK_SLOTS + 1)
    {
        for (const TChessboard* p = &node; p != pStop && p->m_pParent && m_nCount < nLimit; p = p->m_pParent)
            m_chain[m_nCount++] = p;
    }
    TLineFromRoot(const TLineFromRoot&) = delete;
    TLineFromRoot& operator=(const TLineFromRoot&) = delete;

    // Where the man that stood on `square` before the line's move nFirst (0
    // its first move) stands at the node; NO_SQUARE once a move ended on it.
    uint8_t Follow(int square, int nFirst = 0) const
    {
        int s = square;
        for (int i = m_nCount - 1 - nFirst; i >= 0; --i) {
            const TMove& m = m_chain[i]->m_lastMove;
            if (m.m_from == s)
                s = m.m_to;
            else if (m.m_to == s)
                return NO_SQUARE;
        }
        return static_cast<uint8_t>(s);
    }

private:
    const TChessboard* m_chain[SEARCH_STACK_SLOTS + 1];
    int m_nCount = 0;
};
