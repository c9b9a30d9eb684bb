#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "problems/Variant.h"

class TChessProblem;
class TChessboard;

namespace ui {

// The state of a problem an edit can change, taken before the edit: the
// stipulation (always odd plies), the squares of the board it was taken from,
// the description, the tags and the variants.  Moves, options and the solving
// state are not part of it.
struct TUndoSnapshot {
    uint32_t nProblem = 0; // the problem it belongs to: no other problem takes it back
    uint16_t wPlies = 1;
    std::array<uint8_t, 64> squares = {};
    std::string sDescription;
    std::map<std::string, TVariant> variants;
    std::set<std::string> tags;
};

TUndoSnapshot MakeUndoSnapshot(const TChessProblem& problem, const TChessboard& board);

// Whether two tag sets differ in size or in any tag.
bool TagSetsDiffer(const std::set<std::string>& a, const std::set<std::string>& b);

// The snapshot differs from the problem only in description or tags: it can
// be applied while a search of the problem runs, as the search reads neither.
bool IsOnlyTextChange(const TUndoSnapshot& snapshot, const TChessProblem& problem);

// The two histories of problem edits, newest at the back.
struct TEditHistory {
    std::deque<TUndoSnapshot> undo;
    std::deque<TUndoSnapshot> redo;

    // An edit is about to change the problem: its state before goes on the
    // undo history and what was undone can no longer be redone.
    void PushBeforeEdit(TUndoSnapshot snapshot)
    {
        redo.clear();
        undo.push_back(std::move(snapshot));
    }
    void Clear()
    {
        undo.clear();
        redo.clear();
    }
};

} // namespace ui
