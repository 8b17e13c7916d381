#include "cedittopbar.h"

#include "windowids.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
// The smallest text size a caption is shrunk to.
constexpr int kMinCaptionPixels = 8;

// Where the button's style puts its caption.
QRect captionRect(const QPushButton *button)
{
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
}

void fitCaption(QPushButton *button)
{
    // The buttons' rectangles are fixed; a caption wider than its button ("最小化" in 30 pixels)
    // gets a smaller font instead of losing its ends.
    const int room = captionRect(button).width();
    QFont font = button->font();
    if (QFontMetrics(font).horizontalAdvance(button->text()) <= room)
        return; // fits: the button keeps the bar's font
    for (int pixels = QFontInfo(font).pixelSize() - 1; pixels >= kMinCaptionPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(button->text()) <= room)
            break;
    }
    button->setFont(font);
}
} // namespace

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
        fitCaption(b);
        connect(b, &QPushButton::clicked, this, [this, id] {
            if (m_toFrame)
                m_toFrame(unsigned(id), 0, 0);
        });
        m_buttons[id - kFirstButtonId] = b;
    }

    // The proof PDF of the product, after the help button.
    m_exportPdf = new QPushButton(QStringLiteral("导出PDF"), this);
    m_exportPdf->setObjectName(QString::number(MSG_EXPORT_PDF));
    m_exportPdf->setGeometry(885, 6, 80, 30);
    m_exportPdf->setFocusPolicy(Qt::NoFocus);
    fitCaption(m_exportPdf);
    connect(m_exportPdf, &QPushButton::clicked, this, [this] {
        if (m_toFrame)
            m_toFrame(MSG_EXPORT_PDF, 0, 0);
    });

    // "检查作品" stands left of "最小化", apart from the shop's own buttons.
    m_check = new QPushButton(QStringLiteral("检查作品"), this);
    m_check->setObjectName(QString::number(MSG_CHECK_PRODUCT));
    m_check->setGeometry(width - 215, 6, 80, 30);
    m_check->setFocusPolicy(Qt::NoFocus);
    m_check->setToolTip(QStringLiteral("下单前检查空照片框、精度低或丢失的照片、超出页面的文字和图层"));
    fitCaption(m_check);
    connect(m_check, &QPushButton::clicked, this, [this] {
        if (m_toFrame)
            m_toFrame(MSG_CHECK_PRODUCT, 0, 0);
    });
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
    if (id == int(MSG_CHECK_PRODUCT))
        return m_check;
    const int i = id - kFirstButtonId;
    return (i >= 0 && i < kButtonCount) ? m_buttons[i] : nullptr;
}
