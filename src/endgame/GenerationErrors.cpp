#include "endgame/GenerationErrors.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::vector<std::string> g_errors; // under g_mutex

} // namespace

void ClearGenerationErrors()
{
    std::lock_guard lock(g_mutex);
    g_errors.clear();
}

void AddGenerationError(const std::string& text)
{
    std::lock_guard lock(g_mutex);
    g_errors.push_back(text);
}

std::vector<std::string> GetGenerationErrors()
{
    std::lock_guard lock(g_mutex);
    return g_errors;
}
