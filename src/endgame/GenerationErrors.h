#pragma once
#include <string>
#include <vector>

// The texts of the errors of a table generation: emptied when a run starts,
// appended to by its workers, the first one shown when a level fails.
void ClearGenerationErrors();
void AddGenerationError(const std::string& text);
std::vector<std::string> GetGenerationErrors();
