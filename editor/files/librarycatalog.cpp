#include "librarycatalog.h"

#include "atomicwrite.h"
#include "libraryindex.h"
#include "paths.h"
#include "pickers.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace {

struct LibraryDef
{
    int dropType;
    const char *localFolder;
    const char *urlFolder;
    const char *thumbExt;
    const char *itemExt; // nullptr: the item keeps the thumbnail's extension
    bool hasItem;
};

// The rows are function statics, so the returned reference stays valid for the whole run. The
// switch has no default on purpose of coverage: a compiler can then warn about a kind without a
// case, while Gradient breaks out to the last return.
const LibraryDef &def(LibraryKind kind)
{
    static const LibraryDef artFrame{LibraryCatalog::kDropArtFrame, "artframe", "artframe", ".gif", ".zip", true};
    static const LibraryDef mask{LibraryCatalog::kDropMask, "maskframe", "maskframe", ".jpg", ".bmp", true};
    static const LibraryDef stamp{LibraryCatalog::kDropStamp, "sigil", "sigil", ".jpg", ".zip", true};
    // The only row whose local and server folder names differ, so path code must take localFolder
    // for disk paths and urlFolder for requests, even though swapping them would go unnoticed for
    // the other kinds.
    static const LibraryDef background{
        LibraryCatalog::kDropBackgroundPicture, "backphoto", "backescape", ".jpg", nullptr, true};
    static const LibraryDef gradient{LibraryCatalog::kDropGradient, "backcolor", "backcolor", ".gif", nullptr, false};
    switch (kind) {
    case LibraryKind::ArtFrame:
        return artFrame;
    case LibraryKind::Mask:
        return mask;
    case LibraryKind::Stamp:
        return stamp;
    case LibraryKind::BackgroundPicture:
        return background;
    case LibraryKind::Gradient:
        break;
    }
    return gradient;
}

// A category folder as the path formats take it: the gradient list's is empty.
bool validFolder(LibraryKind kind, const QString &folder)
{
    return kind == LibraryKind::Gradient ? folder.isEmpty() : LibraryIndex::isSafeName(folder);
}

} // namespace

LibraryCatalog::LibraryCatalog(LibraryKind kind, const DataDir &dataDir) : m_kind(kind), m_dataDir(dataDir) {}

int LibraryCatalog::dropType() const
{
    return def(m_kind).dropType;
}

QString LibraryCatalog::localFolderName() const
{
    return QString::fromLatin1(def(m_kind).localFolder);
}

QString LibraryCatalog::urlFolderName() const
{
    return QString::fromLatin1(def(m_kind).urlFolder);
}

QString LibraryCatalog::thumbExtension() const
{
    return QString::fromLatin1(def(m_kind).thumbExt);
}

QString LibraryCatalog::itemExtension() const
{
    const LibraryDef &d = def(m_kind);
    if (!d.hasItem)
        return QString();
    // A null itemExt falls back to the thumbnail's extension, so background pictures give ".jpg"
    // here.
    return QString::fromLatin1(d.itemExt ? d.itemExt : d.thumbExt);
}

QString LibraryCatalog::categoryPageUrl(const ServerAddress &server) const
{
    if (m_kind == LibraryKind::Gradient || !server.isValid())
        return QString();
    return server.url(QStringLiteral("/zadadirud/%1/bkclass.html").arg(urlFolderName()));
}

QString LibraryCatalog::categoryFromNavigation(const QString &url)
{
    // Covers both a missing '#' (-1) and one at the very start (0). The first '#' decides whether
    // there is a pick, the last one where the text begins: "page.html#a#b%20c" gives "b c".
    if (url.indexOf(u'#') <= 0)
        return QString();
    const QString anchor = url.mid(url.lastIndexOf(u'#') + 1);
    return QUrl::fromPercentEncoding(anchor.toUtf8());
}

