#pragma once
// The program's prompter: Qt's message boxes, and the editor's own choice dialogs for the
// questions of the edit session (leaving the editor, the page count, the check's faults).
#include "editorquestions.h"
#include "qtprompter.h"

class DesignPrompter : public QtPrompter, public EditorQuestions
{
public:
    LeaveChoice askLeaveEditing() override;
    std::optional<PageCountAnswer> askPageCount(const PageCountQuestion &question) override;
    FaultChoice reviewFaults(const QList<PreflightFault> &faults, bool ordering) override;
};
