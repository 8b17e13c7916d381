// The print catalogue: which replies are saved, how "product.ini" is read, the download from
// devshop with a failed, refused and garbled reply keeping the last good file, and the catalogue
// thread.
#include "catalogueloader.h"
#include "devshoptest.h"
#include "gbk.h"
#include "printcatalogue.h"
#include "printinstallation.h"
#include "profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool waitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

const QString kBr = QStringLiteral("<br>");

// The A6 catalogue as the server sends it: lines joined by "<br>", the status last.
QString a6Reply()
{
    return QStringList{QStringLiteral("[prints]"), QStringLiteral("printsnumb=1"), QStringLiteral("[1]"),
                       QStringLiteral("pcode=A6"), QStringLiteral("[A6]"),         QStringLiteral("name=6寸"),
                       QStringLiteral("x=6"),      QStringLiteral("y=4"),          QStringLiteral("status=0")}
        .join(kBr);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeGbk(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(gbk::encode(text));
    f.close();
    Profile::forget(path);
}

class CatalogueFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("product.ini")); }
    QTemporaryDir m_dir;
};

TEST_F(CatalogueFileTest, WhichRepliesAreSaved)
{
    struct Case
    {
        const char *what;
        QString reply;
        bool saved;
    };
    const Case cases[] = {
        {"the A6 catalogue", a6Reply(), true},
        {"status at the very start", QStringLiteral("status=0<br>[prints]<br>printsnumb=1"), false},
        {"empty", QString(), false},
        {"refused", QStringLiteral("status=1%"), false},
        {"taken but without a catalogue (garbled)", QStringLiteral("xx<br>garbage=1<br>status=0"), false},
        {"prints section without its count", QStringLiteral("[prints]<br>count=3<br>status=0"), false},
        {"count in another section", QStringLiteral("[other]<br>printsnumb=3<br>status=0"), false},
        // the section's name closes at its last "]" for the reader, and blanks other than space and
        // tab stay part of a name
        {"section name with a second bracket", QStringLiteral(" status=0<br>[prints]s]<br>printsnumb="), false},
        {"count without entries", QStringLiteral(" status=0<br>[prints]<br>printsnumb=2<br>[1]<br>pcode=A6"), false},
        {"count of none", QStringLiteral("[prints]<br>printsnumb=0<br>status=0"), false},
        {"ideographic blank around the section",
         QStringLiteral("[\u3000prints]<br>printsnumb=1<br>[1]<br>pcode=A6<br>status=0"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path());
        EXPECT_EQ(PrintCatalogue::save(c.reply, path()), c.saved);
        EXPECT_EQ(QFile::exists(path()), c.saved);
    }
}

TEST_F(CatalogueFileTest, SavedReplyHoldsLinesAndStatusAndReadsAsOneEntry)
{
    ASSERT_TRUE(PrintCatalogue::save(a6Reply(), path()));
    const QByteArray bytes = readAll(path());
    EXPECT_EQ(bytes, gbk::encode(QString(a6Reply()).replace(kBr, QStringLiteral("\r\n"))));
    EXPECT_TRUE(bytes.endsWith("\r\nstatus=0"));
    const Catalogue c = PrintCatalogue::load(path());
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0], (CatalogueEntry{QStringLiteral("A6"), QStringLiteral("6寸"), 6.0f, 4.0f}));
}

TEST_F(CatalogueFileTest, FailedSaveKeepsTheLastGoodFile)
{
    ASSERT_TRUE(PrintCatalogue::save(a6Reply(), path()));
    const QByteArray good = readAll(path());
    for (const QString &bad : {QString(), QStringLiteral("status=0"), QStringLiteral("<html>500</html>status=0")})
        EXPECT_FALSE(PrintCatalogue::save(bad, path()));
    EXPECT_EQ(readAll(path()), good);
    EXPECT_EQ(PrintCatalogue::load(path()).size(), 1);
}

