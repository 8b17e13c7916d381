#include "printdialogs.h"

#include "printlayout.h"
#include "prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QPushButton *button(const QString &text, int id, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    return b;
}

// A whole number as typed, or nothing.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

// --- free size ---------------------------------------------------------------------------------

CFreeSizeDlg::CFreeSizeDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("1020"));
    setWindowTitle(QStringLiteral("自定义冲印尺寸"));
    m_inch = new QRadioButton(QStringLiteral("英 寸"), this);
    m_inch->setObjectName(QStringLiteral("1023"));
    m_cm = new QRadioButton(QStringLiteral("厘 米"), this);
    m_cm->setObjectName(QStringLiteral("1024"));
    m_inch->setChecked(true);
    m_width = new QLineEdit(this);
    m_width->setObjectName(QStringLiteral("1025"));
    m_height = new QLineEdit(this);
    m_height->setObjectName(QStringLiteral("1026"));
    m_ok = button(QStringLiteral("确定"), 1, this);
    auto *cancel = button(QStringLiteral("取消"), 2, this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_inch, 0, 0);
    grid->addWidget(m_cm, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("冲印照片宽:"), this), 1, 0);
    grid->addWidget(m_width, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("冲印照片高:"), this), 2, 0);
    grid->addWidget(m_height, 2, 1);
    grid->addWidget(m_ok, 3, 0);
    grid->addWidget(cancel, 3, 1);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString CFreeSizeDlg::rangeMessage()
{
    return QStringLiteral("请输入一个介于 %1 和 %2 之间的数。").arg(int(kMinSide)).arg(int(kMaxSide));
}

void CFreeSizeDlg::accept()
{
    for (QLineEdit *edit : {m_width, m_height}) {
        bool ok = false;
        const float v = edit->text().trimmed().toFloat(&ok);
        if (!ok || !(v >= kMinSide && v <= kMaxSide)) {
            prompter().inform(QStringLiteral("提示"), rangeMessage());
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    m_w = m_width->text().trimmed().toFloat();
    m_h = m_height->text().trimmed().toFloat();
    m_unit = m_cm->isChecked() ? 1 : 0;
    QDialog::accept();
}

// --- quantity ----------------------------------------------------------------------------------

CQuantityDlg::CQuantityDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("1000"));
    setWindowTitle(QStringLiteral("输入数量"));
    m_edit = new QLineEdit(QStringLiteral("1"), this);
    m_edit->setObjectName(QStringLiteral("1000"));
    m_less = button(QStringLiteral("减(-)"), 1002, this);
    m_more = button(QStringLiteral("加(+)"), 1001, this);
    m_ok = button(QStringLiteral("确定"), 1, this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_less);
    row->addWidget(m_edit);
    row->addWidget(m_more);
    auto *box = new QVBoxLayout(this);
    box->addLayout(row);
    box->addWidget(m_ok);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_less, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_more, &QPushButton::clicked, this, [this] { step(1); });
}

QString CQuantityDlg::rangeMessage()
{
    return QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(kMin).arg(kMax);
}

void CQuantityDlg::step(int delta)
{
    const int now = wholeNumber(m_edit->text()).value_or(m_value);
    m_edit->setText(QString::number(std::clamp(now + delta, kMin, kMax)));
}

void CQuantityDlg::accept()
{
    const std::optional<int> v = wholeNumber(m_edit->text());
    if (!v || *v < kMin || *v > kMax) {
        prompter().inform(QStringLiteral("提示"), rangeMessage());
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    m_value = *v;
    QDialog::accept();
}

// --- apply to the following photos -------------------------------------------------------------

CApplyParamDlg::CApplyParamDlg(const PrintPhotoEntry &current, SizeAsker askSize, QWidget *parent)
    : QDialog(parent), m_askSize(std::move(askSize))
{
    setObjectName(QStringLiteral("1021"));
    setWindowTitle(QStringLiteral("运用当前照片参数到其后的所有照片"));
    m_size = {current.productid, current.productindex, current.SizeW, current.SizeH, current.unit};
    m_numberBox = new QCheckBox(QStringLiteral("批量修改应用数量"), this);
    m_numberBox->setObjectName(QStringLiteral("1026"));
    m_operateBox = new QCheckBox(QStringLiteral("批量修改裁切模式"), this);
    m_operateBox->setObjectName(QStringLiteral("1027"));
    m_sizeBox = new QCheckBox(QStringLiteral("批量修改冲印尺寸"), this);
    m_sizeBox->setObjectName(QStringLiteral("1028"));
    m_number = new QLineEdit(QString::number(current.number), this);
    m_number->setObjectName(QStringLiteral("1000"));
    m_operate = new QComboBox(this);
    m_operate->setObjectName(QStringLiteral("1030"));
    m_operate->addItem(QStringLiteral("按规格裁切"), 1);
    m_operate->addItem(QStringLiteral("留白边模式"), 2);
    m_operate->setCurrentIndex(current.operate == 2 ? 1 : 0);
    m_sizeText = new QLineEdit(printlayout::sizeText(current.SizeW, current.SizeH, current.unit), this);
    m_sizeText->setObjectName(QStringLiteral("1031"));
    m_sizeText->setReadOnly(true);
    m_sizeButton = button(QStringLiteral("改变尺寸"), 1032, this);
    m_ok = button(QStringLiteral("确定"), 1, this);
    auto *cancel = button(QStringLiteral("取消"), 2, this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_numberBox, 0, 0);
    grid->addWidget(m_number, 0, 1);
    grid->addWidget(m_operateBox, 1, 0);
    grid->addWidget(m_operate, 1, 1);
    grid->addWidget(m_sizeBox, 2, 0);
    grid->addWidget(m_sizeText, 2, 1);
    grid->addWidget(m_sizeButton, 2, 2);
    grid->addWidget(m_ok, 3, 1);
    grid->addWidget(cancel, 3, 2);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sizeButton, &QPushButton::clicked, this, [this] {
        if (!m_askSize)
            return;
        if (const std::optional<PrintSize> s = m_askSize(this)) {
            m_size = *s;
            m_sizeText->setText(printlayout::sizeText(s->width, s->height, s->unit));
        }
    });
}

void CApplyParamDlg::accept()
{
    if (!m_numberBox->isChecked() && !m_operateBox->isChecked() && !m_sizeBox->isChecked()) {
        prompter().inform(QStringLiteral("提示!"), QStringLiteral("没有选择一个参数项!"));
        return;
    }
    PrintPhotoDesk::Apply apply;
    if (m_numberBox->isChecked()) {
        const std::optional<int> v = wholeNumber(m_number->text());
        if (!v || *v < CQuantityDlg::kMin || *v > CQuantityDlg::kMax) {
            prompter().inform(QStringLiteral("提示"), CQuantityDlg::rangeMessage());
            m_number->setFocus();
            m_number->selectAll();
            return;
        }
        apply.number = *v;
    }
    if (m_operateBox->isChecked())
        apply.operate = m_operate->currentData().toInt();
    if (m_sizeBox->isChecked())
        apply.size = m_size;
    m_apply = apply;
    QDialog::accept();
}

// --- statistics --------------------------------------------------------------------------------

CStatDlg::CStatDlg(const QString &text, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("1023"));
    setWindowTitle(QStringLiteral("统计数据"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("1033"));
    m_text->setReadOnly(true);
    m_text->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    auto *ok = button(QStringLiteral("确定"), 1, this);
    auto *cancel = button(QStringLiteral("取消"), 2, this);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    auto *box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("统计数据如下:"), this));
    box->addWidget(m_text);
    box->addLayout(row);
    resize(360, 260);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
