// The download dialog window over a real download from devshop.
#include "devshoptest.h"
#include "downloaddlg.h"
#include "percentbar.h"
#include "prompter.h"
#include "scripteduser.h"
#include "shopfiles.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace shopfiles;

namespace {

// The values are matched to the delays by their order alone, so a change of order in
// DownloadDelays would silently give them other meanings.
const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};

// Runs the dialog against the devshop server with a scripted prompter in place of real message
// boxes. The prompter is registered globally but belongs to the fixture, so TearDown has to
// unregister it before the members are destroyed.
class DownloadDlgTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the set-up would carry on with no usable server.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_tmp.isValid());
        m_local = m_tmp.path() + QStringLiteral("/T1.zip");
        setPrompter(&m_prompter);
    }
    void TearDown() override
    {
        setPrompter(nullptr);
        DevShopTest::TearDown();
    }

    QTemporaryDir m_tmp;
    QString m_local;
    ScriptedPrompter m_prompter;
};

TEST_F(DownloadDlgTest, ShowsProgressAndEndsWithOk)
{
    const QByteArray data = randomBytes(10240);
    ASSERT_TRUE(serve(*s_shop, "/zadadirud/templet/a/T1.zip", data));
    DownloadDlg dlg(DownloadJob::TemplateDownload, nullptr, kFast);
    dlg.setUrl(QStringLiteral("http://127.0.0.1:%1/zadadirud/templet/a/T1.zip").arg(s_shop->httpPort()));
    dlg.setLocalPath(m_local);
    // The widgets are looked up by object name, so renaming them in the dialog breaks these tests
    // without a compile error.
    auto *status = dlg.findChild<QLabel *>("status");
    auto *bar = dlg.findChild<PercentBar *>("percentBar");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("size"));
    EXPECT_EQ(dlg.templateId(), DownloadDlg::IDD_TEMPLATE_DOWNLOAD);
    EXPECT_EQ(dlg.findChild<QLabel *>("fixedText")->text(), QStringLiteral("模板数据下载中,请稍等......"));
    EXPECT_EQ(dlg.findChild<QPushButton *>("cancel")->text(), QStringLiteral("取 消"));

    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(readAll(m_local), data);
    // The bar counts in units of 1024 bytes: 10240 / 1024 = 10. The status text keeps the exact
    // byte counts.
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(bar->pos(), 10);
    EXPECT_EQ(bar->percentText(), QStringLiteral("100%"));
    EXPECT_EQ(status->text(), QStringLiteral("已下载10240/总10240字节"));
}

TEST_F(DownloadDlgTest, CancelButtonEndsTheDialogOnceTheTransferStopped)
{
    ASSERT_TRUE(serve(*s_shop, "/files/slow.bin", randomBytes(50000)));
    // Slows the server down so that the transfer is still running when the first chunk triggers
    // the click on Cancel.
    ASSERT_TRUE(s_shop->setFault("slow_ms", "20"));
    DownloadDlg dlg(DownloadJob::ItemDownload, nullptr, kFast);
    dlg.setUrl(QStringLiteral("http://127.0.0.1:%1/files/slow.bin").arg(s_shop->httpPort()));
    dlg.setLocalPath(m_local);
    EXPECT_EQ(dlg.templateId(), DownloadDlg::IDD_ITEM_DOWNLOAD);
    EXPECT_EQ(dlg.findChild<QLabel *>("fixedText")->text(), QStringLiteral(" 背景图文件下载中,请稍等......"));
    auto *cancel = dlg.findChild<QPushButton *>("cancel");
    bool visibleAfterClick = false;
    // Connected before exec(), which blocks until the dialog ends. The flag also stops later
    // chunks from clicking again once the dialog was seen to stay open.
    QObject::connect(dlg.job(), &DownloadJob::chunkWritten, &dlg, [&] {
        if (!visibleAfterClick) {
            cancel->click();
            visibleAfterClick = dlg.isVisible(); // Cancel only asks; the transfer ends the dialog
        }
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_TRUE(visibleAfterClick);
    EXPECT_LT(QFileInfo(m_local).size(), 50000);
    EXPECT_TRUE(m_prompter.asked.isEmpty());
}

TEST(PercentBar, PercentOfTheRange)
{
    // Fractions are cut, not rounded: 1 of 3 gives 33, and 1999999 of 2000000 gives 99, so 100
    // appears only at the end. Positions outside the range are limited to 0 and 100, and an empty
    // range gives 0 instead of dividing by zero.
    const struct
    {
        int lo, hi, pos, percent;
    } cases[] = {{0, 100, 50, 50}, {0, 3, 1, 33},  {0, 0, 0, 0},
                 {0, 10, 12, 100}, {0, 10, -1, 0}, {0, 2000000, 1999999, 99}};
    for (const auto &c : cases)
        EXPECT_EQ(PercentBar::percentOf(c.lo, c.hi, c.pos), c.percent) << c.hi << " " << c.pos;
    PercentBar bar;
    bar.setRange(0, 4);
    bar.setPos(1);
    EXPECT_EQ(bar.percentText(), QStringLiteral("25%"));
}

} // namespace
