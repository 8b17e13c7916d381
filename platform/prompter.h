#pragma once
// Message boxes. Captions are the system's own ("提示", "提示!", "重要提示!", "特别提示!").
#include <QList>
#include <QString>

class QWidget;

class Prompter
{
public:
    enum Answer { Ok, Yes, No, Cancel };
    enum Buttons { OkOnly, YesNo, YesNoCancel, OkCancel };
    virtual ~Prompter() = default;
    // Shows text with caption and buttons; `defaultAnswer` is the button focused first.
    virtual Answer ask(QWidget *parent, const QString &caption, const QString &text, Buttons buttons,
                       Answer defaultAnswer) = 0;
    void inform(QWidget *parent, const QString &caption, const QString &text)
    {
        ask(parent, caption, text, OkOnly, Ok);
    }
    bool askYesNo(QWidget *parent, const QString &caption, const QString &text, Answer defaultAnswer = Yes)
    {
        return ask(parent, caption, text, YesNo, defaultAnswer) == Yes;
    }
};

// QMessageBox based.
class QtPrompter : public Prompter
{
public:
    Answer ask(QWidget *parent, const QString &caption, const QString &text, Buttons buttons,
               Answer defaultAnswer) override;
};

// Test double: answers are queued by the test; every question is recorded.
// With no queued answer, the default answer is given.
class ScriptedPrompter : public Prompter
{
public:
    struct Asked
    {
        QString caption, text;
        Buttons buttons;
        Answer defaultAnswer;
    };
    Answer ask(QWidget *parent, const QString &caption, const QString &text, Buttons buttons,
               Answer defaultAnswer) override;
    void queue(Answer a) { m_answers.append(a); }
    QList<Asked> asked;

private:
    QList<Answer> m_answers;
};

// The prompter every window uses; the Qt one unless a test installed another.
Prompter &prompter();
void setPrompter(Prompter *p); // nullptr restores the Qt one
