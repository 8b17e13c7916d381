// The order's upload wait and the upload dialog's order files, views and cancel, against devshop.
#include "cuploaddlg.h"
#include "cwaituploaddlg.h"
#include "devshoptest.h"
#include "eventwait.h"
#include "scripteduser.h"
#include "testfiles.h"
#include "testphotos.h"
#include "uploadshop.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Target = PhotoUploadCycle::Target;

class WaitUploadTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        m_folder = m_dir.path() + QStringLiteral("/data/orderpath/2019-1-7/20190107000123/");
        m_photo = writePhoto(m_dir.path() + QStringLiteral("/photos/a.jpg"), 640, 480);
        ASSERT_FALSE(m_photo.isEmpty());
        for (const char *name : {"P01_1.spf", "P03_2.spf", "orderinfo.spf"})
            ASSERT_TRUE(writeFile(m_folder + QLatin1String(name), QByteArray("[main]\r\npcount=1\r\n")));
        auto photo = std::make_unique<CPhotoRecord>();
        photo->srcFile = m_photo;
        photo->dstFile = QStringLiteral("2019-1-7\\20190107000123\\photo\\0.jpg");
        photo->SizeW = 6;
        photo->SizeH = 4;
        m_list.push_back(std::move(photo));
        m_upload.setUploadList(&m_list);
        m_upload.setTarget({ServerAddress(s_shop->host(), s_shop->httpPort()), m_dir.path() + u'/', m_folder,
                            QStringLiteral("2019-1-7"), QStringLiteral("20190107000123"), QString()});
    }

    std::unique_ptr<CWaitUploadDlg> waitDialog(int delayMs)
    {
        return std::make_unique<CWaitUploadDlg>(&m_upload, QStringList{m_folder + "P01_1.spf", m_folder + "P03_2.spf"},
                                                m_folder + "orderinfo.spf", QStringLiteral("2019-1-7"),
                                                QStringLiteral("20190107000123"), nullptr, delayMs);
    }

    QStringList records(int fileClass) const
    {
        QStringList out;
        for (const auto &r : m_list) {
            if (r->FileClass == fileClass)
                out << r->srcFile + QStringLiteral(" -> ") + r->dstFile;
        }
        return out;
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_photo;
    PhotoList m_list;
    // A cycle that could not start goes again after a tenth of a second, not the system's five.
    CUpLoadDlg m_upload{UploadDelays{.retryMs = 100}};
};

TEST_F(WaitUploadTest, HandsTheOrderFilesOverAndClosesWhenTheUploadReports)
{
    auto dlg = waitDialog(0);
    EXPECT_TRUE(m_upload.notifies());
    QSignalSpy handed(dlg.get(), &CWaitUploadDlg::handedOver);
    QSignalSpy uploaded(m_upload.cycle(), &PhotoUploadCycle::allUploaded);
    dlg->show();
    EXPECT_TRUE(records(4).isEmpty()); // not before the delay
    ASSERT_TRUE(handed.wait(5000));
    EXPECT_FALSE(m_upload.isIdle()); // it was idle, so the dialog started a cycle
    const QString folder = m_folder;
    EXPECT_EQ(records(4), (QStringList{folder + "P01_1.spf -> 2019-1-7\\20190107000123\\P01_1.spf",
                                       folder + "P03_2.spf -> 2019-1-7\\20190107000123\\P03_2.spf",
                                       folder + "orderinfo.spf -> 2019-1-7\\20190107000123\\orderinfo.spf"}));
    for (const auto &r : m_list) {
        EXPECT_EQ(r->bvalue, 1);
        EXPECT_EQ(r->status, int(CPhotoRecord::Waiting));
    }
    EXPECT_EQ(records(0).size(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->result() == QDialog::Accepted; }, 5000));
    EXPECT_EQ(uploaded.count(), 1);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(m_upload.isIdle());
    EXPECT_EQ(m_list.size(), 4u); // the order step takes it from here
}

