#pragma once
#include <cstdint>
#include <string>

class TProblemCollection;

// Short texts of the window that depend on nothing but their arguments.
namespace ui {

// The temporary register's size for the status line: "" for 0, "950" ...,
// "1.0k", "10k", "1.0M", "10M", "1.0G".
std::string FormatTempRegisterCount(uint32_t n);
// "m:ss" below an hour, "h:mm:ss" from an hour on; empty for a negative value.
std::string FormatElapsedTime(int32_t seconds);
// The characters after the name's last '.', a-z made A-Z; empty without a dot.
std::string GetUpperCaseExtension(const std::string& fileName);
// The largest problem number of the collection, -1 when it is empty.
int64_t GetLastProblemNumber(const TProblemCollection& collection);
// "The opened file contains N chess problem(s)" and the hint line.
std::string FormatOpenedFileStatus(size_t nProblems);
// Appends the sample-file hint (fewer than 10 problems) or the find hint.
std::string AppendOpenFileHint(std::string text, size_t nProblems);

} // namespace ui
