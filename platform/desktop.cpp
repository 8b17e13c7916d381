#include "desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <atomic>

namespace {
std::atomic<Desktop *> g_installed{nullptr};
}

Desktop::~Desktop() = default;

bool Desktop::openUrl(const QString &url)
{
    if (QDesktopServices::openUrl(QUrl(url)))
        return true;
    // No desktop handler: the system's opener, with the address as one argument (no shell).
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

Desktop &desktop()
{
    static Desktop system;
    Desktop *d = g_installed.load();
    return d ? *d : system;
}

void setDesktop(Desktop *d)
{
    g_installed.store(d);
}
