#include "printabletextguard.h"

#include "gbk.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {
// A character that draws nothing by itself (a variation selector, a joiner) is taken out but not
// named: the note would show an empty gap.
bool shows(const QString &c)
{
    const char32_t u = c.size() == 2 ? QChar::surrogateToUcs4(c[0], c[1]) : c[0].unicode();
    switch (QChar::category(u)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Separator_Space:
        return false;
    default:
        return true;
    }
}
} // namespace

CPrintableTextGuard::CPrintableTextGuard(QPlainTextEdit *edit, QLabel *note) : QObject(edit), m_edit(edit), m_note(note)
{
    m_note->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    m_note->setWordWrap(true);
    m_note->hide();
    connect(m_edit, &QPlainTextEdit::textChanged, this, &CPrintableTextGuard::check);
    check();
}

QString CPrintableTextGuard::noteText(const QStringList &removed)
{
    QStringList shown;
    for (const QString &c : removed)
        if (shows(c))
            shown.append(c);
    return QStringLiteral("以下字符无法打印,已经去掉: %1")
        .arg(shown.isEmpty() ? QStringLiteral("(不可见的字符)") : shown.join(u' '));
}

void CPrintableTextGuard::check()
{
    if (m_busy)
        return;
    const QString text = m_edit->toPlainText();
    const QStringList removed = gbk::unencodable(text);
    if (removed.isEmpty())
        return;
    m_busy = true;
    // The caret stays after the character it was after.
    const int caret = m_edit->textCursor().position();
    const QString kept = gbk::encodableOnly(text);
    const int caretKept = int(gbk::encodableOnly(QStringView(text).left(caret)).size());
    m_edit->setPlainText(kept);
    QTextCursor c = m_edit->textCursor();
    c.setPosition(std::min(caretKept, int(kept.size())));
    m_edit->setTextCursor(c);
    m_busy = false;
    m_removed = removed;
    m_note->setText(noteText(removed));
    m_note->show();
    emit charactersRemoved(removed);
}
