#pragma once
// "下单成功!": what the shop answered for a sent order, read-only, closed with "确定".
#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class COrderSuccessDlg : public QDialog
{
    Q_OBJECT
public:
    // The texts as they are shown: `amount` with its currency ("12.50(RMB)"), `delivery` the
    // delivery's name, `detail` one line per product.
    COrderSuccessDlg(const QString &runNumber, const QString &amount, const QString &account, const QString &delivery,
                     const QString &orderTime, const QString &detail, QWidget *parent = nullptr);

    // Edits by their numbers: 6039 run number, 6040 amount, 6043 account, 6044 delivery,
    // 6042 order time (nullptr for others); the detail is detailEdit().
    QLineEdit *edit(int id) const;
    QPlainTextEdit *detailEdit() const { return m_detail; }
    QPushButton *okButton() const { return m_ok; }

private:
    QLineEdit *m_run = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_account = nullptr;
    QLineEdit *m_delivery = nullptr;
    QLineEdit *m_time = nullptr;
    QPlainTextEdit *m_detail = nullptr;
    QPushButton *m_ok = nullptr;
};