// The shop refuses the order's folders once: while the order waits, the cycle is tried again
// after the retry delay, and the wait still closes.
TEST_F(WaitUploadTest, ACycleThatCouldNotStartIsTriedAgain)
{
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("http_status"), QStringLiteral("500"),
                                 QStringLiteral("/zadadirud/clientupload/CreateDir.asp"), 1));
    auto dlg = waitDialog(0);
    QSignalSpy notStarted(m_upload.cycle(), &PhotoUploadCycle::cycleNotStarted);
    dlg->show();
    ASSERT_TRUE(notStarted.wait(10000));
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->result() == QDialog::Accepted; }, 20000));
    EXPECT_EQ(notStarted.count(), 1);
    for (const auto &r : m_list)
        EXPECT_EQ(r->status, int(CPhotoRecord::Uploaded)) << r->srcFile.toStdString();
}

TEST_F(WaitUploadTest, PlacementAndFocus)
{
    auto dlg = waitDialog(60000);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    const QRect screen = dlg->screen()->geometry();
    EXPECT_EQ(dlg->geometry(), QRect((screen.width() - 458) / 2, (screen.height() - 276) / 2 - 90, 458, 90));
    EXPECT_TRUE(dlg->windowTitle().isEmpty());
    EXPECT_EQ(dlg->cancelButton()->text(), QStringLiteral("取消下单"));
    ASSERT_NE(dlg->findChild<QLabel *>(), nullptr);
    EXPECT_EQ(dlg->findChild<QLabel *>()->text(), QStringLiteral("数据上传中,请稍等......"));
    // The focus rests in the unseen edit, so Enter does not cancel the order.
    EXPECT_EQ(QApplication::focusWidget(), dlg->focusEdit());
    EXPECT_EQ(dlg->focusEdit()->objectName(), QStringLiteral("edit6044"));
    EXPECT_TRUE(dlg->focusEdit()->size().isEmpty());
    QTest::keyClick(dlg->focusEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(WaitUploadTest, AReportBeforeTheHandOverIsNotTheOrders)
{
    auto dlg = waitDialog(60000);
    dlg->show();
    QSignalSpy uploaded(m_upload.cycle(), &PhotoUploadCycle::allUploaded);
    m_upload.startCycle();            // a cycle of the photos, already under way
    ASSERT_TRUE(uploaded.wait(5000)); // the dialog has heard it too: it listens directly
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isArmed());
    EXPECT_EQ(dlg->result(), 0);
}

TEST_F(WaitUploadTest, CancelDropsOnlyTheOrderFiles)
{
    auto dlg = waitDialog(0);
    QSignalSpy uploaded(m_upload.cycle(), &PhotoUploadCycle::allUploaded);
    bool hadOrderFiles = false;
    // The customer cancels right after the files were handed over, before the upload reports.
    QObject::connect(dlg.get(), &CWaitUploadDlg::handedOver, dlg.get(), [&] {
        hadOrderFiles = records(4).size() == 3;
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    dlg->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->result() == QDialog::Rejected && !dlg->isVisible(); }, 5000));
    EXPECT_TRUE(hadOrderFiles);
    EXPECT_TRUE(records(4).isEmpty());
    EXPECT_EQ(records(0), QStringList{m_photo + QStringLiteral(" -> 2019-1-7\\20190107000123\\photo\\0.jpg")});
    EXPECT_FALSE(m_upload.notifies());
    // The cycle it started runs out without telling anyone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_upload.isIdle(); }, 5000));
    EXPECT_EQ(uploaded.count(), 0);
    EXPECT_EQ(dlg->result(), int(QDialog::Rejected));
}

