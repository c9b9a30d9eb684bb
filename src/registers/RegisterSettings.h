#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "board/node/SolvingControl.h"

class TChessboard;

// Solving mode bits (m_byMode); the values in use are 1, 5, 2 and 6.
enum : uint8_t {
    MODE_FIRST_SOLUTION = 0x1,
    MODE_ALL_SOLUTIONS = 0x2,
    MODE_MULTITHREADED = 0x4,
    MODE_KEEP_ONCE = 0x8, // the next preparation takes the mode over unchanged
};

// What the registers need of the problem that owns them: its solving-control
// block (a register gives up long work when every worker is told to stop),
// its safe mode (no repair of incoherent entries during the first passes),
// and the facts the autosave writes down.  The problem object derives from
// this record and keeps it current.
class TRegisterSettings : public TSolvingControl {
public:
    // A worker's relaxation may switch it on while others read it.
    std::atomic<uint8_t> m_bSafeMode{0};
    // Stipulation in plies: 2n - 1 for #n, 2n + 1 for s#n, 255 for none.
    uint16_t m_wPlies = 3;
    TChessboard* m_pStartBoard = nullptr; // owned by the problem, with its search context
    uint8_t m_byMode = MODE_FIRST_SOLUTION;
    uint8_t m_byHybridPhase = 0;
    uint8_t m_bBruteForce = 0;
    std::atomic<uint8_t> m_bSolveRunning{0};
    std::atomic<uint32_t> m_nLastCleanupTick{0};
    // The register's root position changed; the solved-problems files are
    // read when the solve starts.
    std::atomic<uint8_t> m_bRegisterRootChanged{0};

    // The window edits the description while solving threads put it into
    // their reports and logs: each side takes or replaces it whole, under
    // its lock, and a reader keeps its own copy.
    std::string GetDescription() const
    {
        std::lock_guard<std::mutex> lock(m_mtxDescription);
        return m_sDescription;
    }
    void SetDescription(std::string description)
    {
        std::lock_guard<std::mutex> lock(m_mtxDescription);
        m_sDescription = std::move(description);
    }

private:
    mutable std::mutex m_mtxDescription;
    std::string m_sDescription;
};
