#include "ui/services/UiText.h"

#include "settings/LangText.h"

namespace ui {

std::string Lang(const char* polish, const char* english, const char* ukrainian)
{
    return GetLangText(polish, english, ukrainian);
}

std::string CaptionInformation()
{
    return CaptionInformationText();
}

std::string CaptionQuestion()
{
    return CaptionQuestionText();
}

std::string CaptionError()
{
    return CaptionErrorText();
}

std::string CaptionWarning()
{
    return CaptionWarningText();
}

std::string CaptionErrorOccurred()
{
    return Lang("Wystąpił błąd", "An error occurred", "Сталася помилка");
}

} // namespace ui
