#include "UiTestSupport.h"

#include "ui/solvinghost/ProgressDisplay.h"

#include <QDialog>

#include "platform/MessageBox.h"
#include "ui/services/GuiDispatcher.h"

#include <QDir>
#include <cstdlib>

namespace uitest {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* a = new QApplication(argc, argv);
        ui::InitGuiDispatcher();
        return a;
    }();
    return *app;
}

TScript& Script()
{
    static TScript script;
    return script;
}

void SetWindowServices(ui::TWindowServices services)
{
    const ui::TWindowServices d = ui::DefaultWindowServices();
    auto keep = [](auto& mine, const auto& real) {
        if (!mine)
            mine = real;
    };
    keep(services.messageBox, d.messageBox);
    keep(services.openFileName, d.openFileName);
    keep(services.saveFileName, d.saveFileName);
    keep(services.popupMenu, d.popupMenu);
    keep(services.keyboardModifiers, d.keyboardModifiers);
    keep(services.openUrl, d.openUrl);
    keep(services.runDialog, d.runDialog);
    keep(services.openFile, d.openFile);
    keep(services.startNewInstance, d.startNewInstance);
    ui::WindowServices() = std::move(services);
}

void InstallSolvingEntryPoints(ui::TSolvingEntryPoints entries)
{
    ui::TSolvingEntryPoints& in = ui::SolvingEntryPoints();
    if (entries.start)
        in.start = std::move(entries.start);
    if (entries.stop)
        in.stop = std::move(entries.stop);
    if (entries.liveThreads)
        in.liveThreads = std::move(entries.liveThreads);
}

void InstallDefaultSolvingEntryPoints()
{
    ui::SolvingEntryPoints() = ui::DefaultSolvingEntryPoints();
}

void InstallScriptedServices()
{
    App();
    Script() = TScript{};
    ui::TWindowServices s;
    s.messageBox = [](const std::string& text, const std::string&, unsigned) {
        Script().asked.push_back(text);
        if (Script().answers.empty())
            return static_cast<int>(platform::IDOK);
        const int answer = Script().answers.front();
        Script().answers.pop_front();
        return answer;
    };
    auto file = [](const char* kind) {
        return [kind](const std::string& ext) {
            Script().dialogs.push_back(std::string(kind) + ":" + ext);
            if (Script().files.empty())
                return std::string();
            std::string f = Script().files.front();
            Script().files.pop_front();
            return f;
        };
    };
    s.openFileName = file("open");
    s.saveFileName = file("save");
    s.popupMenu = [](QMenu&, QPoint) { return static_cast<QAction*>(nullptr); };
    s.keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
    s.openUrl = [](const std::string& url) { Script().urls.push_back(url); };
    s.openFile = [](const std::string& path) {
        Script().opened.push_back(path);
        return true;
    };
    s.startNewInstance = [](const std::string& file) {
        Script().dialogs.push_back("instance:" + file);
        return true;
    };
    s.runDialog = [](QDialog& d) { return Script().dialog ? Script().dialog(d) : static_cast<int>(QDialog::Rejected); };
    SetWindowServices(s);
    ui::InstallMessageBoxHandler();
}

std::string ShownStatusText()
{
    return ui::ProgressDisplay().Snapshot().sStatusText;
}

QWidget* ControlOf(const QWidget& dialog, int id)
{
    return dialog.findChild<QWidget*>(QString::number(id));
}

std::filesystem::path SaveGrab(const QImage& image, const std::string& name)
{
    const std::filesystem::path folder = TORVALE_SCREENS_DIR;
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    image.save(QString::fromStdString(path.string()));
    return path;
}

std::filesystem::path TempFolder(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("torvale_ui_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace uitest

// fontconfig keeps its caches for the life of the process; under the leak
// checker they would count as leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
