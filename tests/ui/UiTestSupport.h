#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QImage>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/solvinghost/SolvingSessions.h"
#include "ui/services/WindowServices.h"

#include <functional>

class QDialog;

namespace uitest {

// The one application object of the test run, without a display.
QApplication& App();

// Scripted answers for every question the window asks; each question asked
// is recorded with its text.
struct TScript {
    std::deque<int> answers;         // message boxes; IDOK when none is left
    std::deque<std::string> files;   // file dialogs; empty (cancelled) when none is left
    std::vector<std::string> asked;  // texts of the boxes shown
    std::vector<std::string> dialogs; // "open:cp" / "save:cp"
    std::vector<std::string> urls;    // addresses the browser was asked to open
    std::vector<std::string> opened;  // local files the desktop was asked to open
    // Modal dialogs: what the user does in them (none: Escape).
    std::function<int(QDialog&)> dialog;
};
TScript& Script();

// Replaces the window's services; members left empty get the real ones.
void SetWindowServices(ui::TWindowServices services);
// Replaces the window's solving entry points; members left empty keep the
// ones in force.
void InstallSolvingEntryPoints(ui::TSolvingEntryPoints entries);
// The real sessions again.
void InstallDefaultSolvingEntryPoints();
// Installs services that answer from Script(); clears it.
void InstallScriptedServices();

// The status text the window shows.
std::string ShownStatusText();

// A dialog's control by its number ("1009", "501"), or null.
QWidget* ControlOf(const QWidget& dialog, int id);

// Saves the image as screens/<name>.png of the build tree; returns the path.
std::filesystem::path SaveGrab(const QImage& image, const std::string& name);

// A fresh temporary folder for one test.
std::filesystem::path TempFolder(const std::string& name);

// Runs the event loop until the predicate holds or the time is up.
template <class F>
bool WaitFor(F predicate, int nMilliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < nMilliseconds) {
        if (predicate())
            return true;
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return predicate();
}

} // namespace uitest
