#pragma once
// File, folder and colour choosers with Qt's dialogs, each over dialogparent::current().
#include "pickers.h"

class QtPickers : public Pickers
{
public:
    QStringList openFiles(const QString &caption, const QString &startDir, const QString &filter,
                          bool multiple) override;
    QString folder(const QString &caption, const QString &startDir) override;
    QString saveFile(const QString &caption, const QString &startPath, const QString &filter) override;
    std::optional<QColor> color(const QColor &initial) override;
};
