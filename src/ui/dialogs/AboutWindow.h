#pragma once
#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

// The about window: the program's name, version and notes, with clickable
// web addresses.
namespace ui {

// "7.7.20".
std::string GetProgramVersionText();
std::string GetAboutText();

// The text cut before and after every web address ("http://" or "https://",
// any case, up to the next blank or line break).
std::vector<std::string> SplitTextAtUrls(const std::string& text);

class TAboutWindow : public QWidget {
public:
    explicit TAboutWindow(QWidget* owner);
    // The addresses and their areas as the last paint placed them.
    struct TLink {
        QRect rect;
        std::string url;
    };
    const std::vector<TLink>& Links() const { return m_Links; }
    // The picture's credit: the author's name as drawn, and the address it
    // opens (none: the name opens nothing).
    const TLink& CreditLink() const { return m_CreditLink; }
    // The right end of the text the last paint drew: lines wrap at words
    // within the window.
    int TextRight() const { return m_nTextRight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TLink* LinkAt(QPoint p) const;
    std::vector<TLink> m_Links;
    TLink m_CreditLink;
    int m_nTextRight = 0;
};

} // namespace ui