QString LibraryCatalog::orientationLetter(const QSize &pageSize)
{
    if (pageSize.width() > pageSize.height())
        return QStringLiteral("w");
    if (pageSize.width() < pageSize.height())
        return QStringLiteral("h");
    // Equal sides end here, and so does a default QSize(), whose width and height are both -1.
    return QStringLiteral("m");
}

std::optional<QString> LibraryCatalog::categoryFolder(const QString &category, const QSize &pageSize) const
{
    // Comes before the name check because the gradient list ignores the category given. The result
    // is a present but empty string, which callers must keep apart from nullopt, the refusal
    // below.
    if (m_kind == LibraryKind::Gradient)
        return QString();
    if (!LibraryIndex::isSafeName(category))
        return std::nullopt;
    // The letter is added after the check, so only the category itself is tested: "sea" on an 800
    // x 600 page gives "sea_w".
    if (m_kind == LibraryKind::BackgroundPicture)
        return category + u'_' + orientationLetter(pageSize);
    return category;
}

QString LibraryCatalog::libraryRoot() const
{
    return m_dataDir.libraryRoot(localFolderName());
}

QString LibraryCatalog::indexPath(const QString &folder) const
{
    const QString root = libraryRoot();
    if (root.isEmpty() || !validFolder(m_kind, folder))
        return QString();
    return root + folder + QStringLiteral(".ini");
}

QString LibraryCatalog::indexUrlPath(const QString &folder) const
{
    if (!validFolder(m_kind, folder))
        return QString();
    // Both values go in with a single arg() call, so a percent sign inside the folder name is not
    // taken for a placeholder. For the mask library, folder "sea" gives
    // "/zadadirud/maskframe/sea/sea.txt".
    return QStringLiteral("/zadadirud/%1/%2/%2.txt").arg(urlFolderName(), folder);
}

QString LibraryCatalog::categoryRoot(const QString &folder) const
{
    const QString root = libraryRoot();
    if (root.isEmpty() || !validFolder(m_kind, folder))
        return QString();
    // The root already ends in a slash, so an empty folder must return it unchanged; adding
    // another slash would give "backcolor//".
    return folder.isEmpty() ? root : root + folder + u'/';
}

QString LibraryCatalog::thumbFolder(const QString &folder) const
{
    const QString root = categoryRoot(folder);
    return root.isEmpty() ? QString() : root + QStringLiteral("thumb/");
}

QString LibraryCatalog::imageFolder(const QString &folder) const
{
    const QString root = categoryRoot(folder);
    return root.isEmpty() ? QString() : root + QStringLiteral("image/");
}

QString LibraryCatalog::thumbPath(const QString &folder, const QString &name) const
{
    const QString thumbs = thumbFolder(folder);
    if (thumbs.isEmpty() || !LibraryIndex::isSafeName(name))
        return QString();
    return thumbs + name + thumbExtension();
}

QString LibraryCatalog::thumbUrlPath(const QString &folder, const QString &name) const
{
    if (!validFolder(m_kind, folder) || !LibraryIndex::isSafeName(name))
        return QString();
    return QStringLiteral("/zadadirud/%1/%2/thumb/%3%4").arg(urlFolderName(), folder, name, thumbExtension());
}

QString LibraryCatalog::itemPath(const QString &thumbPath) const
{
    const LibraryDef &d = def(m_kind);
    const QString root = libraryRoot();
    const QString normal = paths::normalize(thumbPath);
    // The prefix test includes the root's closing slash, so a neighbouring folder whose name
    // merely begins the same does not match. Equal lengths mean the path is the library folder
    // itself, which is no item.
    if (!d.hasItem || root.isEmpty() || !normal.startsWith(root) || normal.size() == root.size())
        return QString();
    // As the drop builds it: every "thumb" below the library folder becomes "image".
    QString local = root + normal.mid(root.size()).replace(QStringLiteral("thumb"), QStringLiteral("image"));
    // In the mask library "sea/thumb/a1.jpg" is "sea/image/a1.jpg" by now and becomes
    // "sea/image/a1.bmp". The extension is matched in any case, and a name with another ending
    // keeps it.
    const QString from = QString::fromLatin1(d.thumbExt);
    if (d.itemExt && local.endsWith(from, Qt::CaseInsensitive))
        local = local.left(local.size() - from.size()) + QString::fromLatin1(d.itemExt);
    // Compares whole path segments, so a ".." that would climb out of the library is refused while
    // a name such as "a..b" passes.
    if (local.mid(root.size()).split(u'/').contains(QStringLiteral("..")))
        return QString();
    return local;
}

