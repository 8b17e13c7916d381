#include "pickers.h"

#include <QColorDialog>
#include <QFileDialog>

namespace {
Pickers *g_installed = nullptr;
}

QStringList QtPickers::openFiles(QWidget *parent, const QString &caption, const QString &startDir,
                                 const QString &filter, bool multiple)
{
    if (multiple)
        return QFileDialog::getOpenFileNames(parent, caption, startDir, filter);
    const QString file = QFileDialog::getOpenFileName(parent, caption, startDir, filter);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString QtPickers::folder(QWidget *parent, const QString &caption, const QString &startDir)
{
    return QFileDialog::getExistingDirectory(parent, caption, startDir);
}

std::optional<QColor> QtPickers::color(QWidget *parent, const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

QStringList ScriptedPickers::openFiles(QWidget *, const QString &caption, const QString &startDir,
                                       const QString &filter, bool multiple)
{
    asked.append(Asked{QStringLiteral("files"), caption, startDir, filter});
    if (m_files.isEmpty())
        return QStringList();
    QStringList files = m_files.takeFirst();
    if (!multiple && files.size() > 1)
        files = files.mid(0, 1); // a single-choice dialog cannot hand back more
    return files;
}

QString ScriptedPickers::folder(QWidget *, const QString &caption, const QString &startDir)
{
    asked.append(Asked{QStringLiteral("folder"), caption, startDir, QString()});
    if (m_folders.isEmpty())
        return QString();
    return m_folders.takeFirst();
}

std::optional<QColor> ScriptedPickers::color(QWidget *, const QColor &initial)
{
    asked.append(Asked{QStringLiteral("color"), QString(), QString(), QString()});
    Q_UNUSED(initial);
    if (m_colors.isEmpty())
        return std::nullopt;
    return m_colors.takeFirst();
}

Pickers &pickers()
{
    static QtPickers qtPickers;
    return g_installed ? *g_installed : qtPickers;
}

void setPickers(Pickers *p)
{
    g_installed = p;
}
