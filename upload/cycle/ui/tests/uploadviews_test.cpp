// The upload dialog's two views, its texts, and the speed display, the last against devshop
// while a file goes.
#include "cuploaddlg.h"
#include "devshoptest.h"
#include "eventwait.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList visibleChildren(const QWidget &w)
{
    QStringList out;
    for (QWidget *c : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(&w))
            out << c->objectName();
    out.sort();
    return out;
}

} // namespace

TEST(UploadSpeed, AverageAndItsWording)
{
    // 36 KB in a second: 39.60 shown, a good line. Then nothing: the average halves each second
    // until it is below 0.1 and reads 0.
    double a = PhotoUploadCycle::nextAverage(0, 36000);
    EXPECT_EQ(PhotoUploadCycle::speedText(a), QStringLiteral("上传速度:39.60kb/秒(网速好)"));
    int seconds = 0;
    while (a > 0) {
        const double before = a;
        a = PhotoUploadCycle::nextAverage(a, 0);
        if (a > 0) {
            EXPECT_DOUBLE_EQ(a, before / 2);
        }
        ++seconds;
    }
    EXPECT_EQ(seconds, 9); // 36 / 2^9 = 0.07
    EXPECT_EQ(PhotoUploadCycle::speedText(a), QStringLiteral("上传速度:0.00kb/秒(网速差!网络电视,下载都有影响!)"));
    // A faster second takes the average at once; a slower one meets it half-way.
    EXPECT_DOUBLE_EQ(PhotoUploadCycle::nextAverage(10, 20000), 20);
    EXPECT_DOUBLE_EQ(PhotoUploadCycle::nextAverage(20, 10000), 15);

    struct Case
    {
        double average;
        const char16_t *text;
    };
    const Case cases[] = {
        {35, u"上传速度:38.50kb/秒(网速好)"},
        {34.99, u"上传速度:38.49kb/秒(网速中等)"},
        {15, u"上传速度:16.50kb/秒(网速中等)"},
        {14.99, u"上传速度:16.49kb/秒(网速差!网络电视,下载都有影响!)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PhotoUploadCycle::speedText(c.average), QString::fromUtf16(c.text)) << c.average;
}

TEST(UploadViews, SmallAndLargeView)
{
    CUpLoadDlg dlg;
    const QRect small(-2, 502, 74, 100);
    dlg.setSmallView(small);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.objectName(), QStringLiteral("6014"));
    EXPECT_TRUE(dlg.windowTitle().isEmpty());
    // The small view: only "传送详情", and the state painted in purple.
    EXPECT_EQ(visibleChildren(dlg), QStringList{QStringLiteral("6059")});
    EXPECT_EQ(dlg.detailsButton()->text(), QStringLiteral("传送详情"));
    EXPECT_EQ(dlg.detailsButton()->geometry(), QRect(0, 44, 68, 44));
    EXPECT_EQ(dlg.smallText(), QStringLiteral("上传空闲"));
    const QImage badge = dlg.grab().toImage();
    int purple = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < badge.width(); ++x)
            purple += badge.pixel(x, y) == qRgb(138, 15, 246) ? 1 : 0;
    EXPECT_GT(purple, 20);

    // "传送详情" opens the large view: 458 x 256, centred, raised by 10 pixels.
    QTest::mouseClick(dlg.detailsButton(), Qt::LeftButton);
    ASSERT_TRUE(dlg.isLargeView());
    const QRect screen = dlg.screen()->geometry();
    EXPECT_EQ(dlg.geometry(), QRect((screen.width() - 458) / 2, (screen.height() - 256) / 2 - 10, 458, 256));
    EXPECT_EQ(visibleChildren(dlg),
              (QStringList{QStringLiteral("1"), QStringLiteral("edit6020"), QStringLiteral("edit6029"),
                           QStringLiteral("edit6030"), QStringLiteral("label6027")}));
    EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("label6027"))->text(), QStringLiteral("流水号:"));
    EXPECT_EQ(dlg.hideButton()->text(), QStringLiteral("隐  藏"));
    // The layout in dialog units of two pixels.
    EXPECT_EQ(dlg.findChild<QLineEdit *>(QStringLiteral("edit6030"))->geometry(), QRect(146, 6, 294, 24));
    EXPECT_EQ(dlg.findChild<QPlainTextEdit *>(QStringLiteral("edit6029"))->geometry(), QRect(12, 38, 428, 72));
    EXPECT_EQ(dlg.stateEdit()->geometry(), QRect(12, 116, 428, 24));
    EXPECT_EQ(dlg.progressBar()->geometry(), QRect(12, 144, 428, 18));
    EXPECT_EQ(dlg.nameEdit()->geometry(), QRect(12, 166, 210, 24));
    EXPECT_EQ(dlg.amountEdit()->geometry(), QRect(222, 166, 218, 24));
    EXPECT_EQ(dlg.hideButton()->geometry(), QRect(340, 192, 100, 50));

    // Run number and memo, read-only; the memo holds 250 characters.
    dlg.setRunNumber(QStringLiteral("20190107000123"));
    dlg.setMemo(QString(300, u'备'));
    EXPECT_EQ(dlg.findChild<QLineEdit *>(QStringLiteral("edit6030"))->text(), QStringLiteral("20190107000123"));
    EXPECT_TRUE(dlg.findChild<QLineEdit *>(QStringLiteral("edit6030"))->isReadOnly());
    EXPECT_EQ(dlg.memo().size(), 250);
    EXPECT_TRUE(dlg.findChild<QPlainTextEdit *>(QStringLiteral("edit6029"))->isReadOnly());

    // The large view goes with its body.
    const QPoint before = dlg.pos();
    QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(300, 150));
    QMouseEvent move(QEvent::MouseMove, QPointF(340, 170), dlg.mapToGlobal(QPointF(340, 170)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &move);
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(340, 170));
    EXPECT_EQ(dlg.pos(), before + QPoint(40, 20));

    // Escape does not close it; "隐  藏" returns to the small view.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.isLargeView());
    EXPECT_EQ(dlg.geometry(), small);
    dlg.openLargeView();
    QTest::mouseClick(dlg.hideButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.isLargeView());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.geometry(), small);
}

