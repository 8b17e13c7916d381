// A photo-print order through the real editor frame against devshop: the shop's print product
// opens the photo-print window, photos are imported through the file chooser, the size chooser
// and the quantity dialog (a catalogue size and the free size), a quantity is raised, and the
// order goes through the upload wait and the shop's login in the real browser with the print
// list string and edit mode 1. The print photos are in the product's edit file and their records
// in the upload list.
#include "browserview.h"
#include "caddproductdlg.h"
#include "cedittopbar.h"
#include "cmemoquantitydlg.h"
#include "cordersuccessdlg.h"
#include "cprintdeskmain.h"
#include "datadir.h"
#include "editsession.h"
#include "onmodal.h"
#include "orderflow.h"
#include "orderinfofile.h"
#include "orderjourney.h"
#include "orderlogindlg.h"
#include "photoreencode.h"
#include "printphotolistfile.h"
#include "profile.h"
#include "scripteduser.h"
#include "scriptwait.h"
#include "shopfiles.h"
#include "shopframe.h"
#include "testfiles.h"
#include "testphotos.h"
#include "unfinishedorderdlg.h"
#include "uploadshop.h"
#include <QTreeWidget>

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace orderjourney;
using shopfiles::waitUntil;

namespace {

// The chooser's cells run top to bottom in columns of three for a small catalogue.
QPoint cellCentre(int entry)
{
    return QPoint(2 + (entry / 3) * 92 + 46, 2 + (entry % 3) * 66 + 33);
}

class PrintsOrderTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
        ASSERT_TRUE(DataDir(m_data.data()).createLayout());
        ASSERT_TRUE(s_shop->reset());
        for (int i = 0; i < 3; ++i)
            m_photos << writePhoto(m_data.base() + QStringLiteral("/photos/p%1.jpg").arg(i), 3000, 2250,
                                   quint32(i + 1));
    }
    CPrintDeskMain *printDesk() const { return parts().printDesk(); }
    QPushButton *button(int id) const { return printDesk()->findChild<QPushButton *>(QString::number(id)); }

    // Import through the window: the files, a size, then for the free size its sides in
    // centimetres, then the quantity.
    void importPhotos(const QStringList &files, int entry, int quantity, const QString &w = {}, const QString &h = {},
                      bool waitForUploads = true)
    {
        m_user.pickers.queueFiles(files);
        NamedModals dialogs({{QStringLiteral("sizechooser"),
                              [entry](QDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, cellCentre(entry)); }},
                             {QStringLiteral("1020"),
                              [w, h](QDialog *d) {
                                  d->findChild<QRadioButton *>(QStringLiteral("1024"))->setChecked(true);
                                  d->findChild<QLineEdit *>(QStringLiteral("1025"))->setText(w);
                                  d->findChild<QLineEdit *>(QStringLiteral("1026"))->setText(h);
                                  buttonNamed(d, QStringLiteral("确定"))->click();
                              }},
                             {QStringLiteral("1000"), [quantity](QDialog *d) {
                                  d->findChild<QLineEdit *>(QStringLiteral("1000"))->setText(QString::number(quantity));
                                  buttonNamed(d, QStringLiteral("确定"))->click();
                              }}});
        button(1714)->click();
        ASSERT_TRUE(dialogs.seen.contains(QStringLiteral("1000"))) << dialogs.seen.join(u',').toStdString();
        // The strip makes its thumbnails, and the upload sends the photos, before the list can
        // change again.
        const QObject *strip = printDesk()->findChild<QObject *>(QStringLiteral("thumbstrip"));
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(waitUntil([strip] { return strip->property("allLoaded").toBool(); }, 20000));
        if (!waitForUploads)
            return;
        ASSERT_TRUE(waitUntil(
            [this] {
                for (const auto &r : session()->uploadList())
                    if (r->status != CPhotoRecord::Uploaded)
                        return false;
                return true;
            },
            20000));
    }

    // With LV_PRINT_SHOTS naming a folder, the screen is saved there.
    void printShot(const char *name)
    {
        const QString dir = qEnvironmentVariable("LV_PRINT_SHOTS");
        if (dir.isEmpty())
            return;
        QApplication::processEvents();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    ScopedUser m_user;
    QStringList m_photos;
};

