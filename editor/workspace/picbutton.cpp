#include "picbutton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

QFont captionFont(int pixelHeight, int weight)
{
    QFont f;
    // 宋体 where it is installed; any CJK font of the system otherwise.
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixelHeight);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Works on non-premultiplied pixels, so the grey can be replaced while each pixel keeps its alpha.
// Grey values land in 128..255: black becomes 128, white 128 + 127 = 255.
QPixmap greyed(const QPixmap &p)
{
    QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Lightened grey, so a disabled button reads as faded.
            const int g = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(img);
}

} // namespace

CPicButton::CPicButton(int id, QWidget *parent, int repeatMs) : QWidget(parent), m_id(id)
{
    setObjectName(QString::number(id));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::PointingHandCursor);
    m_font = captionFont(12, 400);
    m_repeat.setInterval(repeatMs);
    connect(&m_repeat, &QTimer::timeout, this, &CPicButton::repeatTick);
}

// The slots follow the order of the Look enum, because paintEvent uses the enum value as the
// index; a new look needs its slot at the same place.
void CPicButton::setPictures(const QPixmap &normal, const QPixmap &hover, const QPixmap &pressed,
                             const QPixmap &latched)
{
    m_pictures[0] = normal;
    m_pictures[1] = hover;
    m_pictures[2] = pressed;
    m_pictures[3] = latched;
    update();
}

void CPicButton::setCaption(const QString &caption, const QString &second)
{
    if (caption == m_caption && second == m_second)
        return;
    m_caption = caption;
    m_second = second;
    update();
}

void CPicButton::setCaptionFont(int pixelHeight, int weight)
{
    m_font = captionFont(pixelHeight, weight);
    update();
}

QFont CPicButton::drawnCaptionFont() const
{
    const QRect area = captionArea();
    const int lines = m_second.isEmpty() ? 1 : 2;
    QFont f = m_font;
    // Down to 8 pixels, the smallest size the Chinese faces still draw legibly.
    for (int size = m_font.pixelSize(); size > 8; --size) {
        f.setPixelSize(size);
        const QFontMetrics m(f);
        if (m.horizontalAdvance(m_caption) <= area.width() && m.horizontalAdvance(m_second) <= area.width() &&
            m.height() * lines <= area.height())
            return f;
    }
    f.setPixelSize(std::min(8, m_font.pixelSize()));
    return f;
}

void CPicButton::setCaptionColor(const QColor &c)
{
    m_captionColor = c;
    update();
}

void CPicButton::setBackground(const QColor &c)
{
    m_background = c;
    update();
}

void CPicButton::setFrameColors(const QColor &light, const QColor &dark)
{
    m_light = light;
    m_dark = dark;
    update();
}

void CPicButton::setFrameShown(bool shown)
{
    m_frame = shown;
    update();
}

void CPicButton::setLatched(bool latched)
{
    if (m_latched == latched)
        return;
    m_latched = latched;
    update();
}

// The order of the tests is the priority: a held button shows Pressed even when latched, and a
// latched one ignores hovering. Dragging the pointer off a held button drops it back to Latched or
// Normal, which shows that a release there sends nothing.
CPicButton::Look CPicButton::look() const
{
    if (m_pressed && m_hover)
        return Look::Pressed;
    if (m_latched)
        return Look::Latched;
    if (m_hover && isEnabled())
        return Look::Hover;
    return Look::Normal;
}

bool CPicButton::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        // The tip text is drawn in teal, as everywhere in the editor.
        const QString tip = toolTip();
        if (tip.isEmpty())
            return QWidget::event(e);
        const auto *he = static_cast<QHelpEvent *>(e);
        // The tip is wrapped in markup, so its own text is escaped; otherwise a "<" or "&" in it
        // would be read as HTML.
        QToolTip::showText(he->globalPos(),
                           QStringLiteral("<span style=\"color:#008080\">%1</span>").arg(tip.toHtmlEscaped()), this);
        return true;
    }
    return QWidget::event(e);
}

void CPicButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);

    QPixmap pic = m_pictures[int(look())];
    if (pic.isNull())
        pic = m_pictures[0];
    if (!pic.isNull()) {
        if (!isEnabled())
            pic = greyed(pic);
        const QSize s = pic.deviceIndependentSize().toSize();
        p.drawPixmap(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), pic);
    }

    if (!m_caption.isEmpty() || !m_second.isEmpty()) {
        p.setFont(drawnCaptionFont());
        p.setPen(isEnabled() ? m_captionColor : QColor(150, 150, 150));
        if (m_second.isEmpty()) {
            p.drawText(rect(), Qt::AlignCenter, m_caption);
        } else {
            const int half = height() / 2;
            p.drawText(QRect(0, 0, width(), half), Qt::AlignHCenter | Qt::AlignBottom, m_caption);
            p.drawText(QRect(0, half, width(), height() - half), Qt::AlignHCenter | Qt::AlignTop, m_second);
        }
    }

    if (m_frame) {
        // Two pixels: light over dark for raised, the other way round while pressed.
        const QColor topLeft = m_pressed ? m_dark : m_light;
        const QColor bottomRight = m_pressed ? m_light : m_dark;
        const int w = width(), h = height();
        p.fillRect(0, 0, w, 2, topLeft);
        p.fillRect(0, 0, 2, h, topLeft);
        p.fillRect(0, h - 2, w, 2, bottomRight);
        p.fillRect(w - 2, 0, 2, h, bottomRight);
    }
}

void CPicButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    // look() needs both flags for Pressed, and m_hover may be false here: disabling clears it, and
    // re-enabling under a resting pointer does not set it again.
    m_hover = true;
    if (m_autoRepeat)
        m_repeat.start();
    update();
}

void CPicButton::mouseMoveEvent(QMouseEvent *e)
{
    // While the button is held Qt keeps sending moves from outside the widget, so the position has
    // to be tested rather than assumed.
    const bool inside = rect().contains(e->position().toPoint());
    if (inside != m_hover) {
        m_hover = inside;
        update();
    }
}

void CPicButton::mouseReleaseEvent(QMouseEvent *e)
{
    // A release without a live press, for instance after the button was disabled while held, sends
    // no command.
    if (e->button() != Qt::LeftButton || !m_pressed) {
        e->ignore();
        return;
    }
    m_repeat.stop();
    m_pressed = false;
    const bool inside = rect().contains(e->position().toPoint());
    m_hover = inside;
    // A click only ever latches; unlatching is left to setLatched(false).
    if (inside && m_toggle)
        m_latched = true;
    update();
    // Sent after the flags are settled, so slots read the new state. It also follows any repeats:
    // held for 1.2 s at 500 ms, an auto-repeat button sends two from the timer and one here.
    if (inside)
        emit command(m_id);
}

void CPicButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void CPicButton::leaveEvent(QEvent *)
{
    // During a press mouseMoveEvent and the release keep m_hover up to date, so leaving must not
    // clear it.
    if (m_pressed)
        return;
    m_hover = false;
    update();
}

void CPicButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange && !isEnabled()) {
        // A button disabled while held sends nothing more.
        m_repeat.stop();
        m_pressed = false;
        m_hover = false;
    }
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

// The timer keeps running while the pointer is off the held button, so commands resume at the next
// tick after it returns.
void CPicButton::repeatTick()
{
    // Repeats only while the pointer is still over the button.
    if (m_pressed && m_hover && isEnabled())
        emit command(m_id);
}
