#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"

class TSearchProblem;

// What a quicker-mate look-up changes in the solving state and the problem:
// raised and saved on entry, put back on every exit (or earlier by Restore).
// The nodes the look-up's own searches visit are not counted in the
// problem's node counts; the proof nodes of the best-defence analysis they
// count are taken back out of its count, which other threads go on raising
// meanwhile.
// With bShortening the look-up also keeps the whole moves by which its tries
// shorten the search (the quick mate test reads them); otherwise that field
// is left alone.
class TQuickerMateLookUp {
public:
    // bKeepsProofCount: the proof nodes the look-up counts stay counted.
    TQuickerMateLookUp(TChessboard& node, bool bShortening, bool bKeepsProofCount = false);
    ~TQuickerMateLookUp() { Restore(); }
    TQuickerMateLookUp(const TQuickerMateLookUp&) = delete;
    TQuickerMateLookUp& operator=(const TQuickerMateLookUp&) = delete;

    // What a look-up on the node that searches nothing leaves behind, set
    // without one: the solving state an outermost look-up starts and ends
    // with (inside another look-up, nothing).
    // Inline: the quick mate test asks it of nearly every node one ply
    // above the leaves.
    static void LeaveAsAfterNoTry(TChessboard& node, bool bShortening)
    {
        TSolveState& st = SolveStateOf(node);
        if (st.m_bQuickerMateMode != 0)
            return;
        st.m_nAdditionalPlies = 0;
        if (bShortening)
            st.m_shQuickerMateShortening = 0;
        st.m_nQuickerMateStartPlies = node.m_shPliesLeft;
        st.m_pQuickerMateRoot = &node;
    }

    bool IsOutermost() const;
    bool KeepsShortening() const { return m_bShortening; }
    void Restore();

private:
    TChessboard& m_node;
    TSolveState& m_state;
    TSearchProblem* m_pProblem;
    uint16_t m_nPlies;
    bool m_bShortening;
    bool m_bKeepsProofCount;
    uint64_t m_nSavedProofCounted = 0;
    uint16_t m_nSavedAllowance = 0;
    uint16_t m_nSavedShortening = 0;
    bool m_bRestored = false;
};

// The search each try runs: the main mate search unless a test puts another.
using TQuickerMateTrySearch = int8_t (*)(TChessboard& node, char bLookUp);
// The deep-node pre-check of the tries: the main search's unless the level
// search puts its own.
using TQuickerMatePrecheck = bool (*)(TChessboard& node);

// The mate searches at firstDepth, firstDepth + 2, ... up to lastDepth plies
// on the node (White to move), with the deep-node pre-check at most once
// (never when bPrecheckAllowed is false) and the allowance granted to mates
// that the tables find.  The node is as before after every try.
bool RunQuickerMateTries(TChessboard& node, TQuickerMateLookUp& lookUp, int firstDepth, int lastDepth, bool bPrecheckAllowed,
                         TQuickerMateTrySearch search = nullptr, TQuickerMatePrecheck precheck = nullptr);

// Deep below the root (more than 13 plies between the root and the outermost
// quicker-mate node) a quicker-mate search reads a table held packed, whose
// every answer unpacks a block, only where the line has just reached a small
// ending: at least 5 additional plies allowed, at most one queen, rook,
// bishop or knight on the board, and one of the last 13 moves promoted or
// took an officer.  Plain tables, and every table outside quicker-mate
// searches, are always read.
bool MayQuickerMateSearchReadTable(const TChessboard& node, bool bPackedTable);
