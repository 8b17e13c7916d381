#pragma once
// Message boxes with QMessageBox. The editor's choice dialogs belong to the editor, which
// extends this class with them.
#include "prompter.h"

class QtPrompter : public Prompter
{
public:
    // Qt's own Chinese texts ("qtbase_zh_CN" of Qt's translations folder) for every standard
    // dialog of the process: the message boxes' 是/否/确定/取消, the file and folder choosers'
    // 打开/取消 and labels. Call once the application object exists. False when the translations
    // are not installed (the standard dialogs then stay in English).
    static bool installChineseTranslations();
    // The box comes up over dialogparent::current().
    Answer ask(const QString &caption, const QString &text, Buttons buttons, Answer defaultAnswer) override;
};
