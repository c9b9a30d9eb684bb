#include "ui/services/WindowServices.h"

#include <QCoreApplication>
#include <QDialog>
#include <QProcess>

#include "platform/ProgramDirectory.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QStringList>
#include <QToolTip>
#include <QFileInfo>
#include <QUrl>

#include "platform/KeyboardState.h"
#include "platform/MessageBox.h"
#include "ui/services/DisplayTexts.h"
#include "ui/services/GuiDispatcher.h"
#include "ui/services/UiText.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

namespace ui {
namespace {

QPointer<QWidget> g_pOwner;

int ShowQtMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    QMessageBox box(g_pOwner.data());
    box.setWindowTitle(QString::fromStdString(caption));
    // Texts from files and the web are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    switch (flags & 0xF0) {
    case platform::MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case platform::MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case platform::MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case platform::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (flags & 0xF) {
    case platform::MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case platform::MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case platform::MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return platform::IDYES;
    case QMessageBox::No: return platform::IDNO;
    case QMessageBox::Cancel: return platform::IDCANCEL;
    default: return platform::IDOK;
    }
}

std::string AskFileName(const std::string& extension, bool bSave)
{
    QFileDialog dialog(g_pOwner.data());
    dialog.setNameFilter(QString::fromStdString(FileDialogFilter(extension)));
    if (bSave) {
        // Only a name to save gets the extension added; an open dialog
        // takes the file chosen as it is named.
        dialog.setDefaultSuffix(QString::fromStdString(extension));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

TWindowServices DefaultWindowServices()
{
    TWindowServices s;
    s.messageBox = ShowQtMessageBox;
    s.openFileName = [](const std::string& ext) { return AskFileName(ext, false); };
    s.saveFileName = [](const std::string& ext) { return AskFileName(ext, true); };
    s.popupMenu = [](QMenu& menu, QPoint pos) { return menu.exec(pos); };
    s.keyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    s.openUrl = [](const std::string& url) {
        // Only web addresses: nothing from a file may start a local program.
        const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
        if (address.isValid() && (address.scheme() == "https" || address.scheme() == "http"))
            QDesktopServices::openUrl(address);
    };
    s.openFile = [](const std::string& path) {
        const QString file = QString::fromStdString(path);
        return QFileInfo(file).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    s.runDialog = [](QDialog& dialog) { return dialog.exec(); };
    s.startNewInstance = [](const std::string& file) {
        // The path is one argument: nothing in it is read by a shell.
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), {QString::fromStdString(file)},
                                       QString::fromStdString(platform::GetProgramDirectory().string()));
    };
    return s;
}

TWindowServices& WindowServices()
{
    static TWindowServices s = DefaultWindowServices();
    return s;
}

void SetDialogOwner(QWidget* owner)
{
    g_pOwner = owner;
}

void InstallMessageBoxHandler()
{
    platform::SetMessageBoxHandler([](const std::string& text, const std::string& caption, unsigned flags) {
        int answer = platform::IDCANCEL;
        CallOnGui([&] { answer = WindowServices().messageBox(text, caption, flags); });
        return answer;
    });
}

void InstallKeyboardQuery()
{
    platform::SetControlShiftQuery([] {
        Qt::KeyboardModifiers held;
        CallOnGui([&] { held = QGuiApplication::queryKeyboardModifiers(); });
        return held.testFlag(Qt::ControlModifier) && held.testFlag(Qt::ShiftModifier);
    });
}

QString WrapToolTip(const QString& text)
{
    constexpr int kMaxTipWidth = 750;
    const QFontMetrics metrics(QToolTip::font());
    QStringList lines;
    for (const QString& line : text.split('\n')) {
        const QStringList words = line.split(' ');
        QString current = words.front();
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString longer = current + ' ' + words[i];
            if (!current.isEmpty() && metrics.horizontalAdvance(longer) > kMaxTipWidth) {
                lines.push_back(current);
                current = words[i];
            } else {
                current = longer;
            }
        }
        lines.push_back(current);
    }
    return lines.join('\n');
}

std::string FileDialogFilter(const std::string& extension)
{
    const std::string pattern = "*." + extension;
    return GetUpperCaseExtension(pattern) + " Files (" + pattern + ")";
}

} // namespace ui
