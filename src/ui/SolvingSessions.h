#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

class TChessProblem;

namespace ui {

// How a solve is started.
enum class TSolveKind : uint8_t { Normal, BruteForce, HybridBruteForce, MainVariant };

// The window's way into the solving sessions.  The program installs the real
// entry points at start-up; tests install fakes.  start returns false when no
// solve was started.  stop asks every thread of the problem's solve to end
// and returns at once; liveThreads counts the solving threads of all
// problems that have not ended yet, so that nothing a thread may still use
// is deleted before it reaches 0.
struct TSolvingEntryPoints {
    std::function<bool(TChessProblem& problem, bool bAllSolutions, TSolveKind kind)> start;
    std::function<void(TChessProblem& problem)> stop;
    std::function<int()> liveThreads;
};

TSolvingEntryPoints& SolvingEntryPoints();
// Members left empty keep the entry points in force.
void InstallSolvingEntryPoints(TSolvingEntryPoints entries);

// Which problems are being solved and which were asked to stop.  Solving
// threads mark their problem at start and end; the window reads the sets.
class TSolvingSets {
public:
    void MarkSolving(uint32_t nProblem, bool bOn);
    void MarkStopRequested(uint32_t nProblem, bool bOn);
    bool IsSolving(uint32_t nProblem) const;
    bool IsStopRequested(uint32_t nProblem) const;
    bool AnySolving() const;
    size_t SolvingCount() const;
    std::set<uint32_t> Solving() const;

private:
    mutable std::mutex m_mtx;
    std::set<uint32_t> m_Solving;
    std::set<uint32_t> m_StopRequested;
};

TSolvingSets& SolvingSets();

} // namespace ui
