#include "prompter.h"

#include <QDebug>
#include <atomic>

namespace {

// Answers every question with its default; for processes that show no windows.
class DefaultPrompter final : public Prompter
{
public:
    bool showsWindows() const override { return false; }
    Answer ask(const QString &caption, const QString &text, Buttons, Answer defaultAnswer) override
    {
        qWarning().noquote() << "unanswered question:" << caption << text;
        return defaultAnswer;
    }
};

std::atomic<Prompter *> g_installed{nullptr};

} // namespace

Prompter::~Prompter() = default;

Prompter &prompter()
{
    static DefaultPrompter fallback;
    // Read once into a local, so the null test and the dereference see the same value even if
    // setPrompter runs in between.
    Prompter *p = g_installed.load();
    return p ? *p : fallback;
}

void setPrompter(Prompter *p)
{
    g_installed.store(p);
}
