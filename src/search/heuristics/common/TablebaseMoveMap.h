#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "board/node/Move.h"
#include "endgame/OnlineTablebase.h"

class TChessboard;

// A tablebase answer for a White-to-move node, filed by key: a key k in
// 1..32766 means the move mates k plies from the node (White's move counted);
// the other keys are the codes below, or a loss for White.
constexpr int16_t TB_KEY_NOT_GIVEN = -32768;
constexpr int16_t TB_KEY_LOSES = -32767;
constexpr int16_t TB_KEY_DRAW = 0;
constexpr int16_t TB_KEY_WINS_LENGTH_UNKNOWN = 32767;

// The key of a cached record: result w, mate distance d after the move.  At
// a Black-to-move node the keys are seen from White all the same: a mate
// distance as given, and the wins without length swapped.
int16_t TablebaseKeyOf(int8_t result, int16_t distance, bool bWhiteToMove = true);

struct TTablebaseMoveEntry {
    TMove m_move;
    uint8_t m_nZeroing = 255;
};
// Entries are one move when from, to and the promotion kind agree.
struct TTablebaseEntryLess {
    bool operator()(const TTablebaseMoveEntry& a, const TTablebaseMoveEntry& b) const
    {
        if (a.m_move.m_from != b.m_move.m_from)
            return a.m_move.m_from < b.m_move.m_from;
        if (a.m_move.m_to != b.m_move.m_to)
            return a.m_move.m_to < b.m_move.m_to;
        return a.m_move.PromotionKind() < b.m_move.PromotionKind();
    }
};
using TTablebaseEntrySet = std::set<TTablebaseMoveEntry, TTablebaseEntryLess>;

class TTablebaseMoveMap : public std::map<int16_t, TTablebaseEntrySet> {
public:
    // Some key tells a mate length or a loss: not only draws, unknown
    // results and wins of unknown length.
    bool HasDecisiveEntry() const;
};

// Files the records by key.  A record naming no square of the board or an
// unknown promotion kind comes from a broken answer and is left out.
TTablebaseMoveMap TablebaseEntryToMoveMap(const std::vector<TTablebaseCacheRecord>& records, bool bWhiteToMove = true);

// The online tablebase lies outside the program, and an answer can be wrong
// yet hold together: it orders the moves and never takes one away, so that a
// wrong answer costs time and never a key.  What it shows is proved by the
// search of the moves it put first.

// Puts the moves that can still win within the node's remaining plies (or
// whose result is not given) first, each scored by its zeroing distance, the
// others behind them in their order; the number put first.  bApplied tells
// whether the map had such moves at all: when not, the list and its scores
// are left as they are.  Without bScore the moves keep their score bytes.
uint8_t FilterMovesByTablebaseMap(const TChessboard& node, TMove* moves, uint8_t count, const TTablebaseMoveMap& map,
                                  bool& bApplied, bool bScore = true);

// Orders the list by the answer: the moves that mate within the remaining
// plies, then the wins of unknown length, then the moves it gives no result
// for, then the draws and the wins too long, then the losses; the order within
// each group kept.  The number of list moves that the answer shows mating
// within the remaining plies, which stand first.  Only moves of the list
// count: an answer naming moves the node does not have shows nothing.
uint8_t SplitMovesByAnswerCount(const TChessboard& node, TMove* moves, uint8_t count, const TTablebaseMoveMap& map);

// The root's answer counts: moves filed by the number of Black answers.
using TAnswerCountMap = std::map<int16_t, std::vector<TMove>>;

// The answer count of a move of the map; throws a ChessException with
// "Error in GetAnswerCountFromMap!" when the move is not in it.
int16_t GetAnswerCountFromMap(const TMove& move, const TAnswerCountMap& map);
