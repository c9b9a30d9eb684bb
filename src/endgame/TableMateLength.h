#pragma once
#include <cstdint>
#include <memory>

class TGlobalRegister;

// The mate length of a table's White-to-move entry recomputed from the
// entries of the positions one White move and one Black reply later, as the
// verification of a table asks for it.  The searches own that computation
// and its node stacks; the program installs a maker of workers at start-up,
// and the verification takes one worker per thread of its loop.
class TTableMateLengthWorker {
public:
    virtual ~TTableMateLengthWorker() = default;
    // In plies (1 mate in one, 3 in two, ...), 0 no mate; -1 when the index
    // is no position of the table with White to move (no placement, or Black
    // in check).  Throws the text "Register not found or loaded for position
    // <placement> !" as a std::string when a successor's table is missing
    // and its material decides nothing.
    virtual int MateLengthOfIndex(const TGlobalRegister& table, uint64_t index) = 0;
};

using TTableMateLengthWorkerMaker = std::unique_ptr<TTableMateLengthWorker> (*)();

// Installed once at start-up; null (the default) leaves the verification
// unable to check a value, which it reports as an error.
void InstallTableMateLength(TTableMateLengthWorkerMaker maker);
TTableMateLengthWorkerMaker GetTableMateLength();
