#include "ui/services/DisplayTexts.h"

#include "problems/ProblemCollection.h"
#include "ui/services/UiText.h"

#include <cstdio>

namespace ui {

std::string FormatTempRegisterCount(uint32_t n)
{
    char text[32] = {};
    if (n == 0)
        return {};
    if (n < 950)
        std::snprintf(text, sizeof text, "%u", n);
    else if (n < 10240)
        std::snprintf(text, sizeof text, "%0.1fk", static_cast<double>(static_cast<float>(n + 50) / 1024.0f));
    else if (n < 972800)
        std::snprintf(text, sizeof text, "%uk", n / 1024);
    else if (n < 10485760)
        std::snprintf(text, sizeof text, "%0.1fM",
                      static_cast<double>(static_cast<float>(n + 50000u) / 1048576.0f));
    else if (n < 996147200)
        std::snprintf(text, sizeof text, "%uM", n / 1048576);
    else
        std::snprintf(text, sizeof text, "%0.1fG", static_cast<double>(static_cast<float>(n) / 1073741824.0f));
    return text;
}

std::string FormatElapsedTime(int32_t seconds)
{
    char text[32] = {};
    if (seconds < 0)
        return {};
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string GetUpperCaseExtension(const std::string& fileName)
{
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

int64_t GetLastProblemNumber(const TProblemCollection& collection)
{
    if (collection.m_Collection.empty())
        return -1;
    return collection.m_Collection.rbegin()->first;
}

std::string AppendOpenFileHint(std::string text, size_t nProblems)
{
    if (nProblems < 10)
        text += Lang("\nPrzykładowe kompozycje znajdziesz w pliku sample_problems.cp (Ctrl+O lub z menu: Plik->Otwórz plik...)",
                     "\nYou can find sample compositions in file sample_problems.cp (Ctrl+O or from menu: File->Open file...)",
                     "\nПриклади композицій є у файлі sample_problems.cp (Ctrl+O або з меню: Файл->Відкрити файл...)");
    else
        text += Lang("\nZawartość pliku możesz przeszukać za pomocą Ctrl+F lub z menu: Problem -> Znajdź problem",
                     "\nYou can search the contents of the file using Ctrl+F or from menu: Problem -> Find problem",
                     "\nШукати у файлі можна за допомогою Ctrl+F або з меню: Задача -> Знайти задачу");
    return text;
}

std::string FormatOpenedFileStatus(size_t nProblems)
{
    std::string text = Lang("Otwarty plik zawiera ", "The opened file contains ", "Відкритий файл містить ");
    text += std::to_string(nProblems);
    text += Lang(" problem(ów) szachowych", " chess problem(s)", " шахових задач(і)");
    return AppendOpenFileHint(std::move(text), nProblems);
}

} // namespace ui
