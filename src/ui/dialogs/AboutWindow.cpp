#include "ui/dialogs/AboutWindow.h"

#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>

namespace ui {
namespace {

const QColor Background(173, 216, 230);
const QRect TextBox(QPoint(20, 10), QPoint(645, 519));

bool IsUrl(const std::string& segment)
{
    std::string upper = segment.substr(0, 8);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper.rfind("HTTPS://", 0) == 0 || upper.rfind("HTTP://", 0) == 0;
}

} // namespace

std::string GetProgramVersionText()
{
    return "7.7.20";
}

std::string GetAboutText()
{
    return "Torvale\nA solver of orthodox chess problems, above all long direct mates\nVer. " + GetProgramVersionText() +
           " rev. 993 64bit (" __DATE__ " " __TIME__ ")\n\n"
           "From version 3.0, support for the Ukrainian language has been added - it is a symbolic gesture of "
           "solidarity in extremely difficult times for the Ukrainian people.\n\n"
           "Engine robustness validated with GoogleTest\nhttps://github.com/google/googletest";
}

std::vector<std::string> SplitTextAtUrls(const std::string& text)
{
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    std::vector<std::string> segments;
    size_t from = 0;
    while (true) {
        const size_t https = upper.find("HTTPS://", from), http = upper.find("HTTP://", from);
        const size_t start = std::min(https, http);
        if (start == std::string::npos)
            break;
        segments.push_back(text.substr(from, start - from));
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = text.size();
        segments.push_back(text.substr(start, end - start));
        from = end;
    }
    if (from < text.size() || segments.empty())
        segments.push_back(text.substr(from));
    return segments;
}

TAboutWindow::TAboutWindow(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setWindowTitle(QString::fromStdString(Lang("O programie", "About", "Про програму")));
    setFixedSize(660, 520);
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose);
}

void TAboutWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height();
    m_Links.clear();
    m_nTextRight = 0;
    // Segments follow each other: the next starts on the line where the last
    // ended; a word that would pass the box's right edge starts a new line.
    int top = TextBox.top(), x = TextBox.left();
    for (const std::string& segment : SplitTextAtUrls(GetAboutText())) {
        const QString text = QString::fromStdString(segment);
        const bool bUrl = IsUrl(segment);
        painter.setPen(bUrl ? QColor(0, 0, 255) : QColor(96, 96, 255));
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                top += lineHeight;
                x = TextBox.left();
            }
            // An address is one word; other text breaks after its blanks.
            const QStringList words = bUrl ? QStringList{lines[i]} : lines[i].split(QRegularExpression("(?<= )"));
            for (const QString& word : words) {
                const int width = metrics.horizontalAdvance(word);
                if (x > TextBox.left() && x + width > TextBox.right()) {
                    top += lineHeight;
                    x = TextBox.left();
                }
                const QRect area(x, top, width, lineHeight);
                painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, word);
                if (bUrl) {
                    painter.drawLine(area.bottomLeft(), area.bottomRight());
                    m_Links.push_back({area, segment});
                }
                x += width;
                m_nTextRight = std::max(m_nTextRight, x - (word.endsWith(' ') ? metrics.horizontalAdvance(' ') : 0));
            }
        }
    }
}

const TAboutWindow::TLink* TAboutWindow::LinkAt(QPoint p) const
{
    for (const TLink& link : m_Links)
        if (link.rect.contains(p))
            return &link;
    return nullptr;
}

void TAboutWindow::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(LinkAt(event->position().toPoint()) != nullptr ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TAboutWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (const TLink* link = LinkAt(event->position().toPoint()))
        WindowServices().openUrl(link->url);
}

void TAboutWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

} // namespace ui
