#include "endgame/ToolRunSettings.h"

#include "platform/MessageBox.h"

const char* const PACKED_ACCESS_QUESTION =
    "Option to use compressed data \"random access\" (ini: UseDataPackedForRandomAccess) is on - it slows down data "
    "generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL, to continue with changed setting to force unpack "
    "data to memory (for better performance)";

bool AskToolRunOptions(const TToolQuestion& ask, const std::string& diskQuestion, uint8_t& packed, bool& disk)
{
    const unsigned flags = platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION;
    if (packed != 0) {
        const int a = ask(PACKED_ACCESS_QUESTION, flags);
        if (a == platform::IDNO)
            return false;
        if (a == platform::IDCANCEL)
            packed = 0;
    }
    if (disk) {
        const int a = ask(diskQuestion, flags);
        if (a == platform::IDNO)
            return false;
        if (a == platform::IDCANCEL)
            disk = false;
    }
    if (!PrecalcPath.empty() &&
        ask("There is an additional PrecalcPath = " + PrecalcPath + "\nDo you want to continue?",
            platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDNO)
        return false;
    return true;
}
