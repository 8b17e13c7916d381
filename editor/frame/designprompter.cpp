#include "designprompter.h"

#include "cexiteditdlg.h"
#include "cpagecountdlg.h"
#include "cpreflightdlg.h"
#include "dialogparent.h"

#include <QApplication>

LeaveChoice DesignPrompter::askLeaveEditing()
{
    CExitEditDlg dlg(dialogparent::current());
    if (dlg.exec() != QDialog::Accepted)
        return LeaveChoice::Stay;
    return dlg.choice() == CExitEditDlg::Discard ? LeaveChoice::Discard : LeaveChoice::Keep;
}

std::optional<PageCountAnswer> DesignPrompter::askPageCount(const PageCountQuestion &question)
{
    // The product opens under the wait cursor; the customer types into this dialog.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    CPageCountDlg dlg(question, dialogparent::current());
    const bool accepted = dlg.exec() == QDialog::Accepted;
    QApplication::restoreOverrideCursor();
    if (!accepted)
        return std::nullopt;
    return PageCountAnswer{dlg.pageCount(), dlg.colourPrint()};
}

FaultChoice DesignPrompter::reviewFaults(const QList<PreflightFault> &faults, bool ordering)
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    CPreflightDlg dlg(faults, ordering, dialogparent::current());
    dlg.exec();
    QApplication::restoreOverrideCursor();
    FaultChoice c;
    c.listed = true;
    c.orderAnyway = dlg.orderAnyway();
    c.goTo = dlg.chosenFault();
    return c;
}
