#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Verification of a type's table: every stored mate length is compared with
// the one the entries of the positions a move later give.  Faults go to the
// failure list "PrecalcFailures<type>.txt" (second pass: "..._pass2.txt"),
// a line "index,placement,stored,recomputed" each (plies; -1 for an entry
// not generated); a fixable one (nothing stored where a mate is found, or a
// shorter mate found) is written into the table's data file when fixing is
// on.

enum class TFixMode : uint8_t { Off, On, Ask };
enum class TSecondPass : uint8_t { No, Yes, Ask };

struct TVerifyRun {
    std::string m_sType;       // as the user wrote it
    bool m_bPartial = false;   // a table still being generated: no mate past its longest one counts
    TFixMode m_fix = TFixMode::Off;
    TSecondPass m_secondPass = TSecondPass::No;
    std::string m_sListFolder; // the failure lists' folder; "" the current one
    unsigned m_nThreads = 0;   // 0: one per physical core
    std::atomic<uint8_t>* m_pCommand = nullptr; // 0 run, 1 and 2 pause, 3 stop
    std::function<void(const std::string& status)> m_progress;
};

struct TVerifyResult {
    std::string m_sStatus; // "Complete (n fault(s) found, f fixable, x fixed)" or "Cancelled"
    std::string m_sError;  // the check could not be made
    size_t m_nFaults = 0, m_nFixable = 0, m_nFixed = 0;
    size_t m_nListLinesSkipped = 0; // second pass: lines of the list that name no index of the table
    bool m_bCancelled = false;
};

TVerifyResult VerifyPrecalculatedData(const TVerifyRun& run);

// The placement of a position as FEN writes it (ranks 8 to 1).
std::string FenPlacementOfSquares(const uint8_t* pSquares);