TEST_F(PrintsOrderTest, PrintProductOrderedThroughTheShopLogin)
{
    const QString run = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000321");
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("PR01"), run, 1, 1, QStringLiteral("PR01"),
                                       QStringLiteral("照片冲印"), QStringLiteral("0001"), QStringLiteral("print"),
                                       QString()));
    ASSERT_TRUE(session()->isPrintProduct());
    ASSERT_TRUE(printDesk()->isVisible());
    EXPECT_EQ(printDesk()->pcode(), QStringLiteral("PR01"));
    EXPECT_EQ(printDesk()->runNumber(), run);
    // The catalogue came from the shop into the program directory.
    ASSERT_TRUE(waitUntil([&] { return printDesk()->HasCatalogue(); }, 20000));
    EXPECT_TRUE(QFileInfo::exists(m_data.base() + QStringLiteral("/product.ini")));

    importPhotos(m_photos.mid(0, 2), 2, 2); // A6, two of each
    importPhotos({m_photos[2]}, 0, 1, QStringLiteral("10"), QStringLiteral("15"));
    // One more print of the first photo.
    printDesk()->OnShowPhoto(0);
    printDesk()->findChild<QPushButton *>(QStringLiteral("1835"))->click();
    const QList<PrintPhotoEntry> photos = *printDesk()->GetPhotoArrayHandle();
    ASSERT_EQ(photos.size(), 3);
    EXPECT_EQ(photos[0].number, 3);
    EXPECT_EQ(printDesk()->GetPtListStr(), QStringLiteral("0000PR01:1:0.015|A6PR01:5:0|"));

    // Each print photo waits in the editor's upload list at its print size.
    const PhotoList &uploads = session()->uploadList();
    ASSERT_EQ(uploads.size(), 3u);
    const QString date = session()->orderDate();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(uploads[size_t(i)]->srcFile, m_photos[i]);
        EXPECT_EQ(uploads[size_t(i)]->dstFile, date + u'\\' + run + QStringLiteral("\\photo\\%1.jpg").arg(i));
        EXPECT_EQ(uploads[size_t(i)]->FileClass, 0);
        EXPECT_EQ(uploads[size_t(i)]->bvalue, 1);
    }
    EXPECT_EQ(uploads[0]->SizeW, 4.0f);
    EXPECT_EQ(uploads[0]->SizeH, 6.0f);
    EXPECT_EQ(uploads[2]->SizeW, 10.0f);
    EXPECT_EQ(uploads[2]->SizeH, 15.0f);
    EXPECT_EQ(uploads[2]->unit, 1);

    // The order waits for the photos; they reach the shop re-encoded for their print sizes.
    QList<QSize> printSizes;
    for (const auto &r : uploads)
        printSizes << PhotoReencode::coverSize(QSize(3000, 2250),
                                               PhotoReencode::targetPixels(r->SizeW, r->SizeH, r->unit));
    EXPECT_EQ(printSizes[0], QSize(2400, 1800)); // 4 x 6 in covered by a 4:3 landscape photo
    EXPECT_EQ(printSizes[2], QSize(2400, 1800)); // 10 x 15 cm
    QList<QString> remotes;
    for (const auto &r : uploads)
        remotes << r->dstFile;

    // The order: the login pages answer by themselves, the success dialog is closed.
    const QString editFile = session()->productEditPath();
    const int entry = session()->indexId();
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("auto_login"), QStringLiteral("1")));
    OnModal<COrderSuccessDlg> success([](COrderSuccessDlg *dlg) { dlg->okButton()->click(); });
    m_frame->handleMessage(MSG_ORDER);
    ASSERT_EQ(success.seen(), 1) << m_user.prompter.texts().join(u'\n').toStdString();

    const QJsonObject request = s_shop->lastRequest(QStringLiteral("/zadadirud/webif/userlogin.asp"));
    EXPECT_EQ(DevShop::queryField(request, QStringLiteral("ptlist")), QStringLiteral("0000PR01:1:0.015|A6PR01:5:0|"));
    EXPECT_EQ(DevShop::queryField(request, QStringLiteral("editmode")), QStringLiteral("1"));
    EXPECT_EQ(DevShop::queryField(request, QStringLiteral("runno")), run);

    for (int i = 0; i < 3; ++i) {
        const QString served = uploadshop::served(*s_shop, remotes[i]);
        EXPECT_EQ(QImageReader(served).size(), printSizes[i]) << served.toStdString();
    }

    // The print photos are in the product's edit file as they were ordered.
    Profile::forgetAll();
    const QList<PrintPhotoEntry> saved = PrintPhotoListFile::read(editFile);
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].srcfile, m_photos[0]);
    EXPECT_EQ(saved[0].number, 3);
    EXPECT_EQ(saved[2].productid, QStringLiteral("0000"));
    EXPECT_EQ(saved[2].unit, 1);
    EXPECT_EQ(saved[1].rcDst, photos[1].rcDst);
    EXPECT_EQ(m_data.entry(date, entry, "status"), QStringLiteral("2"));

    // The editor is home; the print window is empty again.
    EXPECT_TRUE(sent(UM_GO_HOME));
    EXPECT_TRUE(session()->basket().empty());
    EXPECT_TRUE(printDesk()->GetPhotoArrayHandle()->isEmpty());
    EXPECT_EQ(printDesk()->GetPtListStr(), QString());
}

