#pragma once
#include <functional>
#include <string>

namespace platform {

// The window installs the writer that puts a text on the clipboard; without
// one (headless runs, tests) a copy does nothing.
using TClipboardWriter = std::function<void(const std::string& text)>;

void SetClipboardWriter(TClipboardWriter writer);
// Hands the text to the writer; any thread may call it, and it never waits
// for the window.
void CopyTextToClipboard(const std::string& text);

} // namespace platform
