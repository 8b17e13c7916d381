#pragma once
// Where the resource libraries live, on the shop server and in the data directory.
//
// Each library keeps its categories in a folder of its own below the data directory. A
// category's index file lies beside the category's folder ("<library>/<folder>.ini"); the
// category's folder holds "thumb/" (what the list shows) and "image/" (the full items, fetched
// when an item is dropped on a page). The background-picture library keeps one folder per page
// orientation ("<category>_w", "_h", "_m"); the gradient list of the background-colour library
// has one category with an empty name, so its index is "backcolor/.ini" and its thumbnails lie in
// "backcolor/thumb/". Server paths are the same below "/zadadirud/<url folder>/".
#include "datadir.h"
#include "serveraddress.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

enum class LibraryKind {
    ArtFrame,          // frame library, drop type 2
    Mask,              // mask library, drop type 3
    Stamp,             // stamp library, drop type 4
    BackgroundPicture, // background-picture library, drop type 16
    Gradient,          // background-colour library, gradient list, drop type 13
};

class LibraryCatalog
{
public:
    // Drop types of the lists (what the page makes of a dragged item).
    static constexpr int kDropArtFrame = 2;
    static constexpr int kDropMask = 3;
    static constexpr int kDropStamp = 4;
    static constexpr int kDropPagePicture = 12; // self-designed page pictures
    static constexpr int kDropGradient = 13;
    static constexpr int kDropColor = 15;
    static constexpr int kDropBackgroundPicture = 16;

    // The picture a new solid colour becomes.
    static constexpr int kSolidColorWidth = 400;
    static constexpr int kSolidColorHeight = 320;

    LibraryCatalog(LibraryKind kind, const DataDir &dataDir);

    LibraryKind kind() const { return m_kind; }
    int dropType() const;
    // The library's folder below the data directory ("artframe", "backphoto", ...).
    QString localFolderName() const;
    // The library's folder below "/zadadirud/" on the server ("backescape" for background pictures).
    QString urlFolderName() const;
    // Thumbnail and full item extensions, with the dot (the gradient list has no full item).
    QString thumbExtension() const;
    QString itemExtension() const;

    // The server's "/zadadirud/<url folder>/bkclass.html" (the port written as ServerAddress writes
    // it); empty for the gradient list, which has no category page, and without a server.
    QString categoryPageUrl(const ServerAddress &server) const;
    // The category a navigation of the category page picks: the text after the last '#', when
    // the address holds a '#' after its first character, percent-escapes decoded (UTF-8). Empty
    // when the address picks nothing.
    static QString categoryFromNavigation(const QString &url);

    // "w" for a wide page, "h" for a tall one, "m" for a square one.
    static QString orientationLetter(const QSize &pageSize);
    // The folder of a category in this library: the category itself, "<category>_<letter>" for
    // background pictures (from the page size), always "" for the gradient list. Nothing when the
    // category is empty (except for the gradient list) or not a safe name.
    std::optional<QString> categoryFolder(const QString &category, const QSize &pageSize = QSize()) const;

    // The paths of a category, given its folder (as categoryFolder() returns it). Local paths
    // are empty when the data directory is not set or the folder is not a safe name.
    QString libraryRoot() const;                       // data + library + "/"
    QString indexPath(const QString &folder) const;    // libraryRoot + folder + ".ini"
    QString indexUrlPath(const QString &folder) const; // "/zadadirud/<url>/<folder>/<folder>.txt"
    QString categoryRoot(const QString &folder) const; // libraryRoot + folder + "/" ("" folder: libraryRoot)
    QString thumbFolder(const QString &folder) const;  // categoryRoot + "thumb/"
    QString imageFolder(const QString &folder) const;  // categoryRoot + "image/"
    // The thumbnail of an item; empty when the item's name is not a safe name.
    QString thumbPath(const QString &folder, const QString &name) const; // thumbFolder + name + ext
    QString thumbUrlPath(const QString &folder,
                         const QString &name) const; // "/zadadirud/<url>/<folder>/thumb/<name><ext>"

    // The full item of a listed thumbnail, as a drop on a page fetches it: "thumb" replaced by
    // "image" below the library folder and the thumbnail's extension by the item's (background
    // pictures keep theirs). Empty when the thumbnail does not lie in the library's folder, and
    // for the gradient list, whose thumbnail is its picture.
    QString itemPath(const QString &thumbPath) const;
    // The item's server path ("/zadadirud/<url>/..."); empty as itemPath().
    QString itemUrlPath(const QString &thumbPath) const;

    // A local file is fetched when its size (0 when it is missing or no regular file) differs
    // from the size the index gives.
    static bool needsFetch(const QString &localPath, qint64 expectedSize);

    // The background-colour library's own lists.
    // "backcolor/solidcolor/" below the data directory: the solid colours the user made.
    static QString solidColorFolder(const DataDir &dataDir);
    // The colour as a Windows colour reference in decimal: red + 256 x green + 65536 x blue.
    static QString solidColorName(const QColor &color);
    // Every "*.jpg" file of the solid-colour folder (sub-folders skipped), sorted by name.
    static QStringList solidColorFiles(const DataDir &dataDir);

    struct SolidColor
    {
        enum Outcome {
            Created, // a new picture: add it to the list
            Existed, // the colour was made before: the list holds it already
            Failed,  // the folder is missing or the picture could not be written
        };
        Outcome outcome = Failed;
        QString path;
    };
    // Makes the picture of a solid colour, kSolidColorWidth x kSolidColorHeight filled with the
    // opaque colour, as "backcolor/solidcolor/<name>.jpg" (written whole: a partial picture is
    // never left). The folder must exist; it is not created.
    static SolidColor makeSolidColorPicture(const DataDir &dataDir, const QColor &color);
    // Asks the colour picker (red preselected) and makes the chosen colour's picture. Nothing
    // when the user cancels.
    static std::optional<SolidColor> addSolidColor(const DataDir &dataDir);

private:
    LibraryKind m_kind;
    DataDir m_dataDir;
};
