/*
 * Undo steps that hand page state back to the session: an edit swaps whole snapshots, an insertion
 * moves the page itself between the session and the step.
 */
#include "editcommands.h"

#include "editsession.h"
#include "pagerecord.h"

PageEditCommand::PageEditCommand(EditSession *session, int page, PageSnapshot before, PageSnapshot after,
                                 const QString &text)
    : QUndoCommand(text), m_session(session), m_page(page), m_before(std::move(before)), m_after(std::move(after))
{
}

void PageEditCommand::undo()
{
    m_session->restorePage(m_page, m_before);
}

void PageEditCommand::redo()
{
    // QUndoStack::push() calls redo() at once, when the edit is already in the page; restoring
    // here would repeat it.
    if (m_done) {
        m_done = false;
        return;
    }
    m_session->restorePage(m_page, m_after);
}

InsertPageCommand::InsertPageCommand(EditSession *session, int number)
    : QUndoCommand(QStringLiteral("插入页")), m_session(session), m_number(number)
{
}

InsertPageCommand::~InsertPageCommand() = default;

void InsertPageCommand::undo()
{
    m_taken = m_session->takePage(m_number);
}

void InsertPageCommand::redo()
{
    if (m_done) {
        m_done = false;
        return;
    }
    if (m_taken)
        m_session->putPage(m_number, std::move(m_taken));
}
