// The resource libraries: where a category's index, thumbnails and items live, the solid
// colours, and the loader against devshop.
#include "devshoptest.h"
#include "gbk.h"
#include "librarycatalog.h"
#include "libraryfetcher.h"
#include "scripteduser.h"
#include "shopfiles.h"
#include "tempdatadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <optional>

using namespace shopfiles;

namespace {

TEST(LibraryCatalog, PathsOfEveryLibrary)
{
    const DataDir data(QStringLiteral("/d/lumivane"));
    const struct
    {
        LibraryKind kind;
        QSize pageSize;
        int drop;
        const char *folder, *index, *indexUrl, *thumb, *thumbUrl, *item, *itemUrl, *page;
    } cases[] = {
        {LibraryKind::ArtFrame,
         {},
         2,
         "cat",
         "artframe/cat.ini",
         "/zadadirud/artframe/cat/cat.txt",
         "artframe/cat/thumb/n1.gif",
         "/zadadirud/artframe/cat/thumb/n1.gif",
         "artframe/cat/image/n1.zip",
         "/zadadirud/artframe/cat/image/n1.zip",
         "http://h/zadadirud/artframe/bkclass.html"},
        {LibraryKind::Mask,
         {},
         3,
         "cat",
         "maskframe/cat.ini",
         "/zadadirud/maskframe/cat/cat.txt",
         "maskframe/cat/thumb/n1.jpg",
         "/zadadirud/maskframe/cat/thumb/n1.jpg",
         "maskframe/cat/image/n1.bmp",
         "/zadadirud/maskframe/cat/image/n1.bmp",
         "http://h/zadadirud/maskframe/bkclass.html"},
        {LibraryKind::Stamp,
         {},
         4,
         "cat",
         "sigil/cat.ini",
         "/zadadirud/sigil/cat/cat.txt",
         "sigil/cat/thumb/n1.jpg",
         "/zadadirud/sigil/cat/thumb/n1.jpg",
         "sigil/cat/image/n1.zip",
         "/zadadirud/sigil/cat/image/n1.zip",
         "http://h/zadadirud/sigil/bkclass.html"},
        {LibraryKind::BackgroundPicture,
         {1000, 1000},
         16,
         "cat_m",
         "backphoto/cat_m.ini",
         "/zadadirud/backescape/cat_m/cat_m.txt",
         "backphoto/cat_m/thumb/n1.jpg",
         "/zadadirud/backescape/cat_m/thumb/n1.jpg",
         "backphoto/cat_m/image/n1.jpg",
         "/zadadirud/backescape/cat_m/image/n1.jpg",
         "http://h/zadadirud/backescape/bkclass.html"},
        // The gradient list's empty category: two slashes on the wire, ".ini" and "thumb/" in
        // the library folder, the thumbnail is the picture.
        {LibraryKind::Gradient,
         {},
         13,
         "",
         "backcolor/.ini",
         "/zadadirud/backcolor//.txt",
         "backcolor/thumb/n1.gif",
         "/zadadirud/backcolor//thumb/n1.gif",
         nullptr,
         nullptr,
         nullptr},
    };
    const auto local = [](const char *rel) { return rel ? QStringLiteral("/d/lumivane/") + rel : QString(); };
    for (const auto &c : cases) {
        const LibraryCatalog cat(c.kind, data);
        const std::string what = c.index;
        EXPECT_EQ(cat.dropType(), c.drop) << what;
        const std::optional<QString> folder = cat.categoryFolder(QStringLiteral("cat"), c.pageSize);
        ASSERT_TRUE(folder) << what;
        EXPECT_EQ(*folder, QString::fromLatin1(c.folder));
        EXPECT_EQ(cat.indexPath(*folder), local(c.index));
        EXPECT_EQ(cat.indexUrlPath(*folder), QString::fromLatin1(c.indexUrl));
        const QString thumb = cat.thumbPath(*folder, QStringLiteral("n1"));
        EXPECT_EQ(thumb, local(c.thumb));
        EXPECT_EQ(cat.thumbUrlPath(*folder, QStringLiteral("n1")), QString::fromLatin1(c.thumbUrl));
        EXPECT_EQ(cat.itemPath(thumb), local(c.item));
        EXPECT_EQ(cat.itemUrlPath(thumb), QString::fromLatin1(c.itemUrl));
        // The port as every server address writes it: none for 80, others after the host.
        EXPECT_EQ(cat.categoryPageUrl(ServerAddress(QStringLiteral("h"), 80)), QString::fromLatin1(c.page));
        QString onOtherPort = QString::fromLatin1(c.page);
        if (!onOtherPort.isEmpty())
            onOtherPort.replace(QStringLiteral("http://h/"), QStringLiteral("http://h:8080/"));
        EXPECT_EQ(cat.categoryPageUrl(ServerAddress(QStringLiteral("h"), 8080)), onOtherPort);
        EXPECT_EQ(cat.categoryPageUrl(ServerAddress()), QString());
        EXPECT_EQ(cat.thumbFolder(*folder) + QStringLiteral("x"),
                  cat.imageFolder(*folder).replace(QStringLiteral("image/"), QStringLiteral("thumb/x")));
    }
}

// Covers the page-shape suffix of background categories, the refusal of unusable names, and
// itemPath() staying inside the library folder.
TEST(LibraryCatalog, CategoryFoldersAndItems)
{
    const DataDir data(QStringLiteral("/d/lumivane"));
    const LibraryCatalog bg(LibraryKind::BackgroundPicture, data);
    // The suffix follows the page shape: 1200 wide by 800 high gives "_w", 800 by 1200 gives "_h",
    // equal sides give "_m".
    EXPECT_EQ(bg.categoryFolder(QStringLiteral("scenery"), {1200, 800}), QStringLiteral("scenery_w"));
    EXPECT_EQ(bg.categoryFolder(QStringLiteral("scenery"), {800, 1200}), QStringLiteral("scenery_h"));
    EXPECT_EQ(bg.categoryFolder(QStringLiteral("scenery"), {800, 800}), QStringLiteral("scenery_m"));
    const LibraryCatalog stamps(LibraryKind::Stamp, data);
    // Empty, parent folder, either kind of slash, a drive colon and a control character.
    // categoryFolder() answers these with an empty optional, the path functions with an empty
    // string, so callers have to check for both forms.
    for (const char *bad : {"", "..", "a/b", "..\\x", "c:", "a\nb"}) {
        EXPECT_FALSE(stamps.categoryFolder(QString::fromLatin1(bad))) << bad;
        // The suffix must not rescue a bad name: "" with a square page would become "_m", which
        // looks like an ordinary folder. The bare name has to be judged.
        EXPECT_FALSE(bg.categoryFolder(QString::fromLatin1(bad), {1, 1})) << bad;
        EXPECT_TRUE(stamps.thumbPath(QStringLiteral("cat"), QString::fromLatin1(bad)).isEmpty()) << bad;
        // An empty category is refused here although the gradient library accepts it as its only
        // one; the rule depends on the library kind.
        EXPECT_TRUE(stamps.indexPath(QString::fromLatin1(bad)).isEmpty()) << bad;
    }
    // The gradient list has one category whatever is asked.
    EXPECT_EQ(LibraryCatalog(LibraryKind::Gradient, data).categoryFolder(QStringLiteral("x")), QString());
    // Items as the drop builds them: every "thumb" below the library folder, but nothing above it.
    const DataDir thumbRoot(QStringLiteral("/thumb/lumivane"));
    const LibraryCatalog frames(LibraryKind::ArtFrame, thumbRoot);
    // Two replacements happen below artframe: the folder "thumb" becomes "image" and "thumbs.gif"
    // becomes "images.zip". Changing the leading "/thumb" as well would point outside the data
    // folder.
    EXPECT_EQ(frames.itemPath(QStringLiteral("/thumb/lumivane/artframe/c/thumb/thumbs.gif")),
              QStringLiteral("/thumb/lumivane/artframe/c/image/images.zip"));
    // The extension is recognised in upper case too, so ".GIF" is replaced by ".zip" as ".gif"
    // would be.
    EXPECT_EQ(frames.itemUrlPath(QStringLiteral("/thumb/lumivane/artframe/c/thumb/a.GIF")),
              QStringLiteral("/zadadirud/artframe/c/image/a.zip"));
    // A stamp thumbnail handed to the art frame catalog: the path has to lie in the catalog's own
    // library, not just somewhere in the data folder.
    EXPECT_TRUE(frames.itemPath(QStringLiteral("/thumb/lumivane/sigil/c/thumb/a.jpg")).isEmpty());
    // This path starts with the library folder but climbs out of it through "..", so comparing the
    // beginning alone is not enough.
    EXPECT_TRUE(frames.itemPath(QStringLiteral("/thumb/lumivane/artframe/../x/thumb/a.gif")).isEmpty());
    // With no data folder set the result is empty, rather than a path relative to the working
    // folder.
    EXPECT_TRUE(LibraryCatalog(LibraryKind::Stamp, DataDir()).thumbPath(QStringLiteral("c"), "n").isEmpty());
}

// The category is the text after the last '#', percent-decoded as UTF-8, and empty when there is
// none. "#a#b" at the end of a page address gives "b".
TEST(LibraryCatalog, CategoryFromTheCategoryPage)
{
    const struct
    {
        const char *url, *category;
    } cases[] = {
        {"http://h/zadadirud/sigil/bkclass.html#cartoon", "cartoon"},
        {"http://h/zadadirud/sigil/bkclass.html#a#b", "b"},
        {"http://h/zadadirud/sigil/bkclass.html#%E8%8A%82%E6%97%A5", "节日"},
        {"http://h/zadadirud/sigil/bkclass.html#节日", "节日"},
        {"#cartoon", ""}, // the '#' must come after the first character
        {"http://h/zadadirud/sigil/bkclass.html", ""},
        {"http://h/zadadirud/sigil/bkclass.html#", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LibraryCatalog::categoryFromNavigation(QString::fromUtf8(c.url)), QString::fromUtf8(c.category))
            << c.url;
}

// needsFetch() decides by size alone: the size of the local file against the one the index gives.
// Contents are not compared.
TEST(LibraryCatalog, FetchOnlyWhatIsMissingOrOfAnotherSize)
{
    TempDataDir data;
    ASSERT_TRUE(data.isValid());
    const QString file = data.path("t.jpg"), folder = data.path("f.jpg");
    ASSERT_TRUE(writeFile(file, "12345"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A missing file counts as size 0, so an index size of 0 asks for nothing and 5 asks for a
    // fetch. A folder under the thumbnail's name counts as missing as well: its own reported size
    // still leads to a fetch.
    const struct
    {
        QString path;
        qint64 size;
        bool fetch;
    } cases[] = {{data.path("missing.jpg"), 0, false},
                 {data.path("missing.jpg"), 5, true},
                 {file, 5, false},
                 {file, 6, true},
                 {file, 0, true},
                 {folder, 0, false},
                 {folder, QFileInfo(folder).size(), true}};
    for (const auto &c : cases)
        EXPECT_EQ(LibraryCatalog::needsFetch(c.path, c.size), c.fetch) << c.path.toStdString() << " " << c.size;
}

TEST(LibraryCatalog, SolidColoursAreOnePictureEach)
{
    TempDataDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const DataDir data(tmp.data());
    ScopedUser user;
    const QColor colour(10, 20, 30);
    EXPECT_EQ(LibraryCatalog::solidColorName(colour), QStringLiteral("1971210"));
    EXPECT_EQ(LibraryCatalog::solidColorName(Qt::red), QStringLiteral("255"));

    // An install has no solid-colour folder (not even "backcolor/"): the first colour makes it.
    ASSERT_FALSE(QFileInfo::exists(tmp.path("backcolor")));
    user.pickers.queueColor(colour);
    std::optional<LibraryCatalog::SolidColor> made = LibraryCatalog::addSolidColor(data);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->outcome, LibraryCatalog::SolidColor::Created);
    EXPECT_EQ(made->path, tmp.path("backcolor/solidcolor/1971210.jpg"));
    const QImage picture(made->path, "JPG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(400, 320));
    for (const QPoint p : {QPoint(0, 0), QPoint(399, 319), QPoint(200, 160)}) {
        const QColor got = picture.pixelColor(p);
        EXPECT_NEAR(got.red(), 10, 2);
        EXPECT_NEAR(got.green(), 20, 2);
        EXPECT_NEAR(got.blue(), 30, 2);
    }

    // The same colour again: one file, and the list is told not to add it.
    const QByteArray first = readFile(made->path);
    user.pickers.queueColor(colour);
    made = LibraryCatalog::addSolidColor(data);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->outcome, LibraryCatalog::SolidColor::Existed);
    EXPECT_EQ(readFile(made->path), first);
    // Cancelled: nothing.
    user.pickers.queueColor(std::nullopt);
    EXPECT_FALSE(LibraryCatalog::addSolidColor(data));
    EXPECT_EQ(filesBelow(tmp.path("backcolor/solidcolor")), QStringList{QStringLiteral("1971210.jpg")});

    // The local list: JPEG files only, sub-folders skipped, sorted.
    ASSERT_TRUE(writeFile(tmp.path("backcolor/solidcolor/255.jpg"), "x"));
    ASSERT_TRUE(writeFile(tmp.path("backcolor/solidcolor/note.png"), "x"));
    ASSERT_TRUE(QDir().mkpath(tmp.path("backcolor/solidcolor/sub.jpg")));
    ASSERT_TRUE(writeFile(tmp.path("backcolor/solidcolor/sub.jpg/9.jpg"), "x"));
    EXPECT_EQ(LibraryCatalog::solidColorFiles(data),
              (QStringList{tmp.path("backcolor/solidcolor/1971210.jpg"), tmp.path("backcolor/solidcolor/255.jpg")}));
}

// ------------------------------------------------------------------ the loader against devshop

QByteArray indexText(const QList<LibraryItem> &items, int fc = -1)
{
    // By default fc matches the number of items. Passing another value gives an index whose count
    // disagrees with its sections, such as fc=0 with one section present.
    QString t = QStringLiteral("[main]\r\nfc=%1\r\n").arg(fc < 0 ? items.size() : fc);
    // Sections count from 1 while the list counts from 0. The item {"a", 500, 1} at index 0 is
    // written as [1] with fn=a, ss=500, bs=1.
    for (int i = 0; i < items.size(); ++i)
        t += QStringLiteral("[%1]\r\nfn=%2\r\nss=%3\r\nbs=%4\r\n")
                 .arg(i + 1)
                 .arg(items[i].name)
                 .arg(items[i].thumbSize)
                 .arg(items[i].fullSize);
    return gbk::encode(t);
}

// Shared set-up for the loader tests: fetcher() builds a loader whose reports land in the members
// below, load() runs it once to the end, and requestedPaths() tells what it asked of the shop.
class LibraryFetcherTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        // An ASSERT in the base set-up only leaves that function, so the failure has to be checked
        // before s_shop is used here.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_tmp.isValid());
        // Requests made before this point must not show up in requestedPaths().
        clearLog(*s_shop);
    }

    // The reports are wired to lambdas that capture the fixture, so a loader must not outlive the
    // test. The tests hold it in a local variable, which is destroyed before the fixture.
    std::unique_ptr<LibraryFetcher> fetcher(LibraryKind kind)
    {
        auto f = std::make_unique<LibraryFetcher>(kind);
        f->setDataDir(DataDir(m_tmp.data()));
        f->setServer(s_shop->host(), s_shop->httpPort());
        // No receiver object is given in these connections, so each lambda runs directly in the
        // thread that emits the signal.
        QObject::connect(f.get(), &LibraryFetcher::itemsRead,
                         [this](const QString &, const QList<LibraryItem> &items) { m_itemsRead.append(items); });
        QObject::connect(f.get(), &LibraryFetcher::thumbnailReady, [this](int row, const QString &path, bool) {
            m_rows.append({row, path});
        });
        QObject::connect(f.get(), &LibraryFetcher::finished, [this](const LibraryLoad &l) { m_load = l; });
        return f;
    }
    // Runs one load to its end and clears what the previous one reported.
    LibraryLoad load(LibraryFetcher &f, const QString &category)
    {
        // These are cleared before start(): waitUntil() below stops as soon as m_load holds a
        // value, so a leftover result would end the wait at once.
        m_load.reset();
        m_itemsRead.clear();
        m_rows.clear();
        clearLog(*s_shop);
        EXPECT_TRUE(f.start(category));
        // start() only begins the work. The loader is busy as soon as it returns, and the result
        // arrives while waitUntil() is running.
        EXPECT_TRUE(f.isBusy());
        EXPECT_TRUE(waitUntil([&] { return m_load.has_value(); }, 30000));
        EXPECT_FALSE(f.isBusy());
        // After a timeout m_load is still empty. An empty LibraryLoad is returned instead, so the
        // caller's checks fail normally rather than reading an optional without a value.
        return m_load.value_or(LibraryLoad());
    }
    // The order of the shop's log is kept, and the tests compare it: the index must be asked for
    // before the thumbnails.
    static QStringList requestedPaths()
    {
        QStringList out;
        for (const QJsonObject &r : requests(*s_shop))
            out.append(r.value(QStringLiteral("path")).toString());
        return out;
    }
    // The file on disk behind a URL path, for comparing a download with its source.
    static QString served(const QString &urlPath) { return s_shop->root() + QStringLiteral("/www") + urlPath; }

    TempDataDir m_tmp;
    std::optional<LibraryLoad> m_load;
    // One entry per itemsRead report, so the tests see how often it came as well as what it
    // carried.
    QList<QList<LibraryItem>> m_itemsRead;
    // The item's row and its local path, in the order the thumbnails were reported.
    QList<QPair<int, QString>> m_rows;
};

TEST_F(LibraryFetcherTest, FetchesACategoryThenOnlyWhatChanged)
{
    auto f = fetcher(LibraryKind::Stamp);
    // The expected items come from the shop's own index file, so no names or sizes are repeated in
    // the test.
    const LibraryIndex shopIndex = LibraryIndex::read(served("/zadadirud/sigil/cartoon/cartoon.txt"));
    ASSERT_EQ(shopIndex.items.size(), 2);

    LibraryLoad l = load(*f, QStringLiteral("cartoon"));
    EXPECT_TRUE(l.indexFetched);
    EXPECT_FALSE(l.cancelled);
    EXPECT_EQ(l.items, shopIndex.items);
    // The index is stored byte for byte but under another name: cartoon/cartoon.txt on the server
    // is sigil/cartoon.ini locally, beside the category folder and not in it.
    EXPECT_EQ(readFile(m_tmp.path("sigil/cartoon.ini")), readFile(served("/zadadirud/sigil/cartoon/cartoon.txt")));
    QStringList thumbs;
    for (const LibraryItem &item : l.items) {
        const QString path = m_tmp.path("sigil/cartoon/thumb/") + item.name + QStringLiteral(".jpg");
        thumbs.append(path);
        // The later loads depend on this: a thumbnail is kept only while its size equals the one
        // in the index.
        EXPECT_EQ(QFileInfo(path).size(), item.thumbSize) << item.name.toStdString();
        EXPECT_EQ(readFile(path), readFile(served("/zadadirud/sigil/cartoon/thumb/" + item.name + ".jpg")));
    }
    EXPECT_EQ(l.thumbnails, thumbs);
    EXPECT_EQ(l.fetched, 2);
    // The folder for the full items is made as well, though this load requests none of them.
    EXPECT_TRUE(QFileInfo(m_tmp.path("sigil/cartoon/image")).isDir());
    EXPECT_EQ(m_itemsRead, QList<QList<LibraryItem>>{shopIndex.items});
    EXPECT_EQ(m_rows, (QList<QPair<int, QString>>{{0, thumbs[0]}, {1, thumbs[1]}}));
    // The whole list is compared, so an extra request, for instance for a full item, would fail
    // here too.
    EXPECT_EQ(requestedPaths(), (QStringList{"/zadadirud/sigil/cartoon/cartoon.txt",
                                             "/zadadirud/sigil/cartoon/thumb/" + l.items[0].name + ".jpg",
                                             "/zadadirud/sigil/cartoon/thumb/" + l.items[1].name + ".jpg"}));
    EXPECT_EQ(f->lastLoad().thumbnails, thumbs);

    // Picking the category shown does nothing, not even a download.
    clearLog(*s_shop);
    // pick() compares with the current category and stops there; start(), which load() calls, runs
    // the load again for the same category.
    EXPECT_EQ(f->pick(QStringLiteral("cartoon")), LibraryFetcher::PickUnchanged);
    EXPECT_FALSE(f->isBusy());
    EXPECT_TRUE(requests(*s_shop).isEmpty());

    // Loaded again: the index comes again, the thumbnails of the right size stay.
    l = load(*f, QStringLiteral("cartoon"));
    EXPECT_EQ(l.fetched, 0);
    // Thumbnails that were kept are listed like fetched ones; only the fetched count tells them
    // apart.
    EXPECT_EQ(l.thumbnails, thumbs);
    EXPECT_EQ(requestedPaths(), QStringList{"/zadadirud/sigil/cartoon/cartoon.txt"});

    // A local thumbnail of another size (a broken earlier copy) is fetched again, alone.
    ASSERT_TRUE(writeFile(thumbs[1], "short"));
    l = load(*f, QStringLiteral("cartoon"));
    // The five bytes of "short" do not match the index size of row 1, while row 0 still matches
    // its own.
    EXPECT_EQ(l.fetched, 1);
    EXPECT_EQ(QFileInfo(thumbs[1]).size(), l.items[1].thumbSize);
    EXPECT_EQ(requestedPaths(), (QStringList{"/zadadirud/sigil/cartoon/cartoon.txt",
                                             "/zadadirud/sigil/cartoon/thumb/" + l.items[1].name + ".jpg"}));
}

TEST_F(LibraryFetcherTest, TheIndexSizeDecidesWhatIsFetchedAgain)
{
    // The second argument varies the bytes: a and a2 below have the same length but different
    // content, which is the case this test needs.
    const QByteArray a = randomBytes(3000, 1), b = randomBytes(4000, 2);
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/maskframe/sizes/thumb/a.jpg", a));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/maskframe/sizes/thumb/b.jpg", b));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/maskframe/sizes/sizes.txt", indexText({{"a", 3000, 1}, {"b", 4000, 1}})));
    auto f = fetcher(LibraryKind::Mask);
    // Nothing is stored yet, so both files count as size 0 and differ from 3000 and 4000.
    EXPECT_EQ(load(*f, QStringLiteral("sizes")).fetched, 2);

    // The shop changes a's picture at the same size and b's at another size, and says so.
    const QByteArray a2 = randomBytes(3000, 3), b2 = randomBytes(4100, 4);
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/maskframe/sizes/thumb/a.jpg", a2));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/maskframe/sizes/thumb/b.jpg", b2));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/maskframe/sizes/sizes.txt", indexText({{"a", 3000, 1}, {"b", 4100, 1}})));
    const LibraryLoad l = load(*f, QStringLiteral("sizes"));
    // Locally there are 3000 and 4000 bytes, and the index now says 3000 and 4100, so only b is
    // fetched. A picture replaced by one of equal size goes unnoticed.
    EXPECT_EQ(l.fetched, 1);
    EXPECT_EQ(readFile(m_tmp.path("maskframe/sizes/thumb/a.jpg")), a); // same size: kept
    EXPECT_EQ(readFile(m_tmp.path("maskframe/sizes/thumb/b.jpg")), b2);
    EXPECT_EQ(requestedPaths(),
              (QStringList{"/zadadirud/maskframe/sizes/sizes.txt", "/zadadirud/maskframe/sizes/thumb/b.jpg"}));
}

