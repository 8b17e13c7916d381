/*
 * Builds two picture buttons on a framed bar of fixed size and passes their clicks on through one
 * signal. The bar keeps no undo state itself: its owner sets each button's enabled state and acts
 * on the command id.
 */
#include "cundobar.h"

#include "editorart.h"
#include "picbutton.h"

#include <QPainter>

CUndoBar::CUndoBar(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(236, 236, 236));
    setPalette(pal);
    resize(barSize());

    // the two buttons side by side, left of the page navigation bar
    const QSize size(56, 28);
    auto make = [&](unsigned id, int x, int normal, int active, const QString &tip) {
        auto *b = new CPicButton(int(id), this);
        b->setGeometry(QRect(QPoint(x, 2), size));
        b->setPictures(EditorArt::picture(normal, size), EditorArt::picture(active, size));
        b->setToolTip(tip);
        // The button reports its id as an int, while the bar's signal and constants are unsigned.
        connect(b, &CPicButton::command, this, [this](int c) { emit command(unsigned(c)); });
        return b;
    };
    m_undo = make(kUndo, 2, EditorArt::kUndo, EditorArt::kUndoActive, QStringLiteral("撤销 (Ctrl+Z)"));
    // The redo button starts at x = 62 and ends at 118, which leaves 2 pixels of the 120-pixel bar
    // free.
    m_redo = make(kRedo, 2 + 56 + 4, EditorArt::kRedo, EditorArt::kRedoActive, QStringLiteral("重做 (Ctrl+Y)"));
}

void CUndoBar::setUndoEnabled(bool enabled)
{
    m_undo->setEnabled(enabled);
}

void CUndoBar::setRedoEnabled(bool enabled)
{
    m_redo->setEnabled(enabled);
}

void CUndoBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(170, 179, 179));
    // With a one-pixel pen, drawRect() reaches one pixel past the given width and height, so the
    // rectangle is made smaller to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
