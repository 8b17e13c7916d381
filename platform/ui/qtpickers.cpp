#include "qtpickers.h"

#include "dialogparent.h"

#include <QColorDialog>
#include <QFileDialog>

QStringList QtPickers::openFiles(const QString &caption, const QString &startDir, const QString &filter, bool multiple)
{
    QWidget *parent = dialogparent::current();
    if (multiple)
        return QFileDialog::getOpenFileNames(parent, caption, startDir, filter);
    const QString file = QFileDialog::getOpenFileName(parent, caption, startDir, filter);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString QtPickers::folder(const QString &caption, const QString &startDir)
{
    return QFileDialog::getExistingDirectory(dialogparent::current(), caption, startDir);
}

QString QtPickers::saveFile(const QString &caption, const QString &startPath, const QString &filter)
{
    return QFileDialog::getSaveFileName(dialogparent::current(), caption, startPath, filter);
}

std::optional<QColor> QtPickers::color(const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial, dialogparent::current());
    if (!c.isValid())
        return std::nullopt;
    return c;
}
