#include "cedittopbar.h"

#include <QLabel>
#include <QPushButton>

CEditTopBar::CEditTopBar(QWidget *parent, int width, MessageSink toFrame)
    : QWidget(parent), m_toFrame(std::move(toFrame))
{
    setObjectName(QString::number(kId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(170, 179, 179));
    setPalette(pal);

    m_label = new QLabel(this);
    m_label->setGeometry(20, 6, 320, 30);
    setProductName(QStringLiteral("10寸20页白金相册!"));

    // Ids follow the message numbers, so "最小化" (0x658) has the last id although it stands
    // left of "返回主页" (0x657).
    struct ButtonDef
    {
        const char16_t *text;
        int from, to; // x; negative values count from the right edge
        int id;
    };
    static const ButtonDef buttons[kButtonCount] = {
        {u"下单", 345, 395, 1616},     {u"备注", 405, 455, 1617},    {u"设置数量", 465, 545, 1618},
        {u"追加产品", 555, 635, 1619}, {u"充值", 645, 695, 1620},    {u"帐号管理", 705, 785, 1621},
        {u"操作帮助", 795, 875, 1622}, {u"最小化", -125, -95, 1624}, {u"返回主页", -90, -10, 1623},
    };
    for (int i = 0; i < kButtonCount; ++i) {
        const ButtonDef &s = buttons[i];
        const int from = s.from < 0 ? width + s.from : s.from;
        const int to = s.to < 0 ? width + s.to : s.to;
        const int id = s.id;
        auto *b = new QPushButton(QString::fromUtf16(s.text), this);
        b->setObjectName(QString::number(id));
        b->setGeometry(from, 6, to - from, 30);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, id] {
            if (m_toFrame)
                m_toFrame(unsigned(id), 0, 0);
        });
        m_buttons[id - kFirstButtonId] = b;
    }
}

void CEditTopBar::setProductName(const QString &name)
{
    m_label->setText(QStringLiteral("正在编辑:") + name);
}

QString CEditTopBar::labelText() const
{
    return m_label->text();
}

QPushButton *CEditTopBar::button(int id) const
{
    const int i = id - kFirstButtonId;
    return (i >= 0 && i < kButtonCount) ? m_buttons[i] : nullptr;
}