TEST_F(CatalogueFileTest, MissingGarbledAndRepeatedEntries)
{
    writeGbk(path(), QStringLiteral("[prints]\r\nprintsnumb=5\r\n"
                                    "[1]\r\npcode=0000\r\n[2]\r\npcode=A6\r\n[3]\r\npcode=B9\r\n"
                                    "[4]\r\npcode=A6\r\n[5]\r\npcode=C1\r\n"
                                    "[0000]\r\nname=自定义尺寸\r\nx=0\r\ny=0\r\n"
                                    "[A6]\r\nname=6寸\r\nx=6\r\ny=4\r\n"
                                    "[C1]\r\nname=坏\r\nx=abc\r\ny=-3\r\n"));
    const Catalogue c = PrintCatalogue::load(path());
    ASSERT_EQ(c.size(), 5);
    EXPECT_TRUE(c[0].isFreeSize());
    EXPECT_EQ(c[0].name, QStringLiteral("自定义尺寸"));
    // A code without its section: no name, 0 by 0.
    EXPECT_EQ(c[2], (CatalogueEntry{QStringLiteral("B9"), QString(), 0.0f, 0.0f}));
    // The same code twice: two entries alike.
    EXPECT_EQ(c[1], c[3]);
    // Sides that are no numbers, or below zero, read as 0.
    EXPECT_EQ(c[4].x, 0.0f);
    EXPECT_EQ(c[4].y, 0.0f);
}

TEST_F(CatalogueFileTest, MissingFileAndHugeCount)
{
    EXPECT_TRUE(PrintCatalogue::load(path()).isEmpty());
    writeGbk(path(), QStringLiteral("[prints]\r\nprintsnumb=2000000000\r\n"));
    EXPECT_EQ(PrintCatalogue::load(path()).size(), PrintCatalogue::kMaxEntries);
}

TEST(PrintCatalogueSide, NumbersAsTheFileGivesThem)
{
    const std::pair<const char *, float> cases[] = {{"6", 6.0f},   {"12.7", 12.7f}, {" 3.5cm", 3.5f}, {".5", 0.5f},
                                                    {"", 0.0f},    {"abc", 0.0f},   {"-2", 0.0f},     {"1e9", 0.0f},
                                                    {"nan", 0.0f}, {"8x", 8.0f}};
    for (const auto &[text, value] : cases)
        EXPECT_EQ(PrintCatalogue::side(QString::fromUtf8(text)), value) << text;
}

TEST(PrintInstallationSettings, FolderAndParamFile)
{
    QTemporaryDir dir;
    const PrintInstallation none(dir.path());
    EXPECT_EQ(none.folder(), dir.path() + u'/');
    EXPECT_EQ(none.cataloguePath(), dir.path() + QStringLiteral("/product.ini"));
    EXPECT_EQ(none.applysize(), 0);
    EXPECT_EQ(none.storeId(), PrintInstallation::defaultStoreId());
    EXPECT_EQ(none.storePassword(), PrintInstallation::defaultStorePassword());
    writeGbk(none.paramPath(), QStringLiteral("[main]\r\napplysize=1\r\nstoreid=7\r\nstorepassword=secret\r\n"));
    // The keys are read once, when the installation is given.
    EXPECT_EQ(none.applysize(), 0);
    const PrintInstallation given(dir.path());
    EXPECT_EQ(given.applysize(), 1);
    EXPECT_EQ(given.storeId(), QStringLiteral("7"));
    EXPECT_EQ(given.storePassword(), QStringLiteral("secret"));
}

// A program folder the customer cannot write (a package's) keeps no download: the catalogue goes
// to the customer's cache folder.
TEST(PrintInstallationSettings, AFolderThatCannotBeWrittenKeepsTheCatalogueInTheUsersCache)
{
    QTemporaryDir cache;
    const QByteArray before = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    const QString path = PrintInstallation(QStringLiteral("/proc/")).cataloguePath();
    qputenv("XDG_CACHE_HOME", before);
    EXPECT_EQ(path, cache.path() + QStringLiteral("/lumivane/product.ini"));
    EXPECT_TRUE(QFileInfo(cache.path() + QStringLiteral("/lumivane")).isDir());
}

