#pragma once
// The editor's picture button: a picture for each of its states (normal, hover, pressed,
// latched), optional captions drawn over it, a two-pixel raised or sunken border and a tool tip.
// A click sends its command id; a toggle button stays latched after a click; an auto-repeat
// button repeats its command while held.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class CPicButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRepeatMs = 500;

    explicit CPicButton(int id, QWidget *parent = nullptr, int repeatMs = kRepeatMs);

    int commandId() const { return m_id; }

    void setPictures(const QPixmap &normal, const QPixmap &hover, const QPixmap &pressed, const QPixmap &latched);
    // One picture for the normal state and one for every other state.
    void setPictures(const QPixmap &normal, const QPixmap &other) { setPictures(normal, other, other, other); }

    // The texts drawn on the button: one centred, or two one above the other.
    void setCaption(const QString &caption, const QString &second = {});
    QString caption() const { return m_caption; }
    QString secondCaption() const { return m_second; }
    // Caption font "宋体" of a pixel height and weight (400 normal, 700 bold).
    void setCaptionFont(int pixelHeight, int weight = 400);
    void setCaptionColor(const QColor &c);
    // The font the captions are drawn in: the caption font, made smaller where a line would not
    // fit inside the border (a long caption on a small button is never clipped).
    QFont drawnCaptionFont() const;
    // The area the captions must fit in: inside the two-pixel border.
    QRect captionArea() const { return rect().adjusted(2, 2, -2, -2); }

    void setBackground(const QColor &c);
    void setFrameColors(const QColor &light, const QColor &dark);
    void setFrameShown(bool shown);

    void setToggle(bool toggle) { m_toggle = toggle; }
    bool isToggle() const { return m_toggle; }
    void setLatched(bool latched);
    bool isLatched() const { return m_latched; }

    void setAutoRepeat(bool on) { m_autoRepeat = on; }
    bool autoRepeat() const { return m_autoRepeat; }
    void setRepeatDelay(int ms) { m_repeat.setInterval(ms); }
    int repeatDelay() const { return m_repeat.interval(); }

    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hover; }

    // The state whose picture is drawn now.
    enum class Look { Normal, Hover, Pressed, Latched };
    Look look() const;

signals:
    void command(int id);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    void repeatTick();

    int m_id;
    QPixmap m_pictures[4];
    QString m_caption, m_second;
    QFont m_font;
    QColor m_captionColor = Qt::black;
    QColor m_background{124, 124, 124};
    QColor m_light{255, 255, 255}, m_dark{96, 96, 96};
    bool m_frame = true;
    bool m_toggle = false;
    bool m_latched = false;
    bool m_autoRepeat = false;
    bool m_pressed = false;
    bool m_hover = false;
    QTimer m_repeat;
};