class UploadSpeedTest : public DevShopTest
{
protected:
    QTemporaryDir m_dir;
};

// While a file goes, the speed of each second is shown; after seconds without bytes the badge
// reads "上传空闲" again, and after the still time the display stops.
TEST_F(UploadSpeedTest, SpeedOfEachSecond)
{
    UploadDelays delays;
    delays.stillStopMs = 2500;
    CUpLoadDlg dlg(delays);
    PhotoList list;
    dlg.setUploadList(&list);
    const QString folder = m_dir.path() + QStringLiteral("/order/");
    dlg.setTarget({ServerAddress(s_shop->host(), s_shop->httpPort()), m_dir.path() + u'/', folder,
                   QStringLiteral("2019-1-7"), QStringLiteral("20190107000991"), QString()});
    const QByteArray bytes = randomBytes(3 << 20, 9);
    ASSERT_TRUE(writeFile(folder + QStringLiteral("pkg.zip"), bytes));
    dlg.appendOrderFile(folder + QStringLiteral("pkg.zip"), QStringLiteral("2019-1-7\\20190107000991\\pkg.zip"));
    // The reply keeps the transfer open for a while after its bytes went.
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("reply_delay_ms"), QStringLiteral("2500"),
                                 QStringLiteral("/zadadirud/clientupload/dbupload.asp")));
    dlg.openLargeView();
    dlg.show();
    QSignalSpy uploaded(dlg.cycle(), &PhotoUploadCycle::recordUploaded);
    dlg.startCycle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.nameEdit()->isVisible(); }, 10000));
    EXPECT_TRUE(dlg.amountEdit()->isVisible());
    EXPECT_TRUE(dlg.progressBar()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.progressBar()->value() == dlg.progressBar()->maximum(); }, 10000));
    EXPECT_EQ(dlg.amountEdit()->text(), QStringLiteral("完成:3145.728KB/3145.728KB"));
    EXPECT_EQ(dlg.progressBar()->maximum(), 3145);

    // The first second carried the whole file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.smallText() != QStringLiteral("上传空闲"); }, 3000));
    EXPECT_EQ(dlg.smallText(), QStringLiteral("3460.30kb"));
    EXPECT_EQ(dlg.stateEdit()->text(), QStringLiteral("上传速度:3460.30kb/秒(网速好)"));
    EXPECT_EQ(dlg.speedLabel()->text(), dlg.stateEdit()->text());
    EXPECT_FALSE(dlg.speedLabel()->isVisible());
    // The next one carried nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.smallText() == QStringLiteral("上传空闲"); }, 3000));
    EXPECT_EQ(dlg.stateEdit()->text(), QStringLiteral("上传速度:1730.15kb/秒(网速好)"));

    ASSERT_TRUE(uploaded.count() == 1 || uploaded.wait(10000));
    // Done: the channel's controls go, the state shows the share done.
    EXPECT_FALSE(dlg.nameEdit()->isVisible());
    EXPECT_EQ(dlg.stateEdit()->text(), QStringLiteral("上传..100%"));
    EXPECT_EQ(dlg.progressBar()->value(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.cycle()->showsSpeed(); }, 6000));
    const QString frozen = dlg.stateEdit()->text();
    QSignalSpy changes(dlg.cycle(), &PhotoUploadCycle::displayChanged);
    uiwait::passTimersDueWithin(1300); // past the next tick the stopped display would have had
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(dlg.stateEdit()->text(), frozen);
}
