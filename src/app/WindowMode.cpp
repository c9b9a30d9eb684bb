#include "app/WindowMode.h"

#include "ui/startup/Startup.h"

int RunWindowMode(int argc, char** argv, const std::string& file)
{
    return ui::RunWindowProgram(argc, argv, file);
}
