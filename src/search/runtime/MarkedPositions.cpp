#include "search/runtime/MarkedPositions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace {

using TSquares = std::array<uint8_t, 64>;

std::mutex g_lock;
std::map<const TSearchProblem*, std::set<TSquares>> g_marked; // under g_lock
// How many problems hold marked positions: the trials ask without the lock
// while none does.
std::atomic<int> g_nMarkedProblems{0};

TSquares ToKey(const uint8_t* squares)
{
    TSquares key;
    std::copy(squares, squares + 64, key.begin());
    return key;
}

} // namespace

namespace marked_positions {

void Clear(const TSearchProblem* problem)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_marked.erase(problem) != 0)
        g_nMarkedProblems.fetch_sub(1);
}

void Add(const TSearchProblem* problem, const uint8_t* squares)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto [it, added] = g_marked.try_emplace(problem);
    if (added)
        g_nMarkedProblems.fetch_add(1);
    it->second.insert(ToKey(squares));
}

bool HasAny(const TSearchProblem* problem)
{
    if (g_nMarkedProblems.load() == 0)
        return false;
    std::lock_guard<std::mutex> lock(g_lock);
    return g_marked.count(problem) != 0;
}

bool Holds(const TSearchProblem* problem, const uint8_t* squares)
{
    if (g_nMarkedProblems.load() == 0)
        return false;
    const TSquares key = ToKey(squares);
    std::lock_guard<std::mutex> lock(g_lock);
    const auto it = g_marked.find(problem);
    return it != g_marked.end() && it->second.count(key) != 0;
}

} // namespace marked_positions
