#include "cmemoquantitydlg.h"

#include "gbk.h"
#include "printabletextguard.h"
#include "prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace {

// The quantity edit: when the dialog opens on it, its focus puts the caret at position 8 (the
// end of a shorter quantity) with nothing selected, whatever way the focus came, so that typed
// digits add to the quantity instead of replacing it.
class QuantityEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    void placeCaretOnFocus()
    {
        m_placeCaret = true;
        if (hasFocus())
            placeCaret();
    }

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        QLineEdit::focusInEvent(e);
        if (m_placeCaret)
            placeCaret();
    }

private:
    void placeCaret()
    {
        m_placeCaret = false;
        deselect();
        setCursorPosition(std::min(8, int(text().size())));
    }
    bool m_placeCaret = false;
};

} // namespace

CMemoQuantityDlg::CMemoQuantityDlg(const QString &productName, const QString &memo, int quantity, Mode mode,
                                   bool printProduct, QWidget *parent)
    : QDialog(parent), m_quantityFirst(mode == Quantity && !printProduct), m_print(printProduct), m_memo(memo),
      m_quantity(quantity)
{
    setWindowTitle(QStringLiteral("备注与数量设定"));
    auto *grid = new QGridLayout(this);

    grid->addWidget(new QLabel(QStringLiteral("当前产品:"), this), 0, 0);
    // The name is shown whole: a longer one than the field allows is refused on OK, not cut.
    m_name = new QLineEdit(productName, this);
    m_name->setObjectName(QStringLiteral("edit6056"));
    m_name->setReadOnly(true);
    grid->addWidget(m_name, 0, 1);

    m_quantityLabel = new QLabel(QStringLiteral("制作份数:"), this);
    m_quantityLabel->setObjectName(QStringLiteral("static6061"));
    m_quantityEdit = new QuantityEdit(QString::number(quantity), this);
    m_quantityEdit->setObjectName(QStringLiteral("edit6045"));
    grid->addWidget(m_quantityLabel, 1, 0);
    grid->addWidget(m_quantityEdit, 1, 1);

    grid->addWidget(new QLabel(QStringLiteral("要求与备注(不超过50汉字):"), this), 2, 0, 1, 2);
    m_memoEdit = new QPlainTextEdit(memo, this);
    m_memoEdit->setObjectName(QStringLiteral("edit6054"));
    m_memoEdit->setTabChangesFocus(true);
    m_memoEdit->setMinimumSize(320, 80);
    grid->addWidget(m_memoEdit, 3, 0, 1, 2);
    // The memo goes to the shop as GBK: what it cannot carry is taken out as typed, and named.
    m_unprintable = new QLabel(this);
    m_unprintable->setObjectName(QStringLiteral("unprintable"));
    grid->addWidget(m_unprintable, 4, 0, 1, 2);
    new CPrintableTextGuard(m_memoEdit, m_unprintable);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("确 定"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    connect(m_ok, &QPushButton::clicked, this, &CMemoQuantityDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CMemoQuantityDlg::reject);

    if (m_print) {
        m_quantityLabel->hide();
        m_quantityEdit->hide();
    }
    placeCaret();
}

void CMemoQuantityDlg::placeCaret()
{
    // The quantity of a designable product when the quantity is asked for, the memo's end
    // otherwise.
    if (m_quantityFirst) {
        static_cast<QuantityEdit *>(m_quantityEdit)->placeCaretOnFocus();
        m_quantityEdit->setFocus();
    } else {
        m_memoEdit->moveCursor(QTextCursor::End);
        m_memoEdit->setFocus();
    }
}

void CMemoQuantityDlg::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (visible)
        placeCaret();
}

QString CMemoQuantityDlg::quantityMessage()
{
    return QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(kMinQuantity).arg(kMaxQuantity);
}

QString CMemoQuantityDlg::memoMessage()
{
    return QStringLiteral("备注不能超过%1个字节(%2个汉字)。").arg(kMaxMemo).arg(kMaxMemo / 2);
}

QString CMemoQuantityDlg::nameMessage()
{
    return QStringLiteral("产品名称不能超过%1个字符。").arg(kMaxName);
}

void CMemoQuantityDlg::accept()
{
    int quantity = m_quantity;
    if (!m_print) {
        bool ok = false;
        quantity = m_quantityEdit->text().trimmed().toInt(&ok);
        if (!ok || quantity < kMinQuantity || quantity > kMaxQuantity) {
            prompter().inform(QStringLiteral("提示"), quantityMessage());
            m_quantityEdit->setFocus();
            m_quantityEdit->selectAll();
            return;
        }
    }
    const QString memo = m_memoEdit->toPlainText();
    if (gbk::byteLength(memo) > kMaxMemo) {
        prompter().inform(QStringLiteral("提示"), memoMessage());
        m_memoEdit->setFocus();
        m_memoEdit->selectAll();
        return;
    }
    if (m_name->text().size() > kMaxName) {
        prompter().inform(QStringLiteral("提示"), nameMessage());
        return;
    }
    m_quantity = quantity;
    m_memo = memo;
    QDialog::accept();
}
