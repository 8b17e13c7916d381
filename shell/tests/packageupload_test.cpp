// A self-designed package from the product page to the shop, through the real main window: the
// package chosen, picked on the shop's package page, the package login, the order registered
// and handed to the upload queue, the package sent by FTP, verified, confirmed and shown as
// uploaded; the server holds it byte for byte.
#include "browserview.h"
#include "browserwait.h"
#include "cmainframe.h"
#include "cproductpagedlg.h"
#include "cupfilehostdlg.h"
#include "cupfilewnd.h"
#include "datadir.h"
#include "devshoptest.h"
#include "gbk.h"
#include "installedprogram.h"
#include "orderindex.h"
#include "profile.h"
#include "scripteduser.h"
#include "setupsettings.h"
#include "testfiles.h"
#include "uiwait.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTableView>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using browserwait::loadAndWait;
using uiwait::waitFor;

class PackageUpload : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(s_shop->clearLog());
        installProgram(tmp.path(), s_shop->httpPort(), &programDir, &dataDir);
        QCursor::setPos(5, 5); // off the upload host: it folds into its tab
    }

    QTemporaryDir tmp;
    QString programDir, dataDir;
    ScopedUser user;
};

TEST_F(PackageUpload, APackageOrderFromTheProductPageEndsUploadedOnTheShopsServer)
{
    const QByteArray bytes = randomBytes(700000, 21);
    const QString package = tmp.filePath("设计 包.zip");
    ASSERT_TRUE(writeFile(package, bytes));

    CMainFrame main(programDir, QSize(1920, 1080));
    main.create();
    main.startUp();
    ASSERT_TRUE(loadAndWait(
        main.productPage()->browser(), [&] { main.show(); }, "mainproduct.asp"));
    ASSERT_TRUE(browserwait::settle(main.productPage()->browser()));
    CUpFileHostDlg *host = main.uploadHost();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(waitFor([&] { return host->isCollapsed(); }, 2000));

    auto *pending = host->findChild<QTableView *>("list1003");
    auto *finished = host->findChild<QTableView *>("list1007");
    ASSERT_TRUE(pending && finished);
    QRect hostAtInsert;
    QObject::connect(pending->model(), &QAbstractItemModel::rowsInserted, [&] { hostAtInsert = host->geometry(); });

    ASSERT_TRUE(s_shop->setFault("auto_select", "1"));
    ASSERT_TRUE(s_shop->setFault("auto_login", "1"));
    user.pickers.queueFiles({package});
    main.productPage()->browser()->page()->runJavaScript(
        QStringLiteral("document.getElementById('cmd-uploadselffile').click();"));

    // Registered and queued: the tab opened first.
    ASSERT_TRUE(waitFor([&] { return pending->model()->rowCount() == 1; }, 60000))
        << user.prompter.texts().join('\n').toStdString();
    EXPECT_EQ(hostAtInsert, host->anchor());
    const QString run = pending->model()->index(0, 0).data().toString();
    EXPECT_FALSE(main.findChild<CUpFileWnd *>()->CanToCancel());

    // Sent, verified, confirmed.
    ASSERT_TRUE(waitFor([&] { return finished->model()->rowCount() == 1; }, 60000))
        << user.prompter.texts().join('\n').toStdString();
    EXPECT_EQ(pending->model()->rowCount(), 0);
    EXPECT_EQ(finished->model()->index(0, 0).data().toString(), run);
    EXPECT_EQ(finished->model()->index(0, 1).data().toString(), QStringLiteral("上传成功"));
    EXPECT_EQ(
        user.prompter.texts(),
        QStringList{
            QStringLiteral("重要提示!: 订单:'%1' 上传成功!请确认;\r\n如有异议或改变请及时与冲印服务商联系").arg(run)});
    EXPECT_TRUE(main.findChild<CUpFileWnd *>()->CanToCancel());

    // On the shop's server, byte for byte, under the order's folder; the order charged.
    const QString dateFolder = DataDir::dateFolderFromRunNumber(run);
    const QByteArray remote = QFile::encodeName(s_shop->ftpRoot()) + '/' + dateFolder.toLatin1() + '/' +
                              run.toLatin1() + '/' + gbk::encode(QStringLiteral("设计 包.zip"));
    EXPECT_TRUE(readRaw(remote) == bytes);
    bool paid = false;
    for (const QJsonValue &v : QJsonDocument::fromJson(s_shop->get("/__devshop/orders").body).array())
        if (v.toObject().value("runno").toString() == run)
            paid = v.toObject().value("paid").toBool();
    EXPECT_TRUE(paid);

    // Recorded as uploaded in its day's index.
    Profile::forgetAll();
    const OrderIndex index(DataDir(dataDir), dateFolder);
    bool recorded = false;
    for (int id = 1; id < index.idMax(); ++id)
        if (index.text(id, "runnumber") == run)
            recorded = index.number(id, "status") == 2 && index.number(id, "bvalue") == 1;
    EXPECT_TRUE(recorded);
}

} // namespace
