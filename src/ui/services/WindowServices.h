#pragma once
#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>
#include <string>

class QAction;
class QDialog;
class QMenu;
class QWidget;

// Everything the window asks the user through a modal call or reads from the
// desktop goes through this table, so that a test can answer every question.
// The defaults show real Qt dialogs owned by the main window.
namespace ui {

struct TWindowServices {
    // Flags and answers as platform/MessageBox.h; texts UTF-8.
    std::function<int(const std::string& text, const std::string& caption, unsigned flags)> messageBox;
    // The file chosen for the extension (without the dot), or empty when the
    // dialog was cancelled.
    std::function<std::string(const std::string& extension)> openFileName;
    std::function<std::string(const std::string& extension)> saveFileName;
    // The chosen action of a popup menu, or null.
    std::function<QAction*(QMenu& menu, QPoint globalPos)> popupMenu;
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    // Opens a web address in the user's browser.
    std::function<void(const std::string& url)> openUrl;
    // Opens a local file in the desktop's program for its type; false when
    // it could not (a missing file among others).
    std::function<bool(const std::string& path)> openFile;
    // Starts this program again on a problem file; false when it could not.
    std::function<bool(const std::string& problemFile)> startNewInstance;
    // Runs a modal dialog: its result code.
    std::function<int(QDialog& dialog)> runDialog;
};

// The services in force; all members are set.  Tests put their own in.
TWindowServices& WindowServices();
// The real dialogs, menus and desktop services.
TWindowServices DefaultWindowServices();
// The widget that owns the default dialogs (the main window, or none).
void SetDialogOwner(QWidget* owner);

// Puts the text on the clipboard.
void SetClipboardText(const std::string& text);
// The clipboard's text; when it holds none (a picture only), the user is
// told "No text data in clipboard" and the text is empty.
std::string ReadClipboardText();

// Routes the engine's message boxes (platform::ShowMessageBox) through the
// message-box service, on the GUI thread.
void InstallMessageBoxHandler();
// Lets the engine put a text on the clipboard (on the GUI thread, later).
void InstallClipboardWriter();
// Lets the engine ask whether Ctrl and Shift are held down.
void InstallKeyboardQuery();

// A dialog's tooltip broken into lines of at most 750 pixels in the tooltip
// font: a blank where a line would grow too wide becomes a line break, so the
// text keeps every character; a word wider than that stands on a line of its own.
QString WrapToolTip(const QString& text);

// "CP Files (*.cp)", "TMPREG Files (*.tmpReg)": the upper-case extension,
// " Files (*.", the extension and ")".
std::string FileDialogFilter(const std::string& extension);

} // namespace ui
