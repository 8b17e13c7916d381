#include "atriumoptions.h"

#include "paths.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// The value of the last "--name VALUE" or "--name=VALUE"; a name at the very end has none.
QString lastValue(const QStringList &arguments, const QString &option)
{
    QString value;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == option && i + 1 < arguments.size())
            value = arguments.at(++i);
        else if (a.startsWith(option + u'='))
            value = a.mid(option.size() + 1);
    }
    return value;
}

void addPhotos(const QString &path, QStringList &photos)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        photos.append(info.absoluteFilePath());
        return;
    }
    if (!info.isDir()) {
        qWarning().noquote() << "--drop-photos: no such file or folder:" << path;
        return;
    }
    static const QStringList patterns{"*.jpg", "*.jpeg", "*.png", "*.bmp", "*.gif"};
    const QDir dir(info.absoluteFilePath());
    const QFileInfoList entries =
        dir.entryInfoList(patterns, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
        photos.append(entry.absoluteFilePath());
}

} // namespace

QString AtriumOptions::programDir(const QStringList &arguments, const QString &applicationDir)
{
    QString dir = lastValue(arguments, QStringLiteral("--program-dir"));
    if (dir.isEmpty())
        dir = applicationDir;
    return paths::withSlash(QDir::cleanPath(QDir(dir).absolutePath()));
}

QString AtriumOptions::openLink(const QStringList &arguments)
{
    return lastValue(arguments, QStringLiteral("--open-link"));
}

QStringList AtriumOptions::dropPhotos(const QStringList &arguments)
{
    static const QString option = QStringLiteral("--drop-photos");
    QStringList photos;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a.startsWith(option + u'=')) {
            addPhotos(a.mid(option.size() + 1), photos);
        } else if (a == option) {
            while (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QStringLiteral("--")))
                addPhotos(arguments.at(++i), photos);
        }
    }
    return photos;
}

bool AtriumOptions::answerDefaults(const QStringList &arguments)
{
    return arguments.mid(1).contains(QStringLiteral("--answer-defaults"));
}
