#include "ui/helpers/DescriptionLine.h"

#include <QString>
#include <QStringList>

#include <algorithm>

#include "platform/CodePoints.h"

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

namespace {

// The second character is a full stop ("J. Kowalski").
bool SecondIsFullStop(const std::string& text)
{
    const std::string_view first = platform::CutToCodePoints(text, 1);
    return first.size() < text.size() && text[first.size()] == '.';
}

} // namespace

std::string JoinDescriptionTokens(std::vector<TDescriptionSegment>& tokens, bool bKeepLinkLabels)
{
    std::string joined;
    bool bLinkSeen = false;
    for (TDescriptionSegment& token : tokens) {
        if (!token.m_sAddress.empty()) {
            if (!bKeepLinkLabels)
                token.m_sText = std::string(platform::CutToCodePoints(token.m_sText, 1)) + "...";
            bLinkSeen = true;
        } else if (!bLinkSeen) {
            std::string shorter = AbbreviateAuthors(token.m_sText);
            if (platform::CountCodePoints(shorter) < platform::CountCodePoints(token.m_sText)) {
                token.m_sThird = token.m_sText;
                token.m_sText = std::move(shorter);
            }
        }
        joined += token.m_sText;
    }
    return joined;
}

std::string FitDescriptionLine(const std::string& description, const TTextWidth& width, int available,
                               std::vector<TDescriptionSegment>* tokens)
{
    std::string text = description;
    bool bAbbreviated = false, bLabelsShortened = false;
    while (true) {
        if (width(text) <= available) {
            // The links made short left room: the first author's name may
            // be written out again.
            if (bLabelsShortened && SecondIsFullStop(text) && !SecondIsFullStop(description) && tokens &&
                tokens->size() >= 2 && !tokens->front().m_sThird.empty()) {
                TDescriptionSegment& first = tokens->front();
                if (text.compare(0, first.m_sText.size(), first.m_sText) == 0) {
                    std::string longer = first.m_sThird + text.substr(first.m_sText.size());
                    if (width(longer) <= available) {
                        first.m_sText = first.m_sThird;
                        return longer;
                    }
                }
            }
            return text;
        }
        if (!bAbbreviated) {
            // The tokens carry the abbreviations from now on; the text
            // measured stays as it is.
            bAbbreviated = true;
            if (tokens)
                JoinDescriptionTokens(*tokens, true);
        }
        int excess = width(text) - available;
        size_t length = platform::CountCodePoints(text);
        while (length > 6) {
            length = std::max<size_t>(6, length - std::min<size_t>(length, static_cast<size_t>(excess + 6) / 7));
            text = std::string(platform::CutToCodePoints(text, length));
            excess = width(text + "...") - available;
            if (excess <= 0)
                break;
        }
        text += "...";
        if (!tokens || UpdateDescriptionSegments(*tokens, text, bLabelsShortened))
            return text;
        // A link would be cut away: every link is shortened instead.
        text = JoinDescriptionTokens(*tokens, false);
        bLabelsShortened = true;
    }
}

} // namespace ui
