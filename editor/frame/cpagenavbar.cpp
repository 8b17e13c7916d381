#include "cpagenavbar.h"

#include "editorart.h"
#include "picbutton.h"

namespace {

const QColor kLine(170, 179, 179);

} // namespace

CPageNavBar::CPageNavBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
    resize(630, 24);

    // An item from x0 to x1 over the full height; a click sends `msg` unless it is 0.
    auto place = [this](int id, int x0, int x1, const QString &tip, unsigned msg) {
        auto *b = new CPicButton(id, this);
        b->setGeometry(x0, 0, x1 - x0, 24);
        b->setToolTip(tip);
        if (msg)
            connect(b, &CPicButton::command, this, [this, msg] { emit message(msg); });
        return b;
    };
    auto guideButton = [&](int id, int x0, int x1, const QString &caption, const QString &tip, unsigned msg) {
        CPicButton *b = place(id, x0, x1, tip, msg);
        b->setCaption(caption);
        b->setBackground(QColor(240, 240, 240));
        b->setFrameColors(Qt::white, kLine);
    };
    auto label = [&](const QString &name, int id, int x0, int x1, const QString &caption, const QString &tip,
                     unsigned msg) {
        CPicButton *b = place(id, x0, x1, tip, msg);
        b->setObjectName(name);
        b->setCaption(caption);
        b->setBackground(Qt::white);
        b->setFrameShown(false);
        if (!msg)
            b->setCursor(Qt::ArrowCursor);
        return b;
    };
    auto pageButton = [&](int id, int x0, int x1, int normal, int other, const QString &tip, unsigned msg) {
        CPicButton *b = place(id, x0, x1, tip, msg);
        const QSize size(x1 - x0, 24);
        b->setPictures(EditorArt::picture(normal, size), EditorArt::picture(other, size));
        b->setBackground(Qt::white);
        b->setFrameColors(Qt::white, kLine);
    };

    guideButton(1514, 0, 65, QStringLiteral("竖标线"), QStringLiteral("添加竖标线"), MSG_ADD_VRULER);
    m_left = label(QStringLiteral("1515-label"), 1515, 80, 145, QStringLiteral("封面"), QStringLiteral("封面"),
                   MSG_FIRST_PAGE);
    pageButton(1515, 180, 220, 6045, 6046, QStringLiteral("翻到封面"), MSG_FIRST_PAGE);
    pageButton(1516, 220, 285, 6047, 6048, QStringLiteral("翻到上页"), MSG_PREVIOUS_PAGE);
    m_middle = label(QStringLiteral("1521"), 1521, 288, 353, QStringLiteral("封底"), QStringLiteral("封面"), 0);
    m_middle->hide();
    pageButton(1517, 355, 420, 6043, 6044, QStringLiteral("翻到下页"), MSG_NEXT_PAGE);
    pageButton(1518, 420, 460, 6041, 6042, QStringLiteral("翻到封底"), MSG_LAST_PAGE);
    m_right = label(QStringLiteral("1520"), 1520, 480, 545, QStringLiteral("封底"), QStringLiteral("封底"), 0);
    guideButton(1522, 560, 625, QStringLiteral("横标线"), QStringLiteral("添加横标线"), MSG_ADD_HRULER);
}

void CPageNavBar::startLabels(bool facing)
{
    setLabels(PageNavigation::startLabels(facing));
}

void CPageNavBar::setLabels(const PageNavigation::Labels &l)
{
    m_left->setCaption(l.left);
    m_middle->setCaption(l.middle);
    m_right->setCaption(l.right);
    m_left->setVisible(l.leftVisible);
    m_middle->setVisible(l.middleVisible);
    m_right->setVisible(l.rightVisible);
}

PageNavigation::Labels CPageNavBar::labels() const
{
    PageNavigation::Labels l;
    l.left = m_left->caption();
    l.middle = m_middle->caption();
    l.right = m_right->caption();
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the bar or its window is not shown, and the labels read back would then differ from those
    // set.
    l.leftVisible = !m_left->isHidden();
    l.middleVisible = !m_middle->isHidden();
    l.rightVisible = !m_right->isHidden();
    return l;
}