TEST_F(LibraryFetcherTest, IndexesFromTheShop)
{
    const QByteArray th = randomBytes(500, 5);
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/artframe/longname/thumb/abcdefghijklmnopqrs.gif", th));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/artframe/hostile/thumb/ok.gif", th));
    // "empty" has a section but declares fc=0, so nothing is listed. "longname" has 25 letters,
    // cut to 19, and the shortened name is also the one requested. "hostile" has three names that
    // are dropped and one that remains.
    const struct
    {
        const char *category;
        QByteArray index;
        QStringList names;    // listed
        QStringList requests; // after the index
    } cases[] = {
        {"empty", indexText({{"a", 500, 1}}, 0), {}, {}},
        {"longname",
         indexText({{"abcdefghijklmnopqrstuvwxy", 500, 1}}),
         {"abcdefghijklmnopqrs"},
         {"/zadadirud/artframe/longname/thumb/abcdefghijklmnopqrs.gif"}},
        {"hostile",
         indexText({{"../../../escape", 500, 1}, {"..\\up", 500, 1}, {"c:x", 500, 1}, {"ok", 500, 1}}),
         {"ok"},
         {"/zadadirud/artframe/hostile/thumb/ok.gif"}},
    };
    auto f = fetcher(LibraryKind::ArtFrame);
    for (const auto &c : cases) {
        const QString cat = QString::fromLatin1(c.category);
        ASSERT_TRUE(serve(*s_shop, "/zadadirud/artframe/" + cat + "/" + cat + ".txt", c.index));
        const LibraryLoad l = load(*f, cat);
        QStringList names;
        for (const LibraryItem &item : l.items)
            names.append(item.name);
        EXPECT_EQ(names, c.names) << c.category;
        // Dropped entries leave no gaps: thumbnails stays parallel to items.
        EXPECT_EQ(l.thumbnails.size(), names.size()) << c.category;
        EXPECT_EQ(requestedPaths(), QStringList{"/zadadirud/artframe/" + cat + "/" + cat + ".txt"} + c.requests)
            << c.category;
    }
    // Nothing was written outside the library's folders.
    EXPECT_EQ(filesBelow(m_tmp.base()).filter(QStringLiteral("escape")), QStringList());
    EXPECT_EQ(readFile(m_tmp.path("artframe/longname/thumb/abcdefghijklmnopqrs.gif")), th);
}

