#pragma once
// The user's answers to the program's questions: message boxes (the editor's own choice dialogs
// are its EditorQuestions). Logic asks through prompter(); the program installs the Qt implementation at start-up
// and tests install a scripted one. Captions are the system's own ("提示", "提示!", "重要提示!",
// "特别提示!").
#include "platform_export.h"

#include <QString>

class PLATFORM_EXPORT Prompter
{
public:
    enum Answer { Ok, Yes, No, Cancel };
    enum Buttons { OkOnly, YesNo, YesNoCancel, OkCancel };

    virtual ~Prompter();
    // Shows text with caption and buttons; `defaultAnswer` is the button focused first.
    virtual Answer ask(const QString &caption, const QString &text, Buttons buttons, Answer defaultAnswer) = 0;
    void inform(const QString &caption, const QString &text) { ask(caption, text, OkOnly, Ok); }
    bool askYesNo(const QString &caption, const QString &text, Answer defaultAnswer = Yes)
    {
        return ask(caption, text, YesNo, defaultAnswer) == Yes;
    }

    // Whether the program's own windows that are more than a question (the unfinished-order list,
    // the order login) may be shown. A prompter that answers for no one says no: they are then
    // left out, as if the customer closed them at once.
    virtual bool showsWindows() const { return true; }
};

// The prompter every caller uses. Until one is installed, questions are answered with their
// default answer (and written to the debug log), so a program without windows never blocks.
PLATFORM_EXPORT Prompter &prompter();
// nullptr restores the default.
PLATFORM_EXPORT void setPrompter(Prompter *p);
