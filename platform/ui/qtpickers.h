#pragma once
// File, folder and colour choosers with Qt's dialogs.
#include "pickers.h"

class QtPickers : public Pickers
{
public:
    QStringList openFiles(QWidget *parent, const QString &caption, const QString &startDir, const QString &filter,
                          bool multiple) override;
    QString folder(QWidget *parent, const QString &caption, const QString &startDir) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &startPath, const QString &filter) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial) override;
};
