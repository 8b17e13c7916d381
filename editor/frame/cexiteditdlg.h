#pragma once
// Leaving the editor: keep the edit, discard it (after a question), or stay.
#include <QDialog>

class QPushButton;

class CExitEditDlg : public QDialog
{
    Q_OBJECT
public:
    enum Choice { None = 0, Keep = 1, Discard = 2 };
    static constexpr int kDiscardId = 1726;
    static constexpr int kKeepId = 1725;
    static constexpr int kCancelId = 1727;

    explicit CExitEditDlg(QWidget *parent = nullptr);
    Choice choice() const { return m_choice; }
    QPushButton *button(int id) const;

private:
    void onDiscard();
    void onKeep();

    Choice m_choice = None;
    QPushButton *m_discard = nullptr;
    QPushButton *m_keep = nullptr;
    QPushButton *m_cancel = nullptr;
};
