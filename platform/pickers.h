#pragma once
// File, folder and colour choosers. Logic asks through pickers(); the program installs the Qt
// implementation at start-up and tests install a scripted one.
#include "platform_export.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class PLATFORM_EXPORT Pickers
{
public:
    virtual ~Pickers();
    // Empty list: cancelled.
    virtual QStringList openFiles(const QString &caption, const QString &startDir, const QString &filter,
                                  bool multiple) = 0;
    // Empty: cancelled.
    virtual QString folder(const QString &caption, const QString &startDir) = 0;
    // The file to write, proposed as `startPath`; empty: cancelled.
    virtual QString saveFile(const QString &caption, const QString &startPath, const QString &filter) = 0;
    virtual std::optional<QColor> color(const QColor &initial) = 0;
};

// The pickers every caller uses. Until some are installed, every chooser is cancelled.
PLATFORM_EXPORT Pickers &pickers();
// nullptr restores the default.
PLATFORM_EXPORT void setPickers(Pickers *p);
