// The Help menu's files and page: the readme and the quick-start picture
// that ship beside the program, and the FAQ page of the web site; the sample
// collection of the File menu.
#include "ui/window/MainWindow.h"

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

std::string GetDefaultProblemFilePath()
{
    return (platform::GetProgramDirectory() / "myChessProblems.cp").string();
}

std::string GetSampleProblemFilePath()
{
    return (platform::GetProgramDirectory() / "sample_problems.cp").string();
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
