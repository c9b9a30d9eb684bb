#pragma once
#include <functional>

// Only the GUI thread touches widgets.  Other threads (the start-up thread,
// solving threads, progress reports) hand their window work over with these.
namespace ui {

// Records the calling thread as the GUI thread; called once after the
// application object exists.
void InitGuiDispatcher();
bool IsGuiThread();

// Runs the function on the GUI thread later; on the GUI thread itself it is
// queued too, so that a caller never re-enters the window.
void PostToGui(std::function<void()> fn);

// Runs the function on the GUI thread and waits until it has run: at once
// when called on the GUI thread.  Used where a thread needs an answer (a
// question to the user); a stop of the solving threads never uses it, so the
// GUI thread waiting for solving threads to end cannot deadlock on it.
// Returns false, without running the function, when the application is gone.
bool CallOnGui(const std::function<void()>& fn);

} // namespace ui
