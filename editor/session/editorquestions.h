#pragma once
// The edit session's own questions, besides the message boxes of the Prompter: leaving the editor,
// the page count and the faults the check before ordering found. The installed prompter answers them when it implements
// this interface too (the editor's dialogs, the scripted user, the default answers); otherwise they are answered as if
// the dialog was closed: stay in the editor, no page count.
#include "preflight.h"

#include <QList>
#include <QString>
#include <optional>

// What the page-count dialog asks: the product's page count and its print colour.
struct PageCountQuestion
{
    bool asksPageCount = true;
    bool asksColour = false;
    int initialPageCount = 0;
    int minPages = 0;
    int maxPages = 400;

    // The entered text as a page count in range; nothing otherwise.
    std::optional<int> parse(const QString &text) const;
    // The framework's message for an entry out of range.
    QString rangeMessage() const;
};

struct PageCountAnswer
{
    int pageCount = 0;
    bool colourPrint = true;
};

// Leaving the editor: stay, keep the edit, or discard it.
enum class LeaveChoice { Stay, Keep, Discard };

// What the customer does with the faults the check listed.
struct FaultChoice
{
    bool orderAnyway = true; // "仍然下单"; false: back to the product to fix it
    int goTo = -1;           // the fault double-clicked (its page shown, its item selected); -1 none
    bool listed = false;     // the customer saw the list (a prompter that shows none leaves it false)
};

class EditorQuestions
{
public:
    virtual ~EditorQuestions();
    virtual LeaveChoice askLeaveEditing();
    virtual std::optional<PageCountAnswer> askPageCount(const PageCountQuestion &question);
    // The check's faults, page by page; `ordering` when "下单" asked for the check (the list then
    // offers "仍然下单"). Without a list to show, the order goes on as it would without the check.
    virtual FaultChoice reviewFaults(const QList<PreflightFault> &faults, bool ordering);
};

// The installed prompter's answers to these questions, or those of a closed dialog.
EditorQuestions &editorQuestions();
