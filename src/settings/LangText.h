#pragma once
#include <string_view>

// The text of the language in force (LanguageId): Polish for 0, Ukrainian for
// 2, English for every other value.  The chosen text is returned as passed.
const char* GetLangText(const char* polish, const char* english, const char* ukrainian);
std::string_view GetLangText(std::string_view polish, std::string_view english, std::string_view ukrainian);

// Captions of messages to the user, in the language in force.
const char* CaptionInformationText();
const char* CaptionQuestionText();
const char* CaptionErrorText();
const char* CaptionWarningText();