TEST_F(LibraryFetcherTest, BackgroundPicturesByPageOrientationAndTheGradientList)
{
    auto bg = fetcher(LibraryKind::BackgroundPicture);
    // The page size has to be set before pick(), since the folder suffix comes from it: a square
    // page turns "scenery" into "scenery_m".
    bg->setPageSize({1000, 1000});
    // pick() is called directly here instead of through load(), so the old result has to be
    // cleared by hand.
    m_load.reset();
    ASSERT_EQ(bg->pick(QStringLiteral("scenery")), LibraryFetcher::PickStarted);
    ASSERT_TRUE(waitUntil([&] { return m_load.has_value(); }, 30000));
    EXPECT_EQ(m_load->folder, QStringLiteral("scenery_m"));
    EXPECT_EQ(m_load->thumbnails, (QStringList{m_tmp.path("backphoto/scenery_m/thumb/sc1.jpg"),
                                               m_tmp.path("backphoto/scenery_m/thumb/sc2.jpg")}));
    EXPECT_EQ(m_load->fetched, 2);
    EXPECT_TRUE(QFileInfo(m_tmp.path("backphoto/scenery_m.ini")).isFile());
    EXPECT_EQ(requestedPaths().value(0), QStringLiteral("/zadadirud/backescape/scenery_m/scenery_m.txt"));

    // Both loaders report into the same members. This works because the first one has finished and
    // load() clears what it left.
    auto grad = fetcher(LibraryKind::Gradient);
    const LibraryLoad l = load(*grad, QString());
    EXPECT_TRUE(l.indexFetched);
    ASSERT_EQ(l.thumbnails.size(), 4);
    EXPECT_EQ(l.thumbnails[0], m_tmp.path("backcolor/thumb/g01.gif"));
    EXPECT_EQ(QFileInfo(l.thumbnails[3]).size(), l.items[3].thumbSize);
    EXPECT_TRUE(QFileInfo(m_tmp.path("backcolor/.ini")).isFile());
    // The empty category leaves nothing between the slashes of "backcolor/" + "" + "/" + "" +
    // ".txt". The double slash must go out unchanged.
    EXPECT_EQ(requestedPaths().value(0), QStringLiteral("/zadadirud/backcolor//.txt"));
    EXPECT_EQ(requestedPaths().value(1), QStringLiteral("/zadadirud/backcolor//thumb/g01.gif"));
}

