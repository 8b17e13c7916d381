#include "printparambar.h"

#include "printlayout.h"
#include "printphotoentry.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CPrintParamBar::CPrintParamBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("1027"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    struct Def
    {
        int id;
        const char16_t *text;
        const char16_t *tip;
    };
    const Def defs[] = {{1834, u"选择尺寸", u"重新选择冲印照片的尺寸"},
                        {1835, u"+", u"照片数量加一"},
                        {1836, u"-", u"照片数量减一"},
                        {1837, u"上一张", u"上一张照片"},
                        {1838, u"下一张", u"下一张照片"},
                        {1839, u"裁切", u"按选择尺寸裁切照片"},
                        {1840, u"留白边", u"按选择尺寸照片留白边"}};
    m_size = new QLineEdit(this);
    m_size->setObjectName(QStringLiteral("1004"));
    m_size->setReadOnly(true);
    m_size->setMaxLength(30);
    m_size->setMinimumWidth(130);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("1000"));
    m_number->setValidator(new QIntValidator(0, kMaxNumber, m_number));
    m_number->setFixedWidth(60);
    m_counter = new QLabel(QStringLiteral("0/0"), this);
    m_counter->setObjectName(QStringLiteral("counter"));
    m_counter->setMinimumWidth(60);
    for (const Def &d : defs) {
        auto *b = new QPushButton(QString::fromUtf16(d.text), this);
        b->setObjectName(QString::number(d.id));
        b->setToolTip(QString::fromUtf16(d.tip));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, id = d.id] { emit command(id); });
        if (d.id == 1835)
            row->addWidget(m_number);
        row->addWidget(b);
        if (d.id == 1834)
            row->addWidget(m_size);
    }
    row->addWidget(m_counter);
    row->addStretch();
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString &text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!m_filling && ok && v >= 0 && v <= kMaxNumber)
            emit numberTyped(v);
    });
}

QPushButton *CPrintParamBar::button(int id) const
{
    return findChild<QPushButton *>(QString::number(id));
}

void CPrintParamBar::showPhoto(const PrintPhotoEntry *photo, int current, int count)
{
    m_filling = true;
    m_counter->setText(QStringLiteral("%1/%2").arg(current + 1).arg(count));
    if (!photo) {
        m_size->clear();
        m_number->clear();
        button(1839)->setText(QStringLiteral("裁切"));
        button(1840)->setText(QStringLiteral("留白边"));
    } else {
        m_size->setText(printlayout::sizeText(photo->SizeW, photo->SizeH, photo->unit));
        if (m_number->text() != QString::number(photo->number))
            m_number->setText(QString::number(photo->number));
        button(1839)->setText(photo->operate == 1 ? QStringLiteral("√裁切") : QStringLiteral("裁切"));
        button(1840)->setText(photo->operate == 2 ? QStringLiteral("√留白") : QStringLiteral("留白边"));
    }
    m_filling = false;
}
