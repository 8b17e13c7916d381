#pragma once
// The steps of the undo history: an edit of one page (its records before and after) and an
// inserted blank page. The edit is already done when its step is pushed.
#include "pagesnapshot.h"

#include <QUndoCommand>

#include <memory>

class CPageRecord;
class EditSession;

class PageEditCommand : public QUndoCommand
{
public:
    PageEditCommand(EditSession *session, int page, PageSnapshot before, PageSnapshot after, const QString &text);
    void undo() override;
    void redo() override;
    int page() const { return m_page; }
    const PageSnapshot &before() const { return m_before; }
    const PageSnapshot &after() const { return m_after; }

private:
    EditSession *m_session;
    int m_page;
    PageSnapshot m_before, m_after;
    bool m_done = true; // pushed after the edit: the first redo has nothing to do
};

class InsertPageCommand : public QUndoCommand
{
public:
    // The page was inserted as page `number`.
    InsertPageCommand(EditSession *session, int number);
    ~InsertPageCommand() override;
    void undo() override;
    void redo() override;

private:
    EditSession *m_session;
    int m_number;
    std::unique_ptr<CPageRecord> m_taken; // while undone
    bool m_done = true;
};
