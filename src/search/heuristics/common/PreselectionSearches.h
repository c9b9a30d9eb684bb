#pragma once
#include <cstdint>
#include <vector>

#include "board/Move.h"
#include "board/SquareList.h"
#include "search/heuristics/common/TablebaseMoveMap.h"

class TChessboard;
struct TSeaSnakeRecord;

// The small searches and routes the preselection of White's moves asks at a
// node.  Each restores the node it is given; children go into the slots of
// the node's search context below the node.

// --- The white king's approach to a key figure -------------------------

// A square next to a or b that the white king can reach over usable squares,
// from which Black no longer covers the key square (or covers it only with
// the man the king would take there), nearest to the white king; otherwise a
// square next to a black man that guards the black king.  The record's key
// figure (m_pcKeyFigure) stands on m_sqKeyFigure or m_sqKeyFigureTarget.
// 255 for none, and for a square off the board or a record whose figure
// stands on neither of its squares.
uint8_t FindWhiteKingApproachSquare(TChessboard& node, int a, int b, const TSeaSnakeRecord& record);

// --- Safe shifts of a piece along its lines ----------------------------

// The cheapest of the first n listed squares' pieces (a square flagged +64
// counts only toward a target it reaches along free lines; 128 and above
// never); 255 when none counts.  target -1: none.
uint8_t SelectCheapestPiece(const TChessboard& node, int n, const uint8_t* squares, int target);
// The piece on t shifted to s is safe: White gets no quick mate after it,
// judged with White's cheapest guard of s that is not excluded.
bool IsShiftSafe(TChessboard& node, int s, int t, const TSquareList& excluded);
// The same, noting White's guards of s that make the shift unsafe.
bool IsShiftSafeNoting(TChessboard& node, int s, int t, TSquareList& guards);
// Some square on the rank or file through origin is a safe shift for t.
bool HasSafeShiftOnLines(TChessboard& node, int origin, int t, TSquareList& guards);
// The piece on t has no safe shift along its lines nor through its four
// neighbours.  aux holds squares whose black attackers do not count.
bool IsPieceBoxedIn(TChessboard& node, int t, TSquareList& visited, const TSquareList& excluded, TSquareList& guards,
                    TSquareList64& aux);
// The safe shifts of t over rook lines stay on one rank or file and are at
// most two (with t itself) on a line.
bool AreSafeShiftsConfined(TChessboard& node, int t, TSquareList& found, const TSquareList& excluded);

// --- Forced material gain ----------------------------------------------

// White forces a gain of at least target within plies (odd: White to move)
// and Black is left without officers.
bool CanWhiteForceMaterialGain(TChessboard& node, uint8_t plies, int16_t target, int16_t gain);
// White forces a capture worth more than a pawn and keeps a gain of at least
// target; with kingBox >= 2 the black king's steps toward the edge are not
// tried and the last ply may succeed by White answering every Black move.
bool CanWhiteForceGainWithKingBox(TChessboard& node, uint8_t plies, int16_t target, int16_t gain, int8_t kingBox);
// The same search after a gain of 2 or more: no capture condition.
bool CanWhiteKeepMaterialGain(TChessboard& node, uint8_t plies, int16_t target, int16_t gain, int8_t kingBox);

// --- The queen manoeuvre tree ------------------------------------------

// One move of a forcing line and the continuations after it.  A White pass
// is the move from 0 to 0.
struct TMoveTreeEntry {
    TMove m_move;
    std::vector<TMoveTreeEntry> m_children;
};
using TMoveTree = std::vector<TMoveTreeEntry>;

// Appends the move with no continuations; its continuation array.
TMoveTree& AppendMoveTreeEntry(TMoveTree& tree, const TMove& move);
// Erases the entry with the move's from and to squares, with its subtree.
void RemoveMoveTreeEntry(TMoveTree& tree, const TMove& move);

// White's queen alone forces the squares of reference back, or wins Black's
// queen, within n plies (odd: White to move) while every Black reply is met;
// the forcing lines found are left in tree.  At Black's turn only the black
// king moves.  forced: every black step so far was forced (a White pass is
// tried only then).
bool BuildQueenManoeuvreTree(TChessboard& node, uint8_t n, TMoveTree& tree, const TChessboard& reference, bool forced);
// The general step: at Black's turn every Black move.
bool ExtendQueenManoeuvreTree(TChessboard& node, uint8_t n, TMoveTree& tree, const TChessboard& reference,
                              bool forced);

// --- The online tablebase at a node ------------------------------------

// Asks the online tablebase for the node's position (at most seven men, and
// only where the options or the problem ask for it); one probe runs at a time
// in the process.  0 when the probe ran or was not wanted, -1 when it was
// given up because another probe stayed in flight too long.
int8_t ProbeOnlineTablebase(TChessboard& node);
// The node's cached answer by score, seen from White: a mate length in plies
// (White to move: odd, counting White's move), 0 a draw, 32767 and -32767 a
// win of White or of Black without length, -32768 nothing known.  False for
// no answer.
bool GroupTablebaseMovesByScore(const std::vector<TTablebaseCacheRecord>* answer, TTablebaseMoveMap& map,
                                const TChessboard& node);

// --- The white king's safe route ---------------------------------------

// A walk of the white king from start to target over squares Black does not
// attack (with the king lifted), never coming back next to an earlier
// square; forbidden squares (up to 64, their count in byte 64) are never
// entered.  On success the 64-byte route is copied to route when given:
// start, the squares walked, the target last.  A stop command ends the search
// with false.
bool FindWhiteKingRoute(TChessboard& node, int start, int target, uint8_t* route, const uint8_t* forbidden);
