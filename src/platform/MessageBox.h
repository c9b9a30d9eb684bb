#pragma once
#include <functional>
#include <string>

namespace platform {

// Kinds and answers of a message to the user.  The window installs a handler
// that shows a real box on the GUI thread; without one (headless runs, tests)
// the message goes to standard error and the default answer is returned.
enum TMessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum TMessageBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// Texts are UTF-8.
using TMessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

void SetMessageBoxHandler(TMessageBoxHandler handler);
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);
// A message that needs no answer, from a thread that must not wait for the
// user (a search, a writer holding a lock): shown on a thread of its own
// when a handler is installed, written at once otherwise.
void PostMessageBox(const std::string& text, const std::string& caption, unsigned flags);

} // namespace platform
