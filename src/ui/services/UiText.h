#pragma once
#include <string>

// Captions and recurring texts of the window in the language in force.
namespace ui {

std::string CaptionInformation();
std::string CaptionQuestion();
std::string CaptionError();
std::string CaptionWarning();
std::string CaptionErrorOccurred(); // "An error occurred"
std::string Lang(const char* polish, const char* english, const char* ukrainian);

} // namespace ui
