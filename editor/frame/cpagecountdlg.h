#pragma once
// "印册页数输入与印色选择": the page count of a product and its print colour.
#include "editorquestions.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;
class QGroupBox;
class QPushButton;

class CPageCountDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPageCountDlg(const PageCountQuestion &question, QWidget *parent = nullptr);

    // Until a count has been accepted, this is the initial count of the question.
    int pageCount() const { return m_pageCount; }
    bool colourPrint() const { return m_colour; }

    QLineEdit *pageCountEdit() const { return m_edit; }
    QRadioButton *colourButton() const { return m_colourBtn; }
    QRadioButton *blackWhiteButton() const { return m_bwBtn; }
    QPushButton *okButton() const { return m_ok; }

    void accept() override;

private:
    PageCountQuestion m_question;
    int m_pageCount;
    // Stays true when the colour is not asked, because the hidden colour button starts checked.
    bool m_colour = true;
    QLineEdit *m_edit = nullptr;
    QRadioButton *m_colourBtn = nullptr;
    QRadioButton *m_bwBtn = nullptr;
    QPushButton *m_ok = nullptr;
};