// Three prints with quantities 2, 2 and 5, one turned and one with a white border: "返回主页"
// asks to keep or discard them as for an album; kept, the order is listed as unfinished and
// continuing it shows the same photos with their sizes, crops, turns and quantities.
TEST_F(PrintsOrderTest, KeptPrintsComeBackWhenTheOrderIsContinued)
{
    const QString run =
        QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000323");
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("PR01"), run, 1, 1, QStringLiteral("PR01"),
                                       QStringLiteral("照片冲印"), QStringLiteral("0001"), QStringLiteral("print"),
                                       QString()));
    // A print product's name that says it is prints is not said twice.
    EXPECT_EQ(parts().topBar()->labelText(), QStringLiteral("正在编辑:照片冲印"));
    ASSERT_TRUE(waitUntil([&] { return printDesk()->HasCatalogue(); }, 20000));
    importPhotos(m_photos.mid(0, 2), 2, 2);
    importPhotos({m_photos[2]}, 2, 5);
    printDesk()->OnShowPhoto(0);
    printDesk()->OnBtn(1720);                                               // the first turned right
    printDesk()->OnShowPhoto(2);                                            // the second
    printDesk()->findChild<QPushButton *>(QStringLiteral("1840"))->click(); // with a white border
    const QList<PrintPhotoEntry> made = *printDesk()->GetPhotoArrayHandle();
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(made[2].number, 5);
    const int entry = session()->indexId();
    const QString date = session()->orderDate();

    m_user.prompter.queueLeave(LeaveChoice::Keep);
    m_frame->handleMessage(0x657);
    EXPECT_EQ(m_user.prompter.leaveAsked, 1);
    ASSERT_TRUE(sent(UM_GO_HOME));
    EXPECT_TRUE(printDesk()->GetPhotoArrayHandle()->isEmpty());
    Profile::forgetAll();
    EXPECT_EQ(m_data.entry(date, entry, "status"), QStringLiteral("1"));
    EXPECT_EQ(m_data.entry(date, entry, "plist"), QStringLiteral("照片冲印:1;"));

    OnModal<CUnfinishedOrderDlg> choose(orderjourney::chooseFirst);
    m_frame->ShowHOList();
    ASSERT_EQ(choose.seen(), 1);
    ASSERT_TRUE(session()->isPrintProduct());
    EXPECT_EQ(session()->runNumber(), run);
    EXPECT_TRUE(printDesk()->isVisible());
    EXPECT_EQ(printDesk()->runNumber(), run);
    const QList<PrintPhotoEntry> back = *printDesk()->GetPhotoArrayHandle();
    ASSERT_EQ(back.size(), 3);
    expectSamePrints(back, made);
    EXPECT_EQ(back[1].operate, 2);
    EXPECT_EQ(back[0].angle, 2);
    EXPECT_EQ(printDesk()->GetPtListStr(), QStringLiteral("A6PR01:9:0|"));
    printShot("continued-prints");
}

