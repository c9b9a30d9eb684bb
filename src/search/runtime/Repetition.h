#pragma once
#include <cstdint>

#include "board/movegen/ReversibleMoves.h"

// The plies beyond which a repeated position does not count: the problem's
// current search length.
uint16_t RepetitionHorizon(const TChessboard& node);

// The node repeats a position of its line: an ancestor two, three, ... full
// moves up, reached over moves that are neither pawn moves nor captures,
// with the same squares, the same Black castling rights and the same side to
// move, whose remaining plies are neither 0 nor above the horizon.  A
// repetition never shortens a mate, so a search drops it.
bool RepeatsEarlierPosition(const TChessboard& node);

// The earlier position the node repeats (4, 6, ... plies up over reversible
// moves, equal squares and black castling rights) when its plies are neither
// 0 nor beyond the horizon and have the node's parity; null otherwise.
const TChessboard* FindRepeatedPosition(const TChessboard& node);

// The rules of the final pass hold: the pass without heuristics, or the
// problem's safe mode.  Outside them a repetition makes a node doubtful
// rather than deciding it.
bool AreFinalPassRulesInForce(const TChessboard& node);

// The repetition of an earlier position by the child of node (one move
// made) that decides the move: outside the final-pass rules every one; under
// them none near the leaves (13 plies or fewer at node), every one above 15
// plies, and between them one whose distance is a single full move (without
// the longer-mate mode) or whose earlier position repeats in turn.  Null when
// the move is searched as usual.
const TChessboard* FindDecidingRepetition(const TChessboard& node, const TChessboard& child);

// The repetition test of one White node's children, FindDecidingRepetition
// with the work they share done once.  Every child repeats over the same line
// above the node: the node walks it once for its reversible plies (the
// earlier positions a child may repeat are every second one from the third
// ply up), and a child then only needs its own move reversible and its
// squares compared with those positions.  A node whose rules let no
// repetition decide, or whose line cannot hold one, spares its children even
// that.
class TChildRepetitions {
public:
    explicit TChildRepetitions(const TChessboard& node);

    // FindDecidingRepetition(node, child) for a child of the node (one move
    // made).
    const TChessboard* FindDeciding(const TChessboard& node, const TChessboard& child) const
    {
        if (!m_nCandidates || reversible_moves::IsIrreversibleMove(child, node))
            return nullptr;
        return FindDecidingAmongCandidates(node, child);
    }
    // No child of the node can find a deciding repetition.
    bool RulesOut() const { return m_nCandidates == 0; }

private:
    const TChessboard* FindDecidingAmongCandidates(const TChessboard& node, const TChessboard& child) const;

    // The nearest earlier position a child may repeat (three plies above the
    // node) and their number, every second ply up within the reversible line.
    const TChessboard* m_pNearest = nullptr;
    int m_nCandidates = 0;
};
