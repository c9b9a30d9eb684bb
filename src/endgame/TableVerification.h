#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Verification of a type's table as the solve reads it: each of its files
// is held to its check record, and in the first one the loads take (the LZ4
// copy first) every stored mate length is compared with the one the entries
// of the positions a move later give.  Faults go to the
// failure list "PrecalcFailures<type>.txt" (second pass: "..._pass2.txt"),
// a line "index,placement,stored,recomputed" each (plies; -1 for an entry
// not generated).  A fixable one (nothing stored where a mate is found, or a
// shorter mate found) is written at once into the type's plain data file
// when fixing is on; that file's check record is then made anew, and the
// type's other files are made anew from it.  A file that fails its record
// is written anew from the checked table when its values hold no fault.

enum class TFixMode : uint8_t { Off, On, Ask };
enum class TSecondPass : uint8_t { No, Yes, Ask };

struct TVerifyRun {
    std::string m_sType;       // as the user wrote it
    bool m_bPartial = false;   // a table partly generated: no mate past its longest one counts as lost
    TFixMode m_fix = TFixMode::Off;
    TSecondPass m_secondPass = TSecondPass::No;
    std::string m_sListFolder; // the failure lists' folder; "" the current one
    unsigned m_nThreads = 0;   // 0: one per physical core
    std::atomic<uint8_t>* m_pCommand = nullptr; // 0 run, 1 and 2 pause, 3 stop
    std::function<void(const std::string& status)> m_progress;
    // The window's run: before it starts it asks about the options that slow
    // it down, an extra tables folder and, with m_fix Ask, the fixing
    // (Cancel asks at the first lost mate).  Otherwise those options are off
    // for the run and m_fix holds.
    bool m_bAsk = false;
};

struct TVerifyResult {
    // "Complete (n fault(s) found, f fixable, x fixed)" or "Cancelled"; a
    // table file that fails its check record is one fault, fixable (the file
    // written anew from the checked table) when the values hold no fault.
    std::string m_sStatus;
    std::vector<std::string> m_vFileFaults; // what is wrong with the files themselves
    // The check could not be made, or was cut short: the message to show as
    // it stands ("Check failed because of the following reason:\n..." for a
    // loop ended by a stop or an error).
    std::string m_sError;
    size_t m_nFaults = 0, m_nFixable = 0, m_nFixed = 0;
    size_t m_nListLinesSkipped = 0; // second pass: lines of the list that name no index of the table
    bool m_bCancelled = false; // stopped, or ended by an error in its loop
};

TVerifyResult VerifyPrecalculatedData(const TVerifyRun& run);

// The placement of a position as FEN writes it (ranks 8 to 1).
std::string FenPlacementOfSquares(const uint8_t* pSquares);
