#pragma once
#include <atomic>
#include <cstdint>

#include "board/node/Locks.h"
#include "board/node/Move.h"

// Commands of the solving-control block.
enum : uint8_t {
    CMD_RUN = 0,
    CMD_PAUSE = 1,
    CMD_JUMP = 2,
    CMD_STOP = 3,
};

// The selector that addresses a command to every worker.
constexpr int16_t ALL_WORKERS = -1;

// The block through which the window and the engine's threads steer a running
// solve of a problem.  Command and selector are written only under the spin
// flag, the selector first, so that a reader seeing a new command also sees
// its selector; readers may poll both without the flag and confirm under it.
// The saved and jump members are read and written under the flag.
class TSolvingControl {
public:
    // Set when the solve was stopped from outside; read after the solve.
    std::atomic<uint8_t> m_bStopRequested{0};
    // Set by a jump, before its command: the nodes it passes answer without a
    // search (a skipped White move counts as failed, a skipped Black reply as
    // mated).  From then on the solve proves nothing: no result is stored,
    // and what it finds is reported as not proved.  Cleared when a solve
    // starts.
    std::atomic<uint8_t> m_bLineSkipped{0};
    TSpinFlag m_SpinFlag;
    std::atomic<uint8_t> m_nCommand{CMD_RUN};
    std::atomic<int16_t> m_shSelector{ALL_WORKERS};
    // 1 while no search of the problem's solve routine is in progress.
    std::atomic<uint8_t> m_bSolveIdle{1};
    uint16_t m_wSavedCommand = CMD_RUN;
    int16_t m_shSavedSelector = ALL_WORKERS;
    uint16_t m_wJumpLevel = 0;   // remaining plies of the node where the jump acts
    uint8_t m_byJumpManner = 0;  // 0 keep the order, 1 swap with the next move, 2 move to the end
    uint8_t m_byJumpCount = 0;   // moves to advance; 0: to m_JumpMove
    TMove m_JumpMove = {};

    TSolvingControl() = default;
    TSolvingControl(const TSolvingControl&) = delete;
    TSolvingControl& operator=(const TSolvingControl&) = delete;

    // The spin flag: held only for a read-check-write of the block.
    void LockSpin() { m_SpinFlag.Acquire(); }
    void UnlockSpin() { m_SpinFlag.Release(); }

    // Writes selector and command unless a stop is in force; a stop is never
    // replaced here.
    bool SetCommand(uint8_t nCommand, int16_t shSelector);
    // Only raises the command: refused when the command in force is higher,
    // or equal and addressed to another worker than a new selector other than
    // ALL_WORKERS.
    bool RaiseCommand(uint8_t nCommand, int16_t shSelector);
    // A stop for every worker; never refused.
    void Cancel();
    // A pending jump becomes run; any other command stays.
    void ClearJumpCommand();
    // Run, whatever is in force: only for the start of a solve or of a
    // preparation, before any worker exists, when an earlier solve's stop
    // must go.
    void ResetToRun();
    // Under the spin flag: a stop with its selector, which reaches the
    // follower's block too when it is for every worker.
    void StoreStopLocked(int16_t shSelector);
    // Makes pFollower (or nobody) the block of a copy of the problem that
    // works for this solve (the heuristics probe): every later stop for all
    // workers reaches it at once, and so does one in force now.  Returns the
    // follower it replaces.
    TSolvingControl* SetStopFollower(TSolvingControl* pFollower);

    // Whether the command in force (not run) is addressed to this worker.
    bool CommandAppliesTo(int16_t nWorkerId) const
    {
        return m_nCommand.load() != CMD_RUN && SelectorAddresses(nWorkerId);
    }
    // A jump or a stop addressed to this worker: the commands that end a
    // search; a pause only holds it.
    bool JumpOrStopAppliesTo(int16_t nWorkerId) const
    {
        return m_nCommand.load() >= CMD_JUMP && SelectorAddresses(nWorkerId);
    }
    bool StopAppliesTo(int16_t nWorkerId) const { return m_nCommand.load() == CMD_STOP && SelectorAddresses(nWorkerId); }
    // A stop addressed to every worker (the whole solve ends), not to one.
    bool StopsAll() const { return m_nCommand.load() == CMD_STOP && m_shSelector.load() == ALL_WORKERS; }

private:
    // Under the spin flag.
    TSolvingControl* m_pStopFollower = nullptr;

    bool SelectorAddresses(int16_t nWorkerId) const
    {
        const int16_t shSelector = m_shSelector.load();
        return shSelector == ALL_WORKERS || shSelector == nWorkerId;
    }
};
