#include "designprompter.h"

#include "cexiteditdlg.h"
#include "cpagecountdlg.h"
#include "cpreflightdlg.h"

#include <QApplication>

LeaveChoice DesignPrompter::askLeaveEditing(QWidget *parent)
{
    CExitEditDlg dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return LeaveChoice::Stay;
    return dlg.choice() == CExitEditDlg::Discard ? LeaveChoice::Discard : LeaveChoice::Keep;
}

std::optional<PageCountAnswer> DesignPrompter::askPageCount(QWidget *parent, const PageCountQuestion &question)
{
    // The product opens under the wait cursor; the customer types into this dialog.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    CPageCountDlg dlg(question, parent);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    QApplication::restoreOverrideCursor();
    if (!accepted)
        return std::nullopt;
    return PageCountAnswer{dlg.pageCount(), dlg.colourPrint()};
}

FaultChoice DesignPrompter::reviewFaults(QWidget *parent, const QList<PreflightFault> &faults, bool ordering)
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    CPreflightDlg dlg(faults, ordering, parent);
    dlg.exec();
    QApplication::restoreOverrideCursor();
    FaultChoice c;
    c.listed = true;
    c.orderAnyway = dlg.orderAnyway();
    c.goTo = dlg.chosenFault();
    return c;
}
