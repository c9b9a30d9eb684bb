#include "ui/helpers/DescriptionLine.h"

#include <QString>
#include <QStringList>

namespace ui {
namespace {

// Letters only, one inner hyphen allowed.
bool IsNameWord(const QString& w)
{
    if (w.isEmpty() || w.front() == '-' || w.back() == '-' || w.count('-') > 1)
        return false;
    for (const QChar c : w)
        if (!c.isLetter() && c != '-')
            return false;
    return true;
}

bool IsCapitalisedName(const QString& w)
{
    return IsNameWord(w) && w.front().isUpper();
}

} // namespace

std::string AbbreviateName(const std::string& text)
{
    const QString all = QString::fromStdString(text);
    const QStringList words = all.split(' ');
    int surname = -1;
    for (int i = static_cast<int>(words.size()) - 1; i >= 0 && surname < 0; --i)
        if (IsCapitalisedName(words[i]))
            surname = i;
    if (surname <= 0)
        return text;
    QString out;
    for (int i = 0; i < surname; ++i) {
        const QString& w = words[i];
        if (w.size() > 2 && IsCapitalisedName(w) && !w.contains('-'))
            out += QString(w.front()) + ". ";
        else if (!w.isEmpty())
            out += w + (w.endsWith(' ') ? "" : " ");
        else if (i == 0)
            out += " ";
    }
    for (int i = surname; i < words.size(); ++i)
        out += (i == surname ? "" : " ") + words[i];
    return out.toStdString();
}

std::string AbbreviateAuthors(const std::string& text)
{
    const QStringList parts = QString::fromStdString(text).split(',');
    QStringList out;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        bool bDigit = false;
        for (const QChar c : p)
            bDigit = bDigit || c.isDigit();
        if (bDigit) {
            for (int j = i; j < parts.size(); ++j)
                out << parts[j];
            break;
        }
        out << QString::fromStdString(AbbreviateName(p.toStdString()));
    }
    return out.join(',').toStdString();
}

} // namespace ui
