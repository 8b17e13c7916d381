#pragma once
// The small dialogs of the photo-print window: the free size, the quantity of an import, the
// settings applied to the following photos, and the statistics. Range errors are told through
// the prompter with the standard range message and keep the dialog open.
#include "printphotodesk.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// Template 1020 "自定义冲印尺寸": unit and the two sides, each 2 to 200.
class CFreeSizeDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr float kMinSide = 2.0f, kMaxSide = 200.0f;
    explicit CFreeSizeDlg(QWidget *parent = nullptr);
    static QString rangeMessage();

    QRadioButton *inchButton() const { return m_inch; }
    QRadioButton *cmButton() const { return m_cm; }
    QLineEdit *widthEdit() const { return m_width; }
    QLineEdit *heightEdit() const { return m_height; }
    QPushButton *okButton() const { return m_ok; }

    float width() const { return m_w; }
    float heightValue() const { return m_h; }
    int unit() const { return m_unit; }

    void accept() override;

private:
    QRadioButton *m_inch, *m_cm;
    QLineEdit *m_width, *m_height;
    QPushButton *m_ok;
    float m_w = 0, m_h = 0;
    int m_unit = 0;
};

// Template 1000 "输入数量": 0 to 100000, starting at 1; "减(-)" and "加(+)".
class CQuantityDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMin = 0, kMax = 100000;
    explicit CQuantityDlg(QWidget *parent = nullptr);
    static QString rangeMessage();

    QLineEdit *edit() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *lessButton() const { return m_less; }
    QPushButton *moreButton() const { return m_more; }
    int quantity() const { return m_value; }

    void accept() override;

private:
    void step(int delta);
    QLineEdit *m_edit;
    QPushButton *m_ok, *m_less, *m_more;
    int m_value = 1;
};

// Template 1021 "运用当前照片参数到其后的所有照片".
class CApplyParamDlg : public QDialog
{
    Q_OBJECT
public:
    // Asks for a size ("改变尺寸"); nothing when the customer picks none.
    using SizeAsker = std::function<std::optional<PrintSize>(QWidget *)>;
    CApplyParamDlg(const PrintPhotoEntry &current, SizeAsker askSize, QWidget *parent = nullptr);

    QCheckBox *numberBox() const { return m_numberBox; }
    QCheckBox *operateBox() const { return m_operateBox; }
    QCheckBox *sizeBox() const { return m_sizeBox; }
    QLineEdit *numberEdit() const { return m_number; }
    QComboBox *operateList() const { return m_operate; }
    QLineEdit *sizeText() const { return m_sizeText; }
    QPushButton *sizeButton() const { return m_sizeButton; }
    QPushButton *okButton() const { return m_ok; }

    PrintPhotoDesk::Apply choices() const { return m_apply; }
    void accept() override;

private:
    QCheckBox *m_numberBox, *m_operateBox, *m_sizeBox;
    QLineEdit *m_number;
    QComboBox *m_operate;
    QLineEdit *m_sizeText;
    QPushButton *m_sizeButton, *m_ok;
    SizeAsker m_askSize;
    PrintSize m_size;
    PrintPhotoDesk::Apply m_apply;
};

// Template 1023 "统计数据".
class CStatDlg : public QDialog
{
    Q_OBJECT
public:
    CStatDlg(const QString &text, QWidget *parent = nullptr);
    QPlainTextEdit *textEdit() const { return m_text; }

private:
    QPlainTextEdit *m_text;
};