// Prints kept while a photo is on its way (the shop stalls each transfer) and after they were
// turned and bordered during it: continued, every photo has its one record again, the upload
// list holds each once, and each photo reaches the shop once.
TEST_F(PrintsOrderTest, PrintsKeptWhileUploadingKeepTheirRecords)
{
    const QString run = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000325");
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("PR01"), run, 1, 1, QStringLiteral("PR01"),
                                       QStringLiteral("照片冲印"), QStringLiteral("0001"), QStringLiteral("print"),
                                       QString()));
    ASSERT_TRUE(waitUntil([&] { return printDesk()->HasCatalogue(); }, 20000));
    // Each photo's transfer stalls a while: the order is kept with one of them on its way.
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("http_stall_ms"), QStringLiteral("1500"),
                                 QStringLiteral("/zadadirud/clientupload/dbupload.asp")));
    importPhotos(m_photos, 2, 1, {}, {}, false);
    ASSERT_TRUE(waitUntil(
        [this] {
            for (const auto &r : session()->uploadList())
                if (r->status == CPhotoRecord::Uploading)
                    return true;
            return false;
        },
        20000));
    printDesk()->OnShowPhoto(0);
    printDesk()->OnBtn(1720);                                               // the first turned right
    printDesk()->OnShowPhoto(2);                                            // the third
    printDesk()->findChild<QPushButton *>(QStringLiteral("1840"))->click(); // with a white border
    const QList<PrintPhotoEntry> made = *printDesk()->GetPhotoArrayHandle();
    ASSERT_EQ(made.size(), 3);
    QStringList remotes;
    for (const auto &r : session()->uploadList())
        remotes << r->dstFile;
    ASSERT_EQ(remotes.size(), 3);
    const QString listFile = session()->photoListPath();
    const qint64 since = uploadshop::lastSeq(*s_shop);

    m_user.prompter.queueLeave(LeaveChoice::Keep);
    m_frame->handleMessage(0x657);
    ASSERT_TRUE(sent(UM_GO_HOME));
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("http_stall_ms"), QString()));

    OnModal<CUnfinishedOrderDlg> choose(orderjourney::chooseFirst);
    m_frame->ShowHOList();
    ASSERT_EQ(choose.seen(), 1);
    ASSERT_TRUE(session()->isPrintProduct());
    const QList<PrintPhotoEntry> back = *printDesk()->GetPhotoArrayHandle();
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].srcfile, made[i].srcfile) << i;
        EXPECT_EQ(back[i].uploadindex, made[i].uploadindex) << i;
    }
    const PhotoList &uploads = session()->uploadList();
    ASSERT_EQ(uploads.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(uploads[size_t(i)]->dstFile, remotes[i]) << i;
    Profile::forgetAll();
    EXPECT_EQ(Profile::readInt(listFile, QStringLiteral("main"), QStringLiteral("count")), 3);

    // The photos go on to the shop, each once.
    ASSERT_TRUE(waitUntil(
        [this] {
            for (const auto &r : session()->uploadList())
                if (r->status != CPhotoRecord::Uploaded)
                    return false;
            return true;
        },
        30000));
    QMap<QString, int> stored;
    QList<QJsonObject> requests;
    uploadshop::uploadRequests(*s_shop, since, &requests);
    for (const QJsonObject &e : requests)
        if (e.value(QStringLiteral("upload_stored")).toBool())
            ++stored[e.value(QStringLiteral("upload_name_text")).toString()];
    for (const QString &remote : remotes)
        EXPECT_EQ(stored.value(remote), 1) << remote.toStdString();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        EXPECT_TRUE(remotes.contains(it.key())) << it.key().toStdString();
}

// "追加产品" works from the print window: the product chosen starts an order of its own, the
// customer is told, and the prints stay an order to continue.
TEST_F(PrintsOrderTest, ProductAddedToPrintsStartsItsOwnOrder)
{
    const QString run = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000324");
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("PR01"), run, 1, 1, QStringLiteral("PR01"),
                                       QStringLiteral("照片冲印"), QStringLiteral("0001"), QStringLiteral("print"),
                                       QString()));
    ASSERT_TRUE(waitUntil([&] { return printDesk()->HasCatalogue(); }, 20000));
    importPhotos({m_photos[0]}, 2, 3);
    const int entry = session()->indexId();
    const QString date = session()->orderDate();
    OnModal<CAddProductDlg> pick([](CAddProductDlg *dlg) {
        ASSERT_TRUE(scriptwait::until(dlg->browser()->page(), scriptwait::holds(QStringLiteral("prod-P03"))));
        dlg->browser()->page()->runJavaScript(QStringLiteral("document.getElementById('prod-P03').click();"));
    });
    m_frame->handleMessage(0x653);
    ASSERT_EQ(pick.seen(), 1);
    EXPECT_EQ(m_user.prompter.texts(), QStringList({QStringLiteral("提示!: ") + OrderFlow::separateOrderText()}));
    EXPECT_FALSE(session()->isPrintProduct());
    EXPECT_NE(session()->runNumber(), run); // the shop's new run number of the link
    EXPECT_EQ(session()->pcode(), QStringLiteral("P03"));
    EXPECT_EQ(session()->basket().size(), 1u);
    EXPECT_FALSE(printDesk()->isVisible());
    Profile::forgetAll();
    EXPECT_EQ(m_data.entry(date, entry, "status"), QStringLiteral("1"));
    const QList<PrintPhotoEntry> kept =
        PrintPhotoListFile::read(DataDir(m_data.data()).orderFolder(date, run) + QStringLiteral("PR01_1.spf"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].number, 3);
}