TEST_F(LibraryFetcherTest, FailedFetchesKeepWhatIsThere)
{
    auto f = fetcher(LibraryKind::Stamp);
    // No index at all: an empty list.
    ASSERT_TRUE(s_shop->setFault("http_status", "404", "/zadadirud/sigil/cartoon/cartoon.txt"));
    // Even without an index, fetched or stored, the load runs to its end and reports finished; it
    // just has no items.
    LibraryLoad l = load(*f, QStringLiteral("cartoon"));
    EXPECT_FALSE(l.indexFetched);
    EXPECT_TRUE(l.items.isEmpty());
    // A fault stays set until it is cleared, so the good load that follows needs this.
    ASSERT_TRUE(s_shop->clearFaults());

    const LibraryLoad first = load(*f, QStringLiteral("cartoon"));
    ASSERT_EQ(first.items.size(), 2);
    // The index cannot be fetched: the one of the earlier visit is used.
    ASSERT_TRUE(s_shop->setFault("http_status", "500", "/zadadirud/sigil/cartoon/cartoon.txt"));
    l = load(*f, QStringLiteral("cartoon"));
    EXPECT_FALSE(l.indexFetched);
    // These items are read from sigil/cartoon.ini, which the previous load stored. The failed
    // request must not have emptied or removed it.
    EXPECT_EQ(l.items, first.items);
    EXPECT_EQ(l.thumbnails, first.thumbnails);
    ASSERT_TRUE(s_shop->clearFaults());

    // A thumbnail that does not come is listed anyway and leaves no file.
    QFile::remove(first.thumbnails[0]);
    // The fault covers the thumb folder only, so the index still arrives whole.
    ASSERT_TRUE(s_shop->setFault("cut_after", "100", "/zadadirud/sigil/cartoon/thumb/"));
    l = load(*f, QStringLiteral("cartoon"));
    EXPECT_EQ(l.thumbnails, first.thumbnails);
    // Only the removed thumbnail is missing. The other still has the right size and is not
    // requested, so the fault cannot touch it.
    EXPECT_EQ(l.failed, 1);
    EXPECT_FALSE(QFileInfo::exists(first.thumbnails[0]));
    // Looking at the whole folder also catches a partial download left under a temporary name.
    EXPECT_EQ(filesBelow(m_tmp.path("sigil/cartoon/thumb")), QStringList{QFileInfo(first.thumbnails[1]).fileName()});
}

