#include "editorquestions.h"

#include "prompter.h"

std::optional<int> PageCountQuestion::parse(const QString &text) const
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < minPages || v > maxPages)
        return std::nullopt;
    return v;
}

QString PageCountQuestion::rangeMessage() const
{
    return QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(minPages).arg(maxPages);
}

EditorQuestions::~EditorQuestions() = default;

LeaveChoice EditorQuestions::askLeaveEditing()
{
    return LeaveChoice::Stay;
}

std::optional<PageCountAnswer> EditorQuestions::askPageCount(const PageCountQuestion &)
{
    return std::nullopt;
}

FaultChoice EditorQuestions::reviewFaults(const QList<PreflightFault> &, bool)
{
    return FaultChoice();
}

EditorQuestions &editorQuestions()
{
    static EditorQuestions closed;
    auto *own = dynamic_cast<EditorQuestions *>(&prompter());
    return own ? *own : closed;
}
