#include "ui/UiText.h"

#include "settings/LangText.h"

namespace ui {

std::string Lang(const char* polish, const char* english, const char* ukrainian)
{
    return GetLangText(polish, english, ukrainian);
}

std::string CaptionInformation()
{
    return Lang("Informacja", "Information", "Інформація");
}

std::string CaptionQuestion()
{
    return Lang("Pytanie", "Question", "Питання");
}

std::string CaptionError()
{
    return Lang("Błąd", "Error", "Помилка");
}

std::string CaptionWarning()
{
    return Lang("Ostrzeżenie", "Warning", "Попередження");
}

std::string CaptionErrorOccurred()
{
    return Lang("Wystąpił błąd", "An error occurred", "Сталася помилка");
}

} // namespace ui
