#pragma once
// The main window's own 30-pixel title strip: its layout, its painting and the rule of its two
// buttons (a button acts only when the press and the release both hit it).
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

class TitleStrip
{
public:
    static constexpr int kHeight = 30;
    static constexpr int kTileWidth = 80;
    enum Button { NoButton = -1, CloseButton = 100, MinimizeButton = 200 };

    TitleStrip();

    void setWidth(int width) { m_width = width; }
    int width() const { return m_width; }
    void setTexts(const QString &title, const QString &vertitle);
    QString title() const { return m_title; }
    QString vertitle() const { return m_vertitle; }

    // x of every background tile: 0, 80, 160, ... (width / 80 + 1 of them).
    QList<int> tileOrigins() const;
    QRect closeRect() const;
    QRect minimizeRect() const;
    QRect titleRect() const { return QRect(0, 0, m_width, kHeight); }
    QRect vertitleRect() const { return QRect(QPoint(35, 13), QPoint(279, 29)); }
    Button hitTest(const QPoint &p) const;

    // Left button down: remembers which button was pressed.
    void press(const QPoint &p) { m_pressed = hitTest(p); }
    // Left button up: the button that acts, or NoButton.
    Button release(const QPoint &p);
    Button pressed() const { return m_pressed; }

    // Fills `area` (the client area) and draws the strip.
    void paint(QPainter &painter, const QRect &area) const;

    const QFont &titleFont() const { return m_titleFont; }
    const QFont &vertitleFont() const { return m_vertitleFont; }

private:
    int m_width = 0;
    QString m_title, m_vertitle;
    Button m_pressed = NoButton;
    QFont m_titleFont, m_vertitleFont;
    QImage m_tile, m_logo, m_close, m_minimize;
};