// A photo whose file is gone before its upload: the wait does not stay open for ever. It names
// the photo and the customer finds it again in another folder, leaves it out, or cancels.
TEST_F(WaitUploadTest, APhotoWhoseFileIsGoneIsFoundAgainOrLeftOut)
{
    struct Case
    {
        const char *name;
        Prompter::Answer answer; // Cancel: nothing queued, the question's default
        bool giveFolder;
        QDialog::DialogCode result;
    };
    const Case cases[] = {
        {"found again", Prompter::Yes, true, QDialog::Accepted},
        {"left out", Prompter::No, false, QDialog::Accepted},
        {"order cancelled", Prompter::Cancel, false, QDialog::Rejected},
    };
    const QString moved = m_dir.path() + QStringLiteral("/moved/");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedUser user;
        // The photo went to another folder.
        m_list[0]->srcFile = m_photo;
        QFile::remove(m_photo);
        ASSERT_FALSE(writePhoto(moved + QStringLiteral("a.jpg"), 640, 480).isEmpty());
        if (c.answer != Prompter::Cancel)
            user.prompter.queue(c.answer);
        if (c.giveFolder)
            user.pickers.queueFolder(moved);
        auto dlg = waitDialog(0);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->result() == c.result && !dlg->isVisible(); }, 10000))
            << user.prompter.texts().join(u'\n').toStdString();
        ASSERT_GE(user.prompter.asked.size(), 1);
        EXPECT_EQ(user.prompter.asked[0].text,
                  QStringLiteral("找不到照片“a.jpg”的文件(它可能已被删除或移走),这张照片无法上传。\r\n"
                                 "点'是'重新查找这张照片,点'否'不要这张照片继续下单,点'取消'取消下单。"));
        EXPECT_EQ(user.prompter.asked[0].buttons, Prompter::YesNoCancel);
        const CPhotoRecord &photo = *m_list[0];
        if (c.giveFolder) {
            EXPECT_EQ(photo.srcFile, moved + QStringLiteral("a.jpg"));
            EXPECT_EQ(photo.status, int(CPhotoRecord::Uploaded));
            EXPECT_TRUE(QFile::exists(uploadshop::served(*s_shop, photo.dstFile)));
        }
        EXPECT_EQ(photo.bvalue, c.answer == Prompter::No ? 0 : 1);
        if (c.result == QDialog::Rejected) {
            EXPECT_TRUE(records(4).isEmpty());
        }
        // The next case starts with a photo that is wanted and waiting again, and no order files.
        m_upload.dropOrderFiles();
        m_list[0]->bvalue = 1;
        m_list[0]->status = CPhotoRecord::Waiting;
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_upload.isIdle(); }, 5000));
    }
}

// With the shop out of reach the wait says so, and that the upload tries again and when, instead
// of blaming the customer's line with a speed of nothing; once the shop answers, it closes.
TEST_F(WaitUploadTest, AShopOutOfReachIsSaidSoWithTheNextAttempt)
{
    QTcpServer probe; // a port that nothing listens on
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closed = probe.serverPort();
    probe.close();
    Target target = m_upload.cycle()->target();
    const Target shop = target;
    target.server = ServerAddress(QStringLiteral("127.0.0.1"), closed);
    m_upload.setTarget(target);
    m_upload.openLargeView();
    m_upload.show();
    PhotoUploadCycle *cycle = m_upload.cycle();
    QSignalSpy notStarted(cycle, &PhotoUploadCycle::cycleNotStarted);
    auto dlg = waitDialog(0);
    dlg->show();
    ASSERT_TRUE(notStarted.wait(15000));
    EXPECT_EQ(cycle->trouble(), PhotoUploadCycle::Trouble::Unreachable);
    const QDateTime next = cycle->nextAttempt();
    ASSERT_TRUE(next.isValid());
    EXPECT_LE(next, QDateTime::currentDateTime().addMSecs(100 + 1000));
    const QString at = next.toString(QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(dlg->stateLabel()->text(),
              QStringLiteral("无法连接到网店服务器(网络不通,或服务器暂时无法访问),照片和订单文件暂时传不上去。\n"
                             "程序会自动重试,下次尝试时间:") +
                  at);
    EXPECT_EQ(m_upload.stateEdit()->text(), QStringLiteral("连接不上网店服务器,%1自动重试").arg(at));
    EXPECT_EQ(m_upload.smallText(), QStringLiteral("连接失败"));
    EXPECT_TRUE(m_upload.speedLabel()->text().isEmpty());
    EXPECT_FALSE(cycle->showsSpeed());
    if (const QString dir = qEnvironmentVariable("LV_UPLOAD_SHOTS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        dlg->grab().save(dir + QStringLiteral("/wait_unreachable.png"));
        m_upload.grab().save(dir + QStringLiteral("/upload_large_unreachable.png"));
    }
    // It tries again after the retry delay, and says when the attempt after that comes.
    ASSERT_TRUE(notStarted.wait(15000));
    EXPECT_GT(cycle->nextAttempt(), next);

    // The shop is back: the files go and the wait closes.
    m_upload.setTarget(shop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->result() == QDialog::Accepted; }, 15000));
    EXPECT_EQ(cycle->trouble(), PhotoUploadCycle::Trouble::None);
    EXPECT_EQ(dlg->stateLabel()->text(), CWaitUploadDlg::waitText());
}

