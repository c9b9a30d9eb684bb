// The Help menu's files and page: the readme and the quick-start picture
// that ship beside the program, and the FAQ page of the web site; the sample
// collection of the File menu.
#include "ui/window/MainWindow.h"

#include <QCoreApplication>

#include <filesystem>

#include "platform/ProgramDirectory.h"
#include "settings/Options.h"
#include "ui/services/WindowServices.h"

namespace ui {

namespace {

bool OpenProgramFile(const char* name)
{
    return WindowServices().openFile((platform::GetProgramDirectory() / name).string());
}

} // namespace

std::string SampleProblemFilePath()
{
    const std::filesystem::path own = platform::GetProgramDirectory() / "sample_problems.cp";
    std::error_code error;
    if (std::filesystem::is_regular_file(own, error))
        return own.string();
    // The collection the build puts beside the program's executable.
    const std::filesystem::path shipped =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "sample_problems.cp";
    if (std::filesystem::is_regular_file(shipped, error))
        return shipped.string();
    return own.string();
}

bool TMainWindow::OpenReadme()
{
    return OpenProgramFile("readme.txt");
}

bool TMainWindow::OpenHelpImage()
{
    return OpenProgramFile("help.png");
}

void TMainWindow::OpenFaqPage()
{
    if (!FaqPageAddress.empty())
        WindowServices().openUrl(FaqPageAddress);
}

} // namespace ui