QString LibraryCatalog::itemUrlPath(const QString &thumbPath) const
{
    const QString local = itemPath(thumbPath);
    if (local.isEmpty())
        return QString();
    // A non-empty result of itemPath() begins with the library root, so cutting that many
    // characters leaves the part shared with the server. For background pictures this is where
    // "backphoto" gives way to "backescape".
    return QStringLiteral("/zadadirud/%1/%2").arg(urlFolderName(), local.mid(libraryRoot().size()));
}

bool LibraryCatalog::needsFetch(const QString &localPath, qint64 expectedSize)
{
    const QFileInfo info(localPath);
    // Anything that is not a plain file counts as 0 bytes, so an expected size of 0 with no local
    // file means no fetch. Only lengths are compared, not contents.
    const qint64 size = info.isFile() && !paths::namesOtherThanAFile(localPath) ? info.size() : 0;
    return size != expectedSize;
}

QString LibraryCatalog::solidColorFolder(const DataDir &dataDir)
{
    const QString root = dataDir.libraryRoot(QStringLiteral("backcolor"));
    return root.isEmpty() ? QString() : root + QStringLiteral("solidcolor/");
}

QString LibraryCatalog::solidColorName(const QColor &color)
{
    // Each channel is 0 to 255, so every opaque colour has its own number, at most 16777215, which
    // fits an int. Red 10, green 20, blue 30 gives 10 + 5120 + 1966080 = 1971210.
    return QString::number(color.red() + 256 * color.green() + 65536 * color.blue());
}

QStringList LibraryCatalog::solidColorFiles(const DataDir &dataDir)
{
    const QString folder = solidColorFolder(dataDir);
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.jpg")});
    dir.setFilter(QDir::Files | QDir::Hidden);
    // Names are compared as text, not as numbers: "1000.jpg" comes before "255.jpg".
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList files;
    for (const QString &name : dir.entryList()) {
        const QString path = folder + name;
        if (!paths::namesOtherThanAFile(path))
            files.append(path);
    }
    return files;
}

LibraryCatalog::SolidColor LibraryCatalog::makeSolidColorPicture(const DataDir &dataDir, const QColor &color)
{
    SolidColor result;
    const QString folder = solidColorFolder(dataDir);
    if (folder.isEmpty() || !color.isValid())
        return result;
    result.path = folder + solidColorName(color) + QStringLiteral(".jpg");
    if (QFileInfo::exists(result.path)) {
        result.outcome = SolidColor::Existed;
        return result;
    }
    // An install has no solid colours yet: their folder is made with the first one.
    if (!paths::makePath(folder))
        return result;
    QImage picture(kSolidColorWidth, kSolidColorHeight, QImage::Format_RGB32);
    picture.fill(QColor(color.red(), color.green(), color.blue()));
    if (!atomicwrite::write(result.path, [&](QIODevice &file) { return picture.save(&file, "JPG"); }))
        return result;
    result.outcome = QFileInfo(result.path).isFile() ? SolidColor::Created : SolidColor::Failed;
    return result;
}

std::optional<LibraryCatalog::SolidColor> LibraryCatalog::addSolidColor(const DataDir &dataDir)
{
    const std::optional<QColor> chosen = pickers().color(QColor(255, 0, 0));
    if (!chosen)
        return std::nullopt;
    return makeSolidColorPicture(dataDir, *chosen);
}
