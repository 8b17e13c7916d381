#pragma once
// The text attribute dialog (template 6000, "文字属性编辑"): edits one text record. A thin
// window; the rules it applies (number format, reading numbers) live in textlayout.
#include "textrecord.h"

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QStringList>

class CPrintableTextGuard;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CTextAttrDlg : public QDialog
{
    Q_OBJECT
public:
    // `record` is filled into the controls and, on OK, updated. A new item takes `point` as its
    // position (template pixels). `fontList` is the editor's system font list; when empty the
    // four standard Chinese faces are offered.
    CTextAttrDlg(CTextRecord *record, bool isNew, const QPoint &point, const QStringList &fontList,
                 QWidget *parent = nullptr);

    static QStringList defaultFaces();

    // Controls, named by their template ids as well ("6000", "6001", ...).
    QPlainTextEdit *textEdit() const { return m_text; }
    QComboBox *fontBox() const { return m_font; }
    QComboBox *sizeBox() const { return m_size; }
    QComboBox *spacingBox() const { return m_spacing; }
    QComboBox *outlineWidthBox() const { return m_width; }
    QCheckBox *boldCheck() const { return m_bold; }
    QCheckBox *italicCheck() const { return m_italic; }
    QCheckBox *underlineCheck() const { return m_underline; }
    QCheckBox *alignCheck(int align) const; // 1 left, 2 centred, 3 right
    QCheckBox *outlineCheck() const { return m_outline; }
    QPushButton *textColorButton() const { return m_textColorButton; }
    QPushButton *outlineColorButton() const { return m_outlineColorButton; }
    QPushButton *okButton() const { return m_ok; }
    QColor textColor() const { return m_textColor; }
    QColor outlineColor() const { return m_outlineColor; }
    // The note under the text that names characters the print cannot carry, taken out as typed.
    QLabel *unprintableNote() const { return m_unprintable; }

    // The three checks of OK, in order; a failure is told to the user ("提示") and returns false.
    bool checkFields();

public slots:
    void accept() override;

private:
    void fill();
    void apply();
    void chooseTextColor();
    void chooseOutlineColor();
    void alignClicked(QCheckBox *box);
    void paintSwatch(QLabel *swatch, const QColor &c);

    CTextRecord *m_record;
    bool m_isNew;
    QPoint m_point;
    QColor m_textColor, m_outlineColor;

    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_font = nullptr, *m_size = nullptr, *m_spacing = nullptr, *m_width = nullptr;
    QCheckBox *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr;
    QCheckBox *m_left = nullptr, *m_centre = nullptr, *m_right = nullptr;
    QCheckBox *m_outline = nullptr;
    QPushButton *m_textColorButton = nullptr, *m_outlineColorButton = nullptr, *m_ok = nullptr, *m_cancel = nullptr;
    QLabel *m_textSwatch = nullptr, *m_outlineSwatch = nullptr;
    QLabel *m_unprintable = nullptr;
    CPrintableTextGuard *m_guard = nullptr;
};
