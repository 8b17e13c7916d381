#include "printsizechooser.h"

#include "printlayout.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

namespace {
constexpr int kBorder = 2;
}

CPrintSizeChooser::CPrintSizeChooser(const Catalogue &catalogue, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("sizechooser"));
    setModal(true);
    setMouseTracking(true);
    const int n = count();
    const int columns = std::max(1, printlayout::chooserColumns(n));
    const int rows = printlayout::chooserRows(n);
    setFixedSize(columns * printlayout::kChooserCell.width() + 2 * kBorder,
                 rows * printlayout::kChooserCell.height() + 2 * kBorder);
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}

QRect CPrintSizeChooser::cellRect(int index) const
{
    return printlayout::chooserCell(index, count()).translated(kBorder, kBorder);
}

QString CPrintSizeChooser::tipOf(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    return printlayout::chooserTip(m_catalogue.at(index).x, m_catalogue.at(index).y);
}

int CPrintSizeChooser::choose(const Catalogue &catalogue, QWidget *parent)
{
    CPrintSizeChooser chooser(catalogue, parent);
    chooser.exec();
    return chooser.picked();
}

void CPrintSizeChooser::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(90, 90, 90));
    p.fillRect(rect().adjusted(kBorder, kBorder, -kBorder, -kBorder), QColor(236, 236, 236));
    QFont font(QStringLiteral("Arial"), 12, QFont::Bold);
    p.setFont(font);
    for (int i = 0; i < count(); ++i) {
        const QRect cell = cellRect(i).adjusted(3, 3, -3, -3);
        const bool lit = i == m_hover;
        p.setPen(QColor(120, 120, 120));
        p.setBrush(lit ? QColor(253, 182, 8) : QColor(250, 250, 250));
        p.drawRoundedRect(cell, 6, 6);
        p.setPen(lit ? Qt::white : Qt::black);
        p.drawText(cell, Qt::AlignCenter | Qt::TextWordWrap, m_catalogue.at(i).name);
    }
}

void CPrintSizeChooser::mouseMoveEvent(QMouseEvent *e)
{
    const int hit = printlayout::chooserHit(e->position().toPoint() - QPoint(kBorder, kBorder), count());
    if (hit != m_hover) {
        m_hover = hit;
        update();
    }
}

void CPrintSizeChooser::mousePressEvent(QMouseEvent *e)
{
    // Outside the pop-up, on an empty cell, or with the right button: closed without a pick.
    m_picked = -1;
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        m_picked = printlayout::chooserHit(e->position().toPoint() - QPoint(kBorder, kBorder), count());
    if (m_picked >= 0)
        accept();
    else
        reject();
}

bool CPrintSizeChooser::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const int hit = printlayout::chooserHit(help->pos() - QPoint(kBorder, kBorder), count());
        if (hit >= 0)
            QToolTip::showText(help->globalPos(), tipOf(hit), this, cellRect(hit));
        else
            QToolTip::hideText();
        return true;
    }
    return QDialog::event(e);
}

void CPrintSizeChooser::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    grabMouse();
}

void CPrintSizeChooser::hideEvent(QHideEvent *e)
{
    releaseMouse();
    QDialog::hideEvent(e);
}
