#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

// Generates the tables of the given types into a folder, with the tables of
// the smaller types they need (those already in the folder are read, the
// others generated and saved first).  A table is written only once it is
// complete.  Returns "" or the reason the run failed.
struct TPrecalculateRun {
    std::vector<std::string> m_types; // as the user wrote them ("Qr", "KRk")
    std::string m_folder;
    unsigned m_nThreads = 0;          // 0: one per logical processor
    const std::atomic<bool>* m_pStop = nullptr;
    // One line per step: a level done, a table saved or read.
    std::function<void(const std::string& line)> m_progress;
};

std::string RunPrecalculation(const TPrecalculateRun& run);

// Checks the tables of the given types in the folder (the smaller tables
// they need are read from there too), one line per type:
// "Complete (n fault(s) found, f fixable, x fixed)"; with bFix the wrong
// values are replaced and the table written back.  Returns "" or the reason
// a check could not be made.
std::string RunTableVerification(const TPrecalculateRun& run, bool bFix);

// The types of a list written "Q,R,Qr" or "Q R Qr".
std::vector<std::string> SplitTypeList(const std::string& text);
