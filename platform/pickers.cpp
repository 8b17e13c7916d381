#include "pickers.h"

#include <atomic>

namespace {

// Cancels every chooser; for processes that show no windows.
class NoPickers final : public Pickers
{
public:
    QStringList openFiles(const QString &, const QString &, const QString &, bool) override { return {}; }
    QString folder(const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QColor> color(const QColor &) override { return std::nullopt; }
};

// Not owned: setPickers() deletes nothing, so whoever installs an object keeps it alive while in
// use.
std::atomic<Pickers *> g_installed{nullptr};

} // namespace

Pickers::~Pickers() = default;

Pickers &pickers()
{
    static NoPickers fallback;
    // Loaded once, so the null test and the result see the same pointer.
    Pickers *p = g_installed.load();
    return p ? *p : fallback;
}

void setPickers(Pickers *p)
{
    g_installed.store(p);
}
