/*
 * Builds a fixed column of picture buttons from one table and turns their clicks into a single
 * command signal carrying the table's command number. The bar does not act on the commands itself;
 * whoever connects to the signal does. Painting adds only the title picture and a border around
 * the buttons.
 */
#include "cedittoolbar.h"

#include "editorart.h"
#include "picbutton.h"

#include <QPainter>

namespace {

struct ToolButton
{
    unsigned command;
    const char16_t *tip;
    int normal, other;
};

const ToolButton kButtons[] = {
    {1214, u"保存编辑数据", 6135, 6134},
    {1215, u"添加,编辑文字!", 6098, 6099},
    {1216, u"复制图层!", 6088, 6089},
    {1217, u"删除文字", 6090, 6091},
    {1218, u"放大照片", 6102, 6103},
    {1219, u"缩小照片", 6100, 6101},
    {1220, u"照片向左旋转90度", 6092, 6093},
    {1221, u"照片向右旋转90度", 6096, 6097},
    {1225, u"恢复底板背景到原始模板!", 6141, 6140},
};

} // namespace

CEditToolBar::CEditToolBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(236, 236, 236));
    setPalette(pal);

    int k = 0;
    for (const ToolButton &b : kButtons) {
        auto *button = new CPicButton(int(b.command), this);
        // The ninth button (k = 8) runs from y 390 to 430. A further row would end at 475, so the
        // bar's height has to grow with the table.
        const QRect r(2, 30 + 45 * k, 57 - 2, 40); // (2, 30 + 45k) to (57, 70 + 45k)
        button->setGeometry(r);
        button->setPictures(EditorArt::picture(b.normal, r.size()), EditorArt::picture(b.other, r.size()));
        button->setToolTip(QString::fromUtf16(b.tip));
        connect(button, &CPicButton::command, this, [this](int id) { emit command(unsigned(id)); });
        m_buttons.append(button);
        ++k;
    }
}

CPicButton *CEditToolBar::button(unsigned id) const
{
    for (CPicButton *b : m_buttons)
        if (unsigned(b->commandId()) == id)
            return b;
    return nullptr;
}

void CEditToolBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, EditorArt::picture(EditorArt::kToolTitle));
    p.setPen(QColor(170, 179, 179));
    // A one-pixel pen draws the right and bottom lines of a rectangle just outside its size; the
    // rectangle is made one pixel smaller to keep them inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
