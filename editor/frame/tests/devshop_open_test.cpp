// Opening designed products end to end against devshop: the template package is downloaded and
// unpacked, its pages are in memory, and the order is registered in the data directory.
#include "cedittopbar.h"
#include "cexiteditdlg.h"
#include "cframemainwnd.h"
#include "cframemainwndprivate.h"
#include "cpagecountdlg.h"
#include "cuploaddlg.h"
#include "devshoptest.h"
#include "pageviewwnd.h"
#include "profile.h"
#include "prompter.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr const char *kRun = "20190107000123";

// Acts on the first modal dialog of type T that comes up while the caller waits in exec().
template <class T> class OnModal
{
public:
    explicit OnModal(std::function<void(T *)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget())) {
                m_timer.stop();
                ++m_seen;
                m_act(dlg);
            }
        });
        m_timer.start(10);
    }
    int seen() const { return m_seen; }

private:
    QTimer m_timer;
    std::function<void(T *)> m_act;
    int m_seen = 0;
};

class DevShopOpenTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        setPrompter(&m_user);
        Profile::forgetAll();
        m_data = m_dir.path() + QStringLiteral("/lumivane/");
        for (const char *sub : {"", "orderpath", "templet"})
            ASSERT_TRUE(QDir().mkpath(m_data + QString::fromLatin1(sub)));
        m_parent.resize(1280, 738);
        m_frame = std::make_unique<CFrameMainWnd>();
        m_frame->SetProgramDir(m_dir.path());
        m_frame->SetDisplayRect(QRect(0, 0, 1280, 738));
        m_frame->SetDataPath(m_data);
        m_frame->SetHttpPort(s_shop->httpPort());
        m_frame->init(&m_parent, [this](unsigned m, std::intptr_t, std::intptr_t) { m_sent.push_back(m); });
        m_frame->SetGweb(s_shop->host());
        CFrameMainWndPrivate *d = m_frame->d_func();
        d->downloadDelays.firstAttemptMs = 1;
        d->downloadDelays.retryMs = 5;
        d->downloadDelays.statusMs = 1;
        d->downloadDelays.successMs = 1;
        d->downloadDelays.failureMs = 1;
        d->downloadDelays.stoppedMs = 1;
        d->unpackDelays = {1, 1, 1};
        d->askPageCount = [this](const PageCountChoice &c) -> std::optional<int> {
            m_asked.push_back(c);
            const QCursor *cursor = QApplication::overrideCursor();
            m_cursorWhileAsked = cursor ? cursor->shape() : Qt::ArrowCursor;
            return m_pageAnswer;
        };
    }
    void TearDown() override
    {
        m_frame.reset();
        setPrompter(nullptr);
        // Packages may carry read-only members; let the temporary folder go.
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        DevShopTest::TearDown();
    }

    bool openAlbum(const QString &run = QString::fromLatin1(kRun))
    {
        return m_frame->OpenAnProduct(QStringLiteral("P02"), run, 8, 8, QStringLiteral("T2001"),
                                      QStringLiteral("8寸对开相册"), QStringLiteral("1003"), QStringLiteral("album"),
                                      QStringLiteral("spread"));
    }
    bool openSingle()
    {
        return m_frame->OpenAnProduct(QStringLiteral("P01"), QString(), 10, 8, QStringLiteral("T1001"),
                                      QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                      QString());
    }
    QString index() const { return m_data + QStringLiteral("orderpath/2019-1-7/order.ini"); }
    QString entry(const char *key) const
    {
        Profile::forget(index());
        return Profile::readString(index(), QStringLiteral("1"), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    bool sent(unsigned m) const { return std::find(m_sent.begin(), m_sent.end(), m) != m_sent.end(); }
    CFrameMainWndPrivate *d() { return m_frame->d_func(); }

    QTemporaryDir m_dir;
    QString m_data;
    ScriptedPrompter m_user;
    QWidget m_parent;
    std::unique_ptr<CFrameMainWnd> m_frame;
    std::vector<unsigned> m_sent;
    std::vector<PageCountChoice> m_asked;
    std::optional<int> m_pageAnswer = 10;
    Qt::CursorShape m_cursorWhileAsked = Qt::BlankCursor;
};

TEST_F(DevShopOpenTest, SampleAlbumOpensWithItsPagesAndOrder)
{
    ASSERT_TRUE(openAlbum());
    EXPECT_TRUE(m_user.asked.isEmpty()) << m_user.asked.front().text.toStdString();

    // Downloaded and unpacked (member names with backslashes end up in sub-folders).
    EXPECT_TRUE(QFileInfo(m_data + "templet/T2001.zip").isFile());
    EXPECT_TRUE(QFileInfo(m_data + "templet/T2001/frameini.ini").isFile());
    EXPECT_TRUE(QFileInfo(m_data + "templet/T2001/left.bmp").isFile());

    // The page-count dialog: kind 1003 asks for pages and colour, starting at 2 x 6.
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_TRUE(m_asked[0].asksPageCount());
    EXPECT_TRUE(m_asked[0].asksColour());
    EXPECT_EQ(m_asked[0].initialPageCount(), 12);
    // The user types into it: no wait cursor over the dialog.
    EXPECT_EQ(m_cursorWhileAsked, Qt::ArrowCursor);

    // Pages in memory: 6 template pages and 4 blank ones after the cover; facing pages laid out.
    CPageViewWnd *view = d()->pageView;
    ASSERT_EQ(view->pageCount(), 10);
    EXPECT_FALSE(view->pages().page(1)->tpfile.isEmpty());
    EXPECT_TRUE(view->pages().page(2)->tpfile.isEmpty());
    EXPECT_FALSE(view->pages().page(6)->tpfile.isEmpty());
    EXPECT_GT(view->pages().page(1)->layerCount(), 0);
    EXPECT_TRUE(view->facingPages());
    EXPECT_FALSE(view->leftShading().isNull());
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(d()->state.templatePageCount, 6);
    EXPECT_EQ(d()->state.currentPage, 1);

    // The order folder and its entry.
    const QString folder = m_data + QStringLiteral("orderpath/2019-1-7/20190107000123/");
    for (const char *sub : {"mi", "photo", "photobk"})
        EXPECT_TRUE(QFileInfo(folder + QString::fromLatin1(sub)).isDir()) << sub;
    EXPECT_EQ(entry("runnumber"), QString::fromLatin1(kRun));
    EXPECT_EQ(entry("status"), QStringLiteral("1"));
    EXPECT_EQ(m_frame->indexId(), 1);
    EXPECT_EQ(m_frame->makeNumber(), 1);
    EXPECT_EQ(m_frame->orderFileList(), QStringList({folder + "upload.spf", folder + "P02_1.spf"}));

    // The basket record; its page count follows the blank pages so that the order is restored
    // and counted with all of them.
    ASSERT_EQ(m_frame->basketSize(), 1);
    const CProductRecord &p = *d()->state.basket.front();
    EXPECT_FLOAT_EQ(p.width, 8.0f);
    EXPECT_FLOAT_EQ(p.height, 8.0f);
    EXPECT_EQ(p.num, 1);
    EXPECT_EQ(p.bvalue, 1);
    EXPECT_EQ(p.pagenum, 10);
    EXPECT_EQ(p.bfinish, 0);
    EXPECT_EQ(p.current, 1);
    EXPECT_EQ(p.pcode, QStringLiteral("P02"));
    EXPECT_EQ(p.makeid, QStringLiteral("1"));
    EXPECT_EQ(p.pname, QStringLiteral("8寸对开相册"));
    EXPECT_EQ(p.tpid, QStringLiteral("T2001"));

    // The frame is in view, the main window was told to hide its page.
    EXPECT_TRUE(sent(UM_HIDE_PAGE));
    EXPECT_FALSE(sent(UM_GO_HOME));
    EXPECT_EQ(m_frame->geometry(), QRect(0, 0, 1280, 738));
    EXPECT_FALSE(m_frame->isPrintProduct());
    EXPECT_EQ(d()->topBar->labelText(), QStringLiteral("正在编辑:8寸对开相册"));
    EXPECT_TRUE(d()->uploadDlg->isVisible());
    EXPECT_EQ(d()->uploadDlg->geometry(), QRect(-2, 502, 74, 100));
    EXPECT_EQ(d()->uploadDlg->runNumber(), QString::fromLatin1(kRun));
}

TEST_F(DevShopOpenTest, RealPageCountDialogAnsweredByTheUser)
{
    // The frame's own dialog, run modally; the "user" types a count and presses 确定.
    d()->askPageCount = [this](const PageCountChoice &c) { return d()->runPageCountDialog(c); };
    OnModal<CPageCountDlg> user([](CPageCountDlg *dlg) {
        EXPECT_EQ(dlg->pageCountEdit()->text(), QStringLiteral("12"));
        dlg->pageCountEdit()->setText(QStringLiteral("8"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(openAlbum());
    EXPECT_EQ(user.seen(), 1);
    EXPECT_EQ(d()->pageView->pageCount(), 8);
    EXPECT_EQ(d()->state.basket.front()->pagenum, 8);
}

TEST_F(DevShopOpenTest, SecondProductJoinsTheOrderWithoutPageCountQuestion)
{
    ASSERT_TRUE(openAlbum());
    m_asked.clear();
    ASSERT_TRUE(openSingle());
    EXPECT_TRUE(m_asked.empty()); // kind 1000
    EXPECT_EQ(m_frame->indexId(), 1);
    EXPECT_EQ(m_frame->makeNumber(), 2);
    ASSERT_EQ(m_frame->basketSize(), 2);
    EXPECT_EQ(d()->state.basket[0]->current, 0);
    EXPECT_EQ(d()->state.basket[1]->current, 1);
    EXPECT_EQ(d()->state.basket[1]->pagenum, 4);
    EXPECT_EQ(d()->pageView->pageCount(), 4);
    EXPECT_FALSE(d()->pageView->facingPages());
    const QString folder = m_data + QStringLiteral("orderpath/2019-1-7/20190107000123/");
    EXPECT_EQ(m_frame->orderFileList(),
              QStringList({folder + "upload.spf", folder + "P02_1.spf", folder + "P01_2.spf"}));
}

TEST_F(DevShopOpenTest, HomeDiscardOnAOneProductBasketAbandonsTheOrder)
{
    ASSERT_TRUE(openAlbum());
    m_user.queue(Prompter::Yes); // "确认要放弃当前的编辑制作?"
    m_sent.clear();
    OnModal<CExitEditDlg> user(
        [](CExitEditDlg *dlg) { QTest::mouseClick(dlg->button(CExitEditDlg::kDiscardId), Qt::LeftButton); });
    QTest::mouseClick(d()->topBar->button(1623), Qt::LeftButton); // 返回主页
    EXPECT_EQ(user.seen(), 1);
    EXPECT_EQ(entry("status"), QStringLiteral("0"));
    EXPECT_EQ(m_sent, std::vector<unsigned>{UM_GO_HOME});
    EXPECT_EQ(m_frame->basketSize(), 0);
    EXPECT_EQ(d()->pageView->pageCount(), 0);
    EXPECT_FALSE(d()->uploadDlg->isVisible());
    // The order summary is not written on discard.
    EXPECT_FALSE(QFileInfo::exists(m_data + "orderpath/2019-1-7/20190107000123/orderinfo.spf"));
}

TEST_F(DevShopOpenTest, HomeDiscardWithTwoProductsKeepsTheOrderOpenForLater)
{
    ASSERT_TRUE(openAlbum());
    ASSERT_TRUE(openSingle());
    d()->askExit = [] { return int(CExitEditDlg::Discard); };
    m_frame->handleMessage(0x657);
    EXPECT_EQ(entry("status"), QStringLiteral("1"));
    EXPECT_TRUE(sent(UM_GO_HOME));
}

TEST_F(DevShopOpenTest, HomeKeepSavesThePagesAndTheSummary)
{
    ASSERT_TRUE(openAlbum());
    OnModal<CExitEditDlg> user(
        [](CExitEditDlg *dlg) { QTest::mouseClick(dlg->button(CExitEditDlg::kKeepId), Qt::LeftButton); });
    m_frame->handleMessage(0x657);
    EXPECT_EQ(user.seen(), 1);
    const QString folder = m_data + QStringLiteral("orderpath/2019-1-7/20190107000123/");
    EXPECT_TRUE(QFileInfo(folder + "orderinfo.spf").isFile());
    EXPECT_TRUE(QFileInfo(folder + "P02_1.spf").isFile());
    Profile::forget(folder + "orderinfo.spf");
    EXPECT_EQ(Profile::readInt(folder + "orderinfo.spf", QStringLiteral("1"), QStringLiteral("pagenum")), 10);
    EXPECT_EQ(entry("status"), QStringLiteral("1"));
    EXPECT_TRUE(sent(UM_GO_HOME));
}

TEST_F(DevShopOpenTest, SaveEditDataWritesAndTellsTheUser)
{
    ASSERT_TRUE(openAlbum());
    m_frame->handleMessage(1214);
    const QString folder = m_data + QStringLiteral("orderpath/2019-1-7/20190107000123/");
    EXPECT_TRUE(QFileInfo(folder + "orderinfo.spf").isFile());
    EXPECT_TRUE(QFileInfo(folder + "P02_1.spf").isFile());
    ASSERT_EQ(m_user.asked.size(), 1);
    EXPECT_EQ(m_user.asked.front().caption, QStringLiteral("提示"));
    EXPECT_EQ(m_user.asked.front().text, QStringLiteral("编辑数据保存成功!"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DevShopOpenTest, MissingPackageGoesHomeWithoutOpening)
{
    const bool ok = m_frame->OpenAnProduct(QStringLiteral("P09"), QString::fromLatin1(kRun), 8, 8,
                                           QStringLiteral("T9999"), QStringLiteral("没有的相册"),
                                           QStringLiteral("1000"), QStringLiteral("album"), QString());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(sent(UM_GO_HOME));
    EXPECT_FALSE(sent(UM_HIDE_PAGE));
    EXPECT_EQ(m_frame->basketSize(), 0);
    EXPECT_EQ(d()->topBar->labelText(), QStringLiteral("正在编辑:没有的相册"));
    // Only the folders and the index entry of the new order exist; no make number was taken.
    EXPECT_EQ(entry("runnumber"), QStringLiteral("<none>"));
    EXPECT_EQ(Profile::readInt(index(), QStringLiteral("idcount"), QStringLiteral("idmax")), 2);
    EXPECT_EQ(Profile::readInt(index(), QStringLiteral("idcount"), QStringLiteral("makecount"), -1), -1);
    EXPECT_FALSE(QFileInfo::exists(m_data + "orderpath/2019-1-7/20190107000123"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
