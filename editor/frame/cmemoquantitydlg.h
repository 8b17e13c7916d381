#pragma once
// "备注与数量设定": the order memo and the number of copies of the open product. The dialog only
// takes the values and gives them back; the caller applies them to the order.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CMemoQuantityDlg : public QDialog
{
    Q_OBJECT
public:
    // Memo: opened by the memo command; Quantity: by the quantity command.
    enum Mode { Memo, Quantity };

    static constexpr int kMinQuantity = 1;
    static constexpr int kMaxQuantity = 1000000;
    static constexpr int kMaxMemo = 100; // GBK bytes: 50 Chinese characters
    static constexpr int kMaxName = 40;

    // A photo-print product has no quantity here (its copies are per photo): the quantity is
    // hidden, not checked, and quantity() gives back the value passed in.
    CMemoQuantityDlg(const QString &productName, const QString &memo, int quantity, Mode mode, bool printProduct,
                     QWidget *parent = nullptr);

    QString memo() const { return m_memo; }
    int quantity() const { return m_quantity; }

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *quantityEdit() const { return m_quantityEdit; }
    QLabel *quantityLabel() const { return m_quantityLabel; }
    QPlainTextEdit *memoEdit() const { return m_memoEdit; }
    QLabel *unprintableNote() const { return m_unprintable; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Takes the values when they are in range; otherwise says which one is not, and stays open.
    void accept() override;
    // Showing gives the focus to the quantity edit with its caret put back where it belongs (the
    // dialog's first focus would select the whole text).
    void setVisible(bool visible) override;

    static QString quantityMessage();
    static QString memoMessage();
    static QString nameMessage();

private:
    void placeCaret();

    bool m_quantityFirst;
    bool m_print;
    QString m_memo;
    int m_quantity;
    QLineEdit *m_name = nullptr;
    QLabel *m_quantityLabel = nullptr;
    QLineEdit *m_quantityEdit = nullptr;
    QPlainTextEdit *m_memoEdit = nullptr;
    QLabel *m_unprintable = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
