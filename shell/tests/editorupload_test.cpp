// The editor's photo upload through the whole program: the Atrium main window on devshop, a
// product opened from the shop's product page, the shop's sample photos dropped onto its frames
// while pages are turned, and every placed photo arriving on the server byte for byte as the
// re-encoded copy in the order's "photo/" folder. With LV_UPLOAD_SHOTS naming a folder, the
// upload dialog's large view is saved there while a transfer runs.
#include "browserview.h"
#include "browserwait.h"
#include "cframemainwnd.h"
#include "cmainframe.h"
#include "cproductpagedlg.h"
#include "devshoptest.h"
#include "installedprogram.h"
#include "profile.h"
#include "scripteduser.h"
#include "setupsettings.h"
#include "testfiles.h"
#include "uiwait.h"
#include "windowids.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <gtest/gtest.h>

namespace {

using uiwait::waitFor;

// The editor's upload dialog: a window without owner, found by its template number.
QWidget *uploadDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("6014"))
            return w;
    return nullptr;
}

// The size the shop gets a photo of `own` pixels at for a print of w x h inches: it covers the
// print at 300 pixels an inch with its aspect kept, and is never larger than the photo.
QSize printSize(const QSize &own, double w, double h)
{
    const qint64 tw = qint64(w * 300), th = qint64(h * 300);
    const qint64 W = own.width(), H = own.height();
    const QSize cover = W * th <= H * tw ? QSize(int(tw), int(H * tw / W)) : QSize(int(W * th / H), int(th));
    return qint64(cover.width()) * cover.height() > W * H ? own : cover;
}

class EditorUpload : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        installProgram(m_tmp.path(), s_shop->httpPort(), &m_programDir, &m_dataDir, "reservedday=60\r\n");
    }
    void shot(QWidget *dialog, const char *name)
    {
        const QString dir = qEnvironmentVariable("LV_UPLOAD_SHOTS");
        if (dir.isEmpty())
            return;
        QApplication::processEvents();
        dialog->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("-screen.png"));
    }

    ScopedUser m_user;
    QTemporaryDir m_tmp;
    QString m_programDir, m_dataDir;
};

} // namespace

TEST_F(EditorUpload, PhotosPlacedInTheAtriumWindowReachTheShopReencoded)
{
    CMainFrame main(m_programDir, QSize(1920, 1080));
    main.create();
    bool loaded = false;
    QObject::connect(main.productPage()->browser(), &BrowserView::navigationCompleted, [&](const QUrl &url, bool ok) {
        loaded = loaded || (ok && url.path().contains("mainproduct.asp"));
    });
    main.show();
    ASSERT_TRUE(waitFor([&] { return loaded; }, 60000));
    ASSERT_TRUE(browserwait::settle(main.productPage()->browser()));

    // The customer clicks the single-page album on the shop's page.
    main.productPage()->browser()->page()->runJavaScript(
        QStringLiteral("document.getElementById('prod-P01').click();"));
    ASSERT_TRUE(waitFor([&] { return !main.productPage()->isVisible(); }, 60000));
    CFrameMainWnd *frame = main.frame();
    ASSERT_EQ(frame->basketSize(), 1);
    QWidget *upload = uploadDialog();
    ASSERT_NE(upload, nullptr);
    EXPECT_TRUE(upload->isVisible());
    EXPECT_EQ(upload->findChild<QLineEdit *>(QStringLiteral("edit6030"))->text(), frame->runNumber());

    // Each photo waits a little for its size check, as over a real line.
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("reply_delay_ms"), QStringLiteral("700"),
                                 QStringLiteral("/zadadirud/clientupload/getfilesize.asp")));
    const QString samples = s_shop->root() + QStringLiteral("/www/samples/");
    QStringList photos;
    for (int i = 1; i <= 6; ++i)
        photos << samples + QStringLiteral("photo%1.jpg").arg(i);
    const int first = frame->DropPhotos(photos.mid(0, 3));
    ASSERT_GE(first, 1);

    // The customer opens the transfer details while the photos go.
    ASSERT_TRUE(waitFor(
        [&] { return !s_shop->lastRequest(QStringLiteral("/zadadirud/clientupload/getfilesize.asp")).isEmpty(); },
        30000));
    shot(upload, "upload-small-view");
    auto *details = upload->findChild<QPushButton *>(QStringLiteral("6059"));
    ASSERT_NE(details, nullptr);
    details->click();
    EXPECT_EQ(upload->size(), QSize(458, 256));
    auto *name = upload->findChild<QLineEdit *>(QStringLiteral("edit6021"));
    auto *state = upload->findChild<QLineEdit *>(QStringLiteral("edit6020"));
    auto *amount = upload->findChild<QLineEdit *>(QStringLiteral("edit6022"));
    ASSERT_TRUE(name && state && amount);
    ASSERT_TRUE(
        waitFor([&] { return name->isVisible() && state->text().startsWith(QStringLiteral("上传速度:")); }, 20000));
    EXPECT_TRUE(amount->text().startsWith(QStringLiteral("完成:")));
    shot(upload, "upload-large-view");

    // Page 2 takes the other photos while the first ones go.
    frame->handleMessage(MSG_NEXT_PAGE);
    const int second = frame->DropPhotos(photos.mid(3));
    ASSERT_GE(second, 1);
    const int placed = first + second;

    // Every photo of the photo list is uploaded.
    const QString folder = frame->orderDatePath() + frame->runNumber() + u'/';
    const QString list = folder + QStringLiteral("upload.spf");
    auto key = [&](int n, const char *k) {
        return Profile::readString(list, QString::number(n), QLatin1String(k), QString());
    };
    ASSERT_TRUE(waitFor(
        [&] {
            Profile::forgetAll();
            if (Profile::readInt(list, QStringLiteral("main"), QStringLiteral("count"), 0) != placed)
                return false;
            for (int n = 1; n <= placed; ++n)
                if (key(n, "status") != QStringLiteral("2"))
                    return false;
            return true;
        },
        60000));
    for (int n = 1; n <= placed; ++n) {
        SCOPED_TRACE(n);
        const QString copy = folder + QStringLiteral("photo/%1.jpg").arg(n - 1);
        QString served = key(n, "dstFile");
        EXPECT_EQ(served, frame->orderDate() + u'\\' + frame->runNumber() + QStringLiteral("\\photo\\") +
                              QString::number(n - 1) + QStringLiteral(".jpg"));
        served.replace(u'\\', u'/');
        const QByteArray onServer = readFile(QDir(s_shop->ftpRoot()).filePath(served));
        ASSERT_FALSE(onServer.isEmpty());
        EXPECT_EQ(onServer, readFile(copy));
        QImageReader source(key(n, "srcFile"));
        source.setAutoTransform(true);
        EXPECT_EQ(QImageReader(copy).size(),
                  printSize(source.size(), key(n, "SizeW").toDouble(), key(n, "SizeH").toDouble()));
    }
    // "隐  藏" takes the dialog back to its corner.
    upload->findChild<QPushButton *>(QStringLiteral("1"))->click();
    EXPECT_EQ(upload->size(), QSize(74, 100));
    EXPECT_TRUE(m_user.prompter.asked.isEmpty()) << m_user.prompter.texts().join(u'\n').toStdString();
}