// The journey: a calendar (3 copies) and an album (4 copies) in one order; prints chosen from
// the album start an order of their own (the customer is told) and are kept on leaving; the prints
// order is continued and sent through a slow shop, the customer clicking "登录" three times; then
// the album and calendar order is continued and sent. The shop has one order each, carrying every
// product, and its copies of the order files are those the editor wrote.
TEST_F(PrintsOrderTest, JourneyAlbumCalendarAndPrintsWithASlowLogin)
{
    auto fillPages = [&] {
        for (int n = 1; n <= session()->pageCount(); ++n) {
            m_frame->DropPhotos(m_photos);
            m_frame->handleMessage(MSG_NEXT_PAGE);
        }
        m_frame->handleMessage(MSG_FIRST_PAGE);
        ASSERT_TRUE(session()->isOpenProductComplete()) << session()->pcode().toStdString();
    };
    auto copies = [&](int n) {
        OnModal<CMemoQuantityDlg> type([n](CMemoQuantityDlg *dlg) {
            dlg->quantityEdit()->setText(QString::number(n));
            dlg->okButton()->click();
        });
        m_frame->handleMessage(MSG_QUANTITY);
        ASSERT_EQ(type.seen(), 1);
    };
    auto pick = [&](const char *id) {
        OnModal<CAddProductDlg> dialog([id](CAddProductDlg *dlg) {
            ASSERT_TRUE(scriptwait::until(dlg->browser()->page(), scriptwait::holds(QLatin1String(id))));
            dlg->browser()->page()->runJavaScript(
                QStringLiteral("document.getElementById('%1').click();").arg(QLatin1String(id)));
        });
        m_frame->handleMessage(MSG_ADD_PRODUCT);
        ASSERT_EQ(dialog.seen(), 1);
    };
    auto continueRun = [&](const QString &run) {
        OnModal<CUnfinishedOrderDlg> choose(chooseRun(run));
        m_frame->ShowHOList();
        ASSERT_EQ(choose.seen(), 1);
        ASSERT_EQ(session()->runNumber(), run);
    };
    QStringList details;
    auto onSuccess = [&] {
        return std::make_unique<OnModal<COrderSuccessDlg>>([&](COrderSuccessDlg *dlg) {
            details << dlg->detailEdit()->toPlainText();
            printShot(details.size() == 1 ? "journey-prints-success" : "journey-album-success");
            dlg->okButton()->click();
        });
    };

    // The calendar and the album, one order.
    const QString designedRun = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000331");
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P03"), designedRun, 12, 8, QStringLiteral("T3001"),
                                       QStringLiteral("12寸台历"), QStringLiteral("4"), QStringLiteral("calendar"),
                                       QString()));
    fillPages();
    copies(3);
    pick("prod-P01");
    ASSERT_EQ(session()->pcode(), QStringLiteral("P01"));
    ASSERT_EQ(session()->runNumber(), designedRun);
    fillPages();
    copies(4);
    const int designedEntry = session()->indexId();

    // Prints chosen for it start their own order.
    pick("prod-PR01");
    EXPECT_EQ(m_user.prompter.texts(), QStringList({QStringLiteral("提示!: ") + OrderFlow::separateOrderText()}));
    ASSERT_TRUE(session()->isPrintProduct());
    const QString printRun = session()->runNumber();
    ASSERT_NE(printRun, designedRun);
    ASSERT_TRUE(waitUntil([&] { return printDesk()->HasCatalogue(); }, 20000));
    importPhotos(m_photos, 2, 3); // three photos, 6寸 (A6), three of each
    ASSERT_EQ(printDesk()->GetPtListStr(), QStringLiteral("A6PR01:9:0|"));
    const QList<PrintPhotoEntry> designedPrints = *printDesk()->GetPhotoArrayHandle();
    m_user.prompter.queueLeave(LeaveChoice::Keep);
    m_frame->handleMessage(0x657);
    ASSERT_TRUE(sent(UM_GO_HOME));

    // The prints continued and sent; the shop is slow and the customer clicks three times.
    continueRun(printRun);
    ASSERT_TRUE(session()->isPrintProduct());
    ASSERT_EQ(printDesk()->GetPhotoArrayHandle()->size(), 3);
    printShot("journey-prints-continued");
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("send_delay_ms"), QStringLiteral("3000"), QString(), 1));
    bool waited = false;
    OnModal<COrderLoginDlg> login([&](COrderLoginDlg *dlg) {
        loginThroughSlowShop(dlg, *s_shop, &waited, [&] { printShot("journey-login-waiting"); });
    });
    {
        auto done = onSuccess();
        m_frame->handleMessage(MSG_ORDER);
        ASSERT_EQ(done->seen(), 1) << m_user.prompter.texts().join(u'\n').toStdString();
    }
    ASSERT_EQ(login.seen(), 1);
    EXPECT_TRUE(waited);

    // The album and calendar continued and sent.
    continueRun(designedRun);
    EXPECT_EQ(session()->pcode(), QStringLiteral("P01"));
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("auto_login"), QStringLiteral("1")));
    {
        auto done = onSuccess();
        m_frame->handleMessage(MSG_ORDER);
        ASSERT_EQ(done->seen(), 1) << m_user.prompter.texts().join(u'\n').toStdString();
    }

    // The shop: one order each, every product carried, nothing refused.
    const QJsonArray orders = QJsonDocument::fromJson(s_shop->get("/__devshop/orders").body).array();
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders[0].toObject().value(QStringLiteral("runno")).toString(), printRun);
    EXPECT_EQ(orders[0].toObject().value(QStringLiteral("ptlist")).toString(), QStringLiteral("A6PR01:9:0|"));
    EXPECT_EQ(orders[0].toObject().value(QStringLiteral("editmode")).toString(), QStringLiteral("1"));
    EXPECT_EQ(orders[1].toObject().value(QStringLiteral("runno")).toString(), designedRun);
    EXPECT_EQ(orders[1].toObject().value(QStringLiteral("ptlist")).toString(), QStringLiteral("P01:4:16|P03:3:39|"));
    EXPECT_EQ(orders[1].toObject().value(QStringLiteral("editmode")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(QJsonDocument::fromJson(s_shop->get("/__devshop/refused").body).array().isEmpty());
    EXPECT_EQ(details,
              QStringList({QStringLiteral("(产品:照片冲印)(照片:3张)(数量:9)"),
                           QStringLiteral("(产品:12寸台历页数:13)(数量:3)\n(产品:10寸单页相册页数:4)(数量:4)")}));
    const QString date = DataDir::dateFolderFromRunNumber(designedRun);
    Profile::forgetAll();
    EXPECT_EQ(m_data.entry(date, designedEntry, "status"), QStringLiteral("2"));

    // The shop's copies of the order files are the editor's, field by field.
    expectShopCopiesOfOrders(*s_shop, DataDir(m_data.data()), date, printRun, designedRun, designedPrints);
}

TEST_F(PrintsOrderTest, PrintProductWithoutPhotosIsNotOrdered)
{
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("PR01"), QDate::currentDate().toString("yyyyMMdd") + "000322", 1,
                                       1, QStringLiteral("PR01"), QStringLiteral("照片冲印"), QStringLiteral("0001"),
                                       QStringLiteral("print"), QString()));
    m_frame->handleMessage(MSG_ORDER);
    EXPECT_EQ(m_user.prompter.texts(), QStringList({QStringLiteral("提示!: 没有提交任何实际的产品")}));
    EXPECT_FALSE(sent(UM_GO_HOME));
    EXPECT_TRUE(s_shop->lastRequest(QStringLiteral("/zadadirud/webif/userlogin.asp")).isEmpty());
}

} // namespace
