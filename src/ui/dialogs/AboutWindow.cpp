#include "ui/dialogs/AboutWindow.h"

#include "settings/Options.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>

namespace ui {
namespace {

const QColor Background(173, 216, 230);
const QRect TextBox(QPoint(340, 10), QPoint(645, 519));
constexpr int PictureWidth = 332, PictureHeight = 480;
const QPoint CreditAt(150, 450);
const char* const PictureAuthor = "Torvale";

// The picture beside the text: a board in the evening light, drawn once.
const QImage& AboutPicture()
{
    static const QImage picture = [] {
        QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, PictureHeight);
        sky.setColorAt(0, QColor(24, 32, 72));
        sky.setColorAt(1, QColor(96, 64, 112));
        painter.fillRect(image.rect(), sky);
        constexpr int square = 36, left = (PictureWidth - 8 * square) / 2, top = 96;
        for (int rank = 0; rank < 8; ++rank)
            for (int file = 0; file < 8; ++file)
                painter.fillRect(left + file * square, top + rank * square, square, square,
                                 (rank + file) % 2 == 0 ? QColor(240, 217, 181) : QColor(140, 92, 60));
        painter.setPen(QColor(230, 230, 240));
        QFont font("DejaVu Sans", 28);
        painter.setFont(font);
        // The two kings of a long direct mate: White's from afar, Black's in
        // his corner.
        painter.drawText(QRect(left + 4 * square, top + 5 * square, square, square), Qt::AlignCenter,
                         QString::fromUtf8("\u265A"));
        painter.setPen(QColor(16, 16, 16));
        painter.drawText(QRect(left + 7 * square, top, square, square), Qt::AlignCenter, QString::fromUtf8("\u265A"));
        return image;
    }();
    return picture;
}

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
    std::string text = "Torvale\nA solver of orthodox chess problems, above all long direct mates\nVer. " +
                       GetProgramVersionText() + " rev. 993 64bit for (at least) Vista (" __DATE__ " " __TIME__ ")\n\n";
    if (!WebSiteAddress.empty())
        text += WebSiteAddress + "\n";
    text += "Contact: " + (ContactAddress.empty() ? std::string("through the web site") : ContactAddress) +
            " - every message is read, though an answer may take some days.\n\n"
            "From version 3.0, support for the Ukrainian language has been added - it is a symbolic gesture of "
            "solidarity in extremely difficult times for the Ukrainian people.\n\n"
            "Engine robustness validated with GoogleTest\nhttps://github.com/google/googletest";
    return text;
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
    painter.drawImage(QPoint(0, 0), AboutPicture());
    // The picture's credit over it, the author's name underlined as a link.
    QFont credit("Arial");
    credit.setPixelSize(16);
    credit.setItalic(true);
    painter.setFont(credit);
    painter.setPen(Qt::white);
    const QFontMetrics creditMetrics(credit);
    const QString prefix = "Image by ", line = prefix + PictureAuthor;
    const int creditHeight = creditMetrics.height();
    painter.drawText(QRect(CreditAt, QSize(creditMetrics.horizontalAdvance(line), creditHeight)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
    const int nameLeft = CreditAt.x() + creditMetrics.horizontalAdvance(prefix);
    const int lineRight = CreditAt.x() + creditMetrics.horizontalAdvance(line);
    painter.drawLine(nameLeft, CreditAt.y() + creditHeight, lineRight, CreditAt.y() + creditHeight);
    m_CreditLink = {QRect(QPoint(nameLeft, CreditAt.y()), QPoint(lineRight - 1, CreditAt.y() + creditHeight)),
                    WebSiteAddress};
}

const TAboutWindow::TLink* TAboutWindow::LinkAt(QPoint p) const
{
    // Bottom edges count as inside, right edges do not.
    const auto holds = [p](const QRect& r) {
        return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom() + 1;
    };
    for (const TLink& link : m_Links)
        if (holds(link.rect))
            return &link;
    if (!m_CreditLink.url.empty() && holds(m_CreditLink.rect))
        return &m_CreditLink;
    return nullptr;
}

void TAboutWindow::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(LinkAt(event->position().toPoint()) != nullptr ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TAboutWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton)
        return;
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
