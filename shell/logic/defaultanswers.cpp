#include "defaultanswers.h"

#include <QDebug>

Prompter::Answer DefaultAnswers::ask(const QString &caption, const QString &text, Buttons, Answer defaultAnswer)
{
    qInfo().noquote() << "answered with the default:" << caption << text;
    return defaultAnswer;
}

std::optional<PageCountAnswer> DefaultAnswers::askPageCount(const PageCountQuestion &question)
{
    qInfo().noquote() << "page count answered with the default:" << question.initialPageCount;
    return PageCountAnswer{question.initialPageCount, true};
}
