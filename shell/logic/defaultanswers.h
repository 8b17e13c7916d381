#pragma once
// The prompter of "--answer-defaults": every question gets the answer its dialog gives when it is
// confirmed as it opens (the focused button; the page-count dialog's OK with the count and colour
// it starts with). Nothing is shown; each answer is written to the log.
#include "editorquestions.h"
#include "prompter.h"

class DefaultAnswers : public Prompter, public EditorQuestions
{
public:
    Answer ask(const QString &caption, const QString &text, Buttons buttons, Answer defaultAnswer) override;
    std::optional<PageCountAnswer> askPageCount(const PageCountQuestion &question) override;
    bool showsWindows() const override { return false; }
};