TEST_F(WaitUploadTest, EscapeBeforeTheHandOverCancelsAndNothingIsAppendedLater)
{
    auto dlg = waitDialog(100);
    QSignalSpy handed(dlg.get(), &CWaitUploadDlg::handedOver);
    dlg->show();
    QTest::keyClick(dlg->focusEdit(), Qt::Key_Escape); // before the event loop ran at all
    EXPECT_EQ(dlg->result(), int(QDialog::Rejected));
    EXPECT_FALSE(m_upload.notifies());
    uiwait::passTimersDueWithin(200); // twice the delay: the hand-over would have come by then
    EXPECT_EQ(handed.count(), 0);
    EXPECT_TRUE(records(4).isEmpty());
    EXPECT_EQ(m_list.size(), 1u);
}

// ---------------------------------------------------------------- the upload dialog

TEST(UpLoadDlg, OrderFilesViewsAndCancel)
{
    PhotoList list;
    list.push_back(std::make_unique<CPhotoRecord>());
    CUpLoadDlg upload;
    EXPECT_FALSE(upload.appendOrderFile(QStringLiteral("/x"), QStringLiteral("x"))); // no list yet
    upload.setUploadList(&list);
    ASSERT_TRUE(upload.appendOrderFile(QStringLiteral("/o/a.spf"), QStringLiteral("d\\r\\a.spf")));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->FileClass, 4);
    EXPECT_EQ(list[1]->srcFile, QStringLiteral("/o/a.spf"));
    EXPECT_EQ(list[1]->dstFile, QStringLiteral("d\\r\\a.spf"));
    upload.dropOrderFiles();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->FileClass, 0);

    // Small view where the frame puts it; the large one centred on the screen, 10 pixels up.
    const QRect small(-2, 502, 74, 100);
    upload.setSmallView(small);
    upload.openLargeView();
    EXPECT_TRUE(upload.isLargeView());
    const QRect screen = upload.screen()->geometry();
    EXPECT_EQ(upload.geometry(), QRect((screen.width() - 458) / 2, (screen.height() - 256) / 2 - 10, 458, 256));
    upload.openSmallView();
    EXPECT_FALSE(upload.isLargeView());
    EXPECT_EQ(upload.geometry(), small);

    // A paused cycle reports nothing; cancel empties the list and the texts.
    QSignalSpy uploaded(upload.cycle(), &PhotoUploadCycle::allUploaded);
    QSignalSpy notStarted(upload.cycle(), &PhotoUploadCycle::cycleNotStarted);
    // A next cycle's start (which fails: there is no server) runs once the stopped cycle's work
    // has given the channel up, so its report comes after anything the stopped one sent.
    const auto nextCycleHasFailedToStart = [&] {
        const qsizetype before = notStarted.count();
        upload.startCycle();
        const bool failed = notStarted.count() > before || notStarted.wait(10000);
        upload.pause();
        return failed;
    };
    upload.setNotify(true);
    upload.startCycle();
    EXPECT_FALSE(upload.isIdle());
    upload.pause();
    EXPECT_TRUE(upload.isIdle());
    ASSERT_TRUE(nextCycleHasFailedToStart());
    EXPECT_EQ(uploaded.count(), 0);
    EXPECT_EQ(list.size(), 1u);
    upload.setRunNumber(QStringLiteral("20190107000123"));
    upload.setMemo(QStringLiteral("加急"));
    upload.startCycle();
    upload.cancel();
    EXPECT_TRUE(upload.isIdle());
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(upload.runNumber().isEmpty());
    EXPECT_TRUE(upload.memo().isEmpty());
    list.push_back(std::make_unique<CPhotoRecord>()); // so that the next start has work to wait on
    ASSERT_TRUE(nextCycleHasFailedToStart());
    EXPECT_EQ(uploaded.count(), 0);
}

} // namespace
