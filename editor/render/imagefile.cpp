#include "imagefile.h"

#include <QFileInfo>

namespace imagefile {

Check check(const QString &path, qint64 maxBytes)
{
    if (path.isEmpty())
        return Check::NoFile;
    const QFileInfo info(path);
    if (!info.isFile())
        return Check::NoFile;
    // The kernel's own trees hold files that pretend to be regular; where a link leads counts.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty())
        return Check::NoFile;
    for (const char *tree : {"/proc/", "/sys/", "/dev/"})
        if (real.startsWith(QLatin1String(tree)))
            return Check::NoFile;
    const qint64 size = QFileInfo(real).size();
    if (size <= 0)
        return Check::Empty;
    if (size > maxBytes)
        return Check::TooLarge;
    return Check::Ok;
}

} // namespace imagefile
