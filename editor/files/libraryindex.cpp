/*
 * Turns a category's index file into a list of named items with their sizes. read() turns away
 * unsuitable files before parsing, then walks the numbered sections and passes each name through
 * isSafeName(). An entry that fails is counted in skipped, and its sizes are not read.
 */
#include "libraryindex.h"

#include "paths.h"
#include "profile.h"

#include <QFileInfo>

bool LibraryIndex::isSafeName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            return false;
        switch (u) {
        case u'/':
        case u'\\':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

LibraryIndex LibraryIndex::read(const QString &path)
{
    LibraryIndex index;
    const QFileInfo info(path);
    if (!info.isFile() || paths::namesOtherThanAFile(path) || info.size() > kMaxFileBytes)
        return index;
    // The file was just replaced by a download: the parse of an earlier copy may be cached.
    Profile::forget(path);
    const ProfileReadScope scope;
    const QString main = QStringLiteral("main");
    // A negative count becomes 0, so the loop does not run. The stated number is kept even above
    // the cap: fc=5000 leaves declaredCount at 5000 while only sections 1 to 2000 are read.
    index.declaredCount = qMax(0, Profile::readInt(path, main, QStringLiteral("fc")));
    const int count = qMin(index.declaredCount, kMaxItems);
    const QString fn = QStringLiteral("fn"), ss = QStringLiteral("ss"), bs = QStringLiteral("bs");
    for (int i = 1; i <= count; ++i) {
        const QString section = QString::number(i);
        LibraryItem item;
        // The extra byte makes the 20-byte buffer that holds 19 bytes of text. A missing name
        // yields the empty default, which isSafeName() refuses.
        item.name = Profile::readString(path, section, fn, QString(), kMaxNameBytes + 1);
        if (!isSafeName(item.name)) {
            ++index.skipped;
            continue;
        }
        item.thumbSize = Profile::readInt(path, section, ss);
        item.fullSize = Profile::readInt(path, section, bs);
        index.items.append(item);
    }
    Profile::forget(path); // indexes are read once per pick; keep no copy in memory
    return index;
}
