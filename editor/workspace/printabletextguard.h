#pragma once
// Keeps a text box to what the order's files can carry: the edit files and the form posts are
// GBK, so a character GBK lacks (an emoji, "©") would reach the print as "?". As the customer
// types or pastes, such characters are taken out at once and the note beside the box names them.
#include <QObject>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

class CPrintableTextGuard : public QObject
{
    Q_OBJECT
public:
    // `note` is shown (in red) while it names characters that were taken out, hidden before.
    CPrintableTextGuard(QPlainTextEdit *edit, QLabel *note);

    // The note's text for the characters taken out (those that show, each once).
    static QString noteText(const QStringList &removed);
    // The characters taken out last, empty when none were.
    QStringList removed() const { return m_removed; }

signals:
    void charactersRemoved(const QStringList &characters);

private:
    void check();

    QPlainTextEdit *m_edit;
    QLabel *m_note;
    QStringList m_removed;
    bool m_busy = false;
};