TEST_F(LibraryFetcherTest, OneLoaderAtATimeAndCancel)
{
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/sigil/slow/thumb/big.jpg", randomBytes(200000, 6)));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/sigil/slow/thumb/small.jpg", randomBytes(300, 7)));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/sigil/slow/slow.txt", indexText({{"big", 200000, 1}, {"small", 300, 1}})));
    // 200 blocks of 1 KB every 50 ms: ten seconds unless stopped.
    ASSERT_TRUE(s_shop->setFault("slow_ms", "50", "/zadadirud/sigil/slow/thumb/"));
    auto f = fetcher(LibraryKind::Stamp);
    ASSERT_EQ(f->pick(QStringLiteral("slow")), LibraryFetcher::PickStarted);
    ASSERT_TRUE(waitUntil([&] { return !m_itemsRead.isEmpty(); }, 10000));
    EXPECT_EQ(f->pick(QStringLiteral("cartoon")), LibraryFetcher::PickBusy);
    EXPECT_EQ(f->pick(QStringLiteral("slow")), LibraryFetcher::PickUnchanged);
    EXPECT_FALSE(f->start(QStringLiteral("cartoon")));
    EXPECT_EQ(f->currentCategory(), QStringLiteral("slow"));
    // Cancelled while the big thumbnail comes.
    ASSERT_TRUE(waitUntil(
        [&] { return requestedPaths().contains(QStringLiteral("/zadadirud/sigil/slow/thumb/big.jpg")); }, 10000));
    f->cancel();
    ASSERT_TRUE(waitUntil([&] { return m_load.has_value(); }, 5000));
    EXPECT_TRUE(m_load->cancelled);
    EXPECT_TRUE(m_load->thumbnails.isEmpty());
    EXPECT_TRUE(m_rows.isEmpty());
    EXPECT_FALSE(f->isBusy());
    // Nothing half-written is left, and the small thumbnail was never asked for.
    EXPECT_EQ(filesBelow(m_tmp.path("sigil/slow")), QStringList());
    EXPECT_FALSE(requestedPaths().contains(QStringLiteral("/zadadirud/sigil/slow/thumb/small.jpg")));

    // A cancelled category loads again when it is picked again; destroying the loader stops it.
    m_itemsRead.clear();
    ASSERT_EQ(f->pick(QStringLiteral("slow")), LibraryFetcher::PickStarted);
    ASSERT_TRUE(waitUntil([&] { return !m_itemsRead.isEmpty(); }, 10000));
    f.reset();
    // The loader's worker has ended with it; reports still queued for it go nowhere.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(filesBelow(m_tmp.path("sigil/slow")), QStringList());
}

