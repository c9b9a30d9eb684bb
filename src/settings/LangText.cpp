#include "settings/LangText.h"

#include "settings/Options.h"

namespace {

template <class TText>
TText PickLangText(TText polish, TText english, TText ukrainian)
{
    switch (LanguageId.load(std::memory_order_relaxed)) {
    case 0: return polish;
    case 2: return ukrainian;
    default: return english;
    }
}

} // namespace

const char* GetLangText(const char* polish, const char* english, const char* ukrainian)
{
    return PickLangText(polish, english, ukrainian);
}

std::string_view GetLangText(std::string_view polish, std::string_view english, std::string_view ukrainian)
{
    return PickLangText(polish, english, ukrainian);
}

const char* CaptionInformationText() { return GetLangText("Informacja", "Information", "Інформація"); }
const char* CaptionQuestionText() { return GetLangText("Pytanie", "Question", "Питання"); }
const char* CaptionErrorText() { return GetLangText("Błąd", "Error", "Помилка"); }
const char* CaptionWarningText() { return GetLangText("Ostrzeżenie", "Warning", "Попередження"); }