// ---- against devshop ---------------------------------------------------------------------------

class CatalogueDownloadTest : public DevShopTest
{
protected:
    FormPost post() const { return FormPost::printDesk(s_shop->host(), s_shop->httpPort()); }
    QString path() const { return m_dir.filePath(QStringLiteral("product.ini")); }
    bool download(const QString &password = PrintInstallation::defaultStorePassword()) const
    {
        return PrintCatalogue::download(post(), PrintInstallation::defaultStoreId(), password, path());
    }
    QTemporaryDir m_dir;
};

TEST_F(CatalogueDownloadTest, ShopCatalogueWithFreeSize)
{
    ASSERT_TRUE(download());
    const Catalogue c = PrintCatalogue::load(path());
    QStringList seen;
    for (const CatalogueEntry &e : c)
        seen << QStringLiteral("%1 %2 %3x%4").arg(e.pcode, e.name).arg(e.x).arg(e.y);
    EXPECT_EQ(seen, QStringList({QStringLiteral("0000 自定义尺寸 0x0"), QStringLiteral("A5 5寸 5x3.5"),
                                 QStringLiteral("A6 6寸 6x4"), QStringLiteral("A7 7寸 7x5"),
                                 QStringLiteral("A8 8寸 8x6"), QStringLiteral("A10 10寸 10x8")}))
        << seen.join(u'\n').toStdString();
    // The request as the shop expects it: a form post of the store account.
    const QJsonObject request = s_shop->lastRequest(QLatin1String(PrintCatalogue::kPath));
    EXPECT_EQ(request.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(request.value(QStringLiteral("user_agent")).toString(), QStringLiteral("kovel-frame-mainapp"));
    EXPECT_EQ(request.value(QStringLiteral("body_text")).toString(), QStringLiteral("storeid=1&password=kovel"));
}

TEST_F(CatalogueDownloadTest, FailedRefusedOrGarbledDownloadKeepsTheLastGoodCatalogue)
{
    ASSERT_TRUE(download());
    const QByteArray good = readAll(path());
    struct Case
    {
        const char *what;
        const char *fault, *value;
        QString password;
    };
    const Case cases[] = {
        {"wrong password", nullptr, nullptr, QStringLiteral("wrong")},
        {"server error", "http_status", "500", {}},
        {"garbled reply", "reply", "<html>busy</html>status=0", {}},
        {"reply cut to the status", "reply", "status=0<br>[prints]<br>printsnumb=9", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s_shop->clearFaults());
        if (c.fault) {
            ASSERT_TRUE(s_shop->setFault(QString::fromUtf8(c.fault), QString::fromUtf8(c.value),
                                         QLatin1String(PrintCatalogue::kPath)));
        }
        EXPECT_FALSE(download(c.password.isEmpty() ? PrintInstallation::defaultStorePassword() : c.password));
        EXPECT_EQ(readAll(path()), good);
        EXPECT_EQ(PrintCatalogue::load(path()).size(), 6);
    }
}

TEST_F(CatalogueDownloadTest, CatalogueThreadReportsTheLatestStart)
{
    CatalogueLoader loader;
    QSignalSpy spy(&loader, &CatalogueLoader::loaded);
    const PrintInstallation installation(m_dir.path());
    // No host yet: nothing downloaded, nothing on disk, an empty catalogue.
    loader.start(FormPost::printDesk(QString()), installation);
    ASSERT_TRUE(waitFor([&] { return !loader.isRunning(); }));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_TRUE(spy[0][0].value<Catalogue>().isEmpty());
    EXPECT_FALSE(spy[0][1].toBool());
    // With the host: the shop's catalogue. Two starts at once report at most one each, the later last.
    loader.start(post(), installation);
    loader.start(post(), installation);
    ASSERT_TRUE(waitFor([&] { return !loader.isRunning(); }));
    ASSERT_GE(spy.size(), 2);
    EXPECT_EQ(spy.last()[0].value<Catalogue>().size(), 6);
    EXPECT_TRUE(spy.last()[1].toBool());
}

} // namespace
