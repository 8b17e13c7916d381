#include "qtpickers.h"

#include <QColorDialog>
#include <QFileDialog>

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

QString QtPickers::saveFile(QWidget *parent, const QString &caption, const QString &startPath, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, startPath, filter);
}

std::optional<QColor> QtPickers::color(QWidget *parent, const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
}