TEST_F(LibraryFetcherTest, NothingIsWrittenThroughALinkOutOfTheLibrary)
{
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/sigil/linked/thumb/a.jpg", randomBytes(300, 8)));
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/sigil/linked/linked.txt", indexText({{"a", 300, 1}})));
    // A sibling of the library inside the temporary tree: outside the place the loader may write,
    // but still removed with the test.
    const QString outside = m_tmp.base() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(m_tmp.path("sigil")));
    // The category folder itself is the link, so creating thumb/ or image/ below it would already
    // write into the outside folder.
    if (!QFile::link(outside, m_tmp.path("sigil/linked")))
        GTEST_SKIP() << "no symbolic links here";
    auto f = fetcher(LibraryKind::Stamp);
    const LibraryLoad l = load(*f, QStringLiteral("linked"));
    // The index lies beside the linked folder and not behind it, so it is still stored and read.
    // Only the thumbnail is held back.
    EXPECT_EQ(l.items.size(), 1);
    EXPECT_EQ(l.fetched, 0);
    // Hidden entries are included so that a temporary dot file would be noticed. "." and ".." are
    // left out because they exist in every folder.
    EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // The index file itself a link: the file it names is left alone.
    const QString target = outside + QStringLiteral("/victim.txt");
    ASSERT_TRUE(writeFile(target, "mine"));
    // The load above stored linked.ini as a plain file, and QFile::link() fails when the name is
    // already taken.
    ASSERT_TRUE(QFile::remove(m_tmp.path("sigil/linked.ini")));
    ASSERT_TRUE(QFile::link(target, m_tmp.path("sigil/linked.ini")));
    load(*f, QStringLiteral("linked"));
    // Only the target's content is checked, so the test holds whether the link is replaced or the
    // write is refused.
    EXPECT_EQ(readFile(target), QByteArray("mine"));
}

} // namespace
