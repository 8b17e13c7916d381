#include "atriumoptions.h"

#include "paths.h"

#include <QDir>

QString AtriumOptions::programDir(const QStringList &arguments, const QString &applicationDir)
{
    static const QString option = QStringLiteral("--program-dir");
    QString dir;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == option && i + 1 < arguments.size())
            dir = arguments.at(++i);
        else if (a.startsWith(option + u'='))
            dir = a.mid(option.size() + 1);
    }
    if (dir.isEmpty())
        dir = applicationDir;
    return paths::withSlash(QDir::cleanPath(QDir(dir).absolutePath()));
}
