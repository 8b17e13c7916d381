#pragma once
// The list of what the check before ordering found: one row per fault with its page, its item and
// the problem. A double click goes to that page and selects the item; "返回修改" goes back to the
// product; when the check came from "下单", "仍然下单" orders as it is.
#include "preflight.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CPreflightDlg : public QDialog
{
    Q_OBJECT
public:
    CPreflightDlg(const QList<PreflightFault> &faults, bool ordering, QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    QPushButton *orderAnywayButton() const { return m_orderAnyway; } // nullptr when not ordering
    QPushButton *fixButton() const { return m_fix; }

    bool orderAnyway() const { return m_orderAnywayChosen; }
    // The row double-clicked, -1 when none.
    int chosenFault() const { return m_chosen; }

private:
    void goTo(QTreeWidgetItem *item);

    QTreeWidget *m_list = nullptr;
    QPushButton *m_orderAnyway = nullptr;
    QPushButton *m_fix = nullptr;
    bool m_orderAnywayChosen = false;
    int m_chosen = -1;
};
