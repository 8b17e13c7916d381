// The upload dialog's two views, its texts, and the speed display, the last against devshop
// while a file goes.
#include "cuploaddlg.h"
#include "cwaituploaddlg.h"
#include "devshoptest.h"
#include "eventwait.h"
#include "testfiles.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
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
// reads "上传空闲" again, and once nothing is on its way the display stops.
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
    // Nothing is on its way any more: the speed display stops at its next tick and leaves the
    // share done, with no speed of nothing that would blame the line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.cycle()->showsSpeed(); }, 6000));
    EXPECT_EQ(dlg.stateEdit()->text(), QStringLiteral("上传..100%"));
    EXPECT_EQ(dlg.smallText(), QStringLiteral("上传空闲"));
    const QString frozen = dlg.stateEdit()->text();
    QSignalSpy changes(dlg.cycle(), &PhotoUploadCycle::displayChanged);
    uiwait::passTimersDueWithin(1300); // past the next tick the stopped display would have had
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(dlg.stateEdit()->text(), frozen);
}

// Every text a view shows fits its place in the worst case it can hold: the badge's speed (it
// clipped "7743.05kb" once), the state line's speed and trouble texts, the amount of a file of
// up to 100 MB, and the order wait's trouble text.
TEST(UploadViews, TextsFitTheirWorstCase)
{
    CUpLoadDlg dlg;
    dlg.openLargeView();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Room for text in a one-line edit: inside its frame and Qt's two-pixel margins.
    auto room = [](const QLineEdit *e) {
        const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        return e->width() - 2 * frame - 4;
    };
    const QDateTime late(QDate(2027, 12, 28), QTime(23, 58, 58));
    using T = PhotoUploadCycle::Trouble;
    QStringList badge = PhotoUploadCycle::smallSpeedWorstCases();
    badge << PhotoUploadCycle::smallSpeedText(7743.05 / 1.1) << PhotoUploadCycle::smallSpeedText(1e12)
          << PhotoUploadCycle::smallSpeedText(99999.0) << PhotoUploadCycle::idleText() << QStringLiteral("连接失败");
    // Drawn as the badge draws it, every text stays inside what the frame shows of the badge
    // (from its third column to its last but one, above the button).
    const QFontMetrics small(CUpLoadDlg::smallTextFont());
    for (const QString &t : badge) {
        EXPECT_LE(small.horizontalAdvance(t), CUpLoadDlg::smallTextRect().width()) << t.toStdString();
        QImage img(74, 44, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            CUpLoadDlg::drawSmallText(p, t);
        }
        int left = img.width(), right = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GE(left, 2) << t.toStdString();
        EXPECT_LE(right, 72) << t.toStdString();
        EXPECT_GT(right - left, 20) << t.toStdString(); // drawn at all
        if (const QString dir = qEnvironmentVariable("LV_UPLOAD_SHOTS"); !dir.isEmpty() && t.contains(u'.')) {
            QDir().mkpath(dir);
            img.save(dir + QStringLiteral("/badge_%1.png").arg(t));
        }
    }
    EXPECT_EQ(PhotoUploadCycle::smallSpeedText(7743.05 / 1.1), QStringLiteral("7743.05kb"));
    EXPECT_EQ(PhotoUploadCycle::smallSpeedText(12000 / 1.1), QStringLiteral("12000kb"));

    const QFontMetrics edit(dlg.stateEdit()->font());
    QStringList state{PhotoUploadCycle::speedText(99999.99), PhotoUploadCycle::speedText(14.0),
                      QStringLiteral("上传..100%")};
    for (T t : {T::Unreachable, T::Refused, T::Resting})
        state << PhotoUploadCycle::troubleShortText(t, late) << PhotoUploadCycle::troubleShortText(t, QDateTime());
    for (const QString &t : state)
        EXPECT_LE(edit.horizontalAdvance(t), room(dlg.stateEdit())) << t.toStdString();
    const QString amount = QStringLiteral("完成:99999.999KB/99999.999KB");
    EXPECT_LE(QFontMetrics(dlg.amountEdit()->font()).horizontalAdvance(amount), room(dlg.amountEdit()));

    // The order wait's text, in as many lines as its label holds.
    CWaitUploadDlg wait(&dlg, {}, QString(), QStringLiteral("2019-1-7"), QStringLiteral("20190107000123"), nullptr,
                        60000);
    const QLabel *label = wait.stateLabel();
    for (T t : {T::Unreachable, T::Refused, T::Resting})
        for (const QDateTime &at : {late, QDateTime()}) {
            const QString text = PhotoUploadCycle::troubleText(t, at);
            const QRect need = QFontMetrics(label->font()).boundingRect(label->contentsRect(), Qt::TextWordWrap, text);
            EXPECT_LE(need.height(), label->contentsRect().height()) << text.toStdString();
            EXPECT_LE(need.width(), label->contentsRect().width()) << text.toStdString();
        }
}

// A cancelled order's wait (or a login not done: the frame takes the order files back then too)
// returns the upload dialog to its small view: the large one is not left over the page.
TEST(UploadViews, LargeViewClosesWhenTheOrderGivesItsFilesBack)
{
    PhotoList list;
    CUpLoadDlg dlg;
    dlg.setUploadList(&list);
    dlg.setSmallView(QRect(-2, 502, 74, 100));
    dlg.show();
    dlg.openLargeView();
    CWaitUploadDlg wait(&dlg, {}, QStringLiteral("/nowhere/orderinfo.spf"), QStringLiteral("2019-1-7"),
                        QStringLiteral("20190107000123"), nullptr, 60000);
    wait.show();
    QTest::mouseClick(wait.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.isLargeView());
    EXPECT_EQ(dlg.geometry(), QRect(-2, 502, 74, 100));
    EXPECT_TRUE(dlg.isVisible());

    dlg.openLargeView();
    dlg.dropOrderFiles(); // the login was not done
    EXPECT_FALSE(dlg.isLargeView());
    if (const QString dir = qEnvironmentVariable("LV_UPLOAD_SHOTS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        dlg.grab().save(dir + QStringLiteral("/upload_small_after_cancel.png"));
    }
}
