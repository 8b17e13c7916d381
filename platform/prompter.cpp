#include "prompter.h"

#include <QDebug>
#include <atomic>

namespace {

// Answers every question with its default; for processes that show no windows.
class DefaultPrompter final : public Prompter
{
public:
    bool showsWindows() const override { return false; }
    Answer ask(QWidget *, const QString &caption, const QString &text, Buttons, Answer defaultAnswer) override
    {
        qWarning().noquote() << "unanswered question:" << caption << text;
        return defaultAnswer;
    }
};

std::atomic<Prompter *> g_installed{nullptr};

} // namespace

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

Prompter::~Prompter() = default;

Prompter::LeaveChoice Prompter::askLeaveEditing(QWidget *)
{
    return LeaveChoice::Stay;
}

std::optional<PageCountAnswer> Prompter::askPageCount(QWidget *, const PageCountQuestion &)
{
    return std::nullopt;
}

Prompter &prompter()
{
    static DefaultPrompter fallback;
    Prompter *p = g_installed.load();
    return p ? *p : fallback;
}

void setPrompter(Prompter *p)
{
    g_installed.store(p);
}
