#pragma once
// Message boxes with QMessageBox. The editor's choice dialogs belong to the editor, which
// extends this class with them.
#include "prompter.h"

class QtPrompter : public Prompter
{
public:
    Answer ask(QWidget *parent, const QString &caption, const QString &text, Buttons buttons,
               Answer defaultAnswer) override;
};
