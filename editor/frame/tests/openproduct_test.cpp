// Opening products into orders: the order folders, the index entry and the make numbers.
// Photo-print products open without a template, so these run without a server.
#include "cframemainwnd.h"
#include "cframemainwndprivate.h"
#include "cprintdeskmain.h"
#include "cuploaddlg.h"
#include "profile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Sent
{
    unsigned message;
    std::intptr_t wParam, lParam;
};

class OpenProductTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_data = m_dir.path() + QStringLiteral("/lumivane/");
        ASSERT_TRUE(QDir().mkpath(m_data));
        QDir().mkpath(m_data + QStringLiteral("program"));
        Profile::forgetAll();
        m_parent.resize(1280, 738);
        m_frame.SetProgramDir(m_data + QStringLiteral("program"));
        m_frame.SetDisplayRect(QRect(0, 0, 1280, 738));
        m_frame.SetDataPath(m_data);
        m_frame.init(&m_parent, [this](unsigned m, std::intptr_t w, std::intptr_t l) { m_sent.push_back({m, w, l}); });
        m_frame.SetGweb(QStringLiteral("shop.example"));
    }

    QString index(const QString &date) const { return m_data + "orderpath/" + date + "/order.ini"; }
    int idcount(const QString &date, const char *key) const
    {
        return Profile::readInt(index(date), QStringLiteral("idcount"), QString::fromLatin1(key), -1);
    }
    QString entry(const QString &date, int id, const char *key) const
    {
        return Profile::readString(index(date), QString::number(id), QString::fromLatin1(key),
                                   QStringLiteral("<none>"));
    }
    bool sent(unsigned m) const
    {
        return std::any_of(m_sent.begin(), m_sent.end(), [m](const Sent &s) { return s.message == m; });
    }
    bool openPrint(const QString &pcode, const QString &run)
    {
        return m_frame.OpenAnProduct(pcode, run, 6, 4, QStringLiteral("T9"), QStringLiteral("冲印"),
                                     QStringLiteral("0001"), QStringLiteral("print"), QString());
    }

    QTemporaryDir m_dir;
    QString m_data;
    QWidget m_parent;
    CFrameMainWnd m_frame;
    std::vector<Sent> m_sent;
};

TEST_F(OpenProductTest, NewOrderRegistersFoldersIndexEntryAndMakeNumber)
{
    ASSERT_TRUE(openPrint(QStringLiteral("P01"), QStringLiteral("20190107123")));

    EXPECT_EQ(m_frame.orderDate(), QStringLiteral("2019-1-7"));
    EXPECT_EQ(m_frame.orderDatePath(), m_data + QStringLiteral("orderpath/2019-1-7/"));
    EXPECT_EQ(m_frame.runNumber(), QStringLiteral("20190107123"));
    // The first order of the day: entry 1, make number 1.
    EXPECT_EQ(m_frame.indexId(), 1);
    EXPECT_EQ(idcount("2019-1-7", "idmax"), 2);
    EXPECT_EQ(m_frame.makeNumber(), 1);
    EXPECT_EQ(idcount("2019-1-7", "makecount"), 2);
    EXPECT_EQ(entry("2019-1-7", 1, "runnumber"), QStringLiteral("20190107123"));
    // A print order writes no status (the editor's orders being designed are status 1).
    EXPECT_EQ(entry("2019-1-7", 1, "status"), QStringLiteral("<none>"));

    const QString folder = m_data + QStringLiteral("orderpath/2019-1-7/20190107123/");
    EXPECT_TRUE(QFileInfo(folder + "photo").isDir());
    EXPECT_EQ(m_frame.orderFileList(), QStringList({folder + "upload.spf", folder + "P01_1.spf"}));
    EXPECT_EQ(m_frame.d_func()->state.orderInfoPath, folder + "orderinfo.spf");

    // The basket record of a print product.
    ASSERT_EQ(m_frame.basketSize(), 1);
    const CProductRecord &p = *m_frame.d_func()->state.basket.front();
    EXPECT_FLOAT_EQ(p.width, 1.0f);
    EXPECT_FLOAT_EQ(p.height, 1.0f);
    EXPECT_EQ(p.num, 1);
    EXPECT_EQ(p.bvalue, 1);
    EXPECT_EQ(p.pagenum, 1);
    EXPECT_EQ(p.bfinish, 0);
    EXPECT_EQ(p.current, 1);
    EXPECT_EQ(p.pcode, QStringLiteral("P01"));
    EXPECT_EQ(p.makeid, QStringLiteral("1"));
    EXPECT_EQ(p.pname, QStringLiteral("冲印"));
    EXPECT_EQ(p.tpid, QStringLiteral("T9"));
    EXPECT_TRUE(p.price.isEmpty());

    // The photo-print window is shown and knows the order.
    EXPECT_TRUE(m_frame.isPrintProduct());
    EXPECT_TRUE(sent(UM_HIDE_PAGE));
    EXPECT_FALSE(sent(UM_GO_HOME));
    EXPECT_EQ(m_frame.geometry(), QRect(0, 0, 1280, 738));
    const CPrintDeskMain &desk = *m_frame.d_func()->printDesk;
    EXPECT_EQ(desk.orderDate(), QStringLiteral("2019-1-7"));
    EXPECT_EQ(desk.runNumber(), QStringLiteral("20190107123"));
    EXPECT_EQ(desk.pcode(), QStringLiteral("P01"));
    EXPECT_EQ(desk.makeNumber(), 1);
    EXPECT_EQ(m_frame.d_func()->uploadDlg->geometry(), QRect(-2, 392, 74, 94));
}

TEST_F(OpenProductTest, EmptyRunNumberAddsTheProductToTheOpenOrder)
{
    ASSERT_TRUE(openPrint(QStringLiteral("P01"), QStringLiteral("20190107123")));
    const QString infoPath = m_frame.d_func()->state.orderInfoPath;
    ASSERT_TRUE(openPrint(QStringLiteral("P02"), QString()));

    // Same order, same entry; the next make number of the day.
    EXPECT_EQ(m_frame.indexId(), 1);
    EXPECT_EQ(idcount("2019-1-7", "idmax"), 2);
    EXPECT_EQ(m_frame.makeNumber(), 2);
    EXPECT_EQ(idcount("2019-1-7", "makecount"), 3);
    EXPECT_EQ(m_frame.runNumber(), QStringLiteral("20190107123"));
    // Only the new edit file joins the file list; the summary path stays.
    const QString folder = m_data + QStringLiteral("orderpath/2019-1-7/20190107123/");
    EXPECT_EQ(m_frame.orderFileList(),
              QStringList({folder + "upload.spf", folder + "P01_1.spf", folder + "P02_2.spf"}));
    EXPECT_EQ(m_frame.d_func()->state.orderInfoPath, infoPath);
    EXPECT_EQ(m_frame.d_func()->uploadDlg->runNumber(), QStringLiteral("20190107123"));

    ASSERT_EQ(m_frame.basketSize(), 2);
    EXPECT_EQ(m_frame.d_func()->state.basket[0]->current, 0);
    EXPECT_EQ(m_frame.d_func()->state.basket[1]->current, 1);
    EXPECT_EQ(m_frame.d_func()->state.basket[1]->makeid, QStringLiteral("2"));
}

TEST_F(OpenProductTest, TwoOrdersOfOneDayShareTheMakeCount)
{
    ASSERT_TRUE(openPrint(QStringLiteral("P01"), QStringLiteral("20190107123")));
    ASSERT_TRUE(openPrint(QStringLiteral("P02"), QString()));
    ASSERT_TRUE(openPrint(QStringLiteral("P03"), QStringLiteral("20190107999")));

    EXPECT_EQ(m_frame.indexId(), 2);
    EXPECT_EQ(idcount("2019-1-7", "idmax"), 3);
    EXPECT_EQ(m_frame.makeNumber(), 3);
    EXPECT_EQ(entry("2019-1-7", 2, "runnumber"), QStringLiteral("20190107999"));
    // A new order starts a new file list.
    const QString folder = m_data + QStringLiteral("orderpath/2019-1-7/20190107999/");
    EXPECT_EQ(m_frame.orderFileList(), QStringList({folder + "upload.spf", folder + "P03_3.spf"}));
}

TEST_F(OpenProductTest, RefusedLinksGoHomeAndWriteNothing)
{
    struct Case
    {
        const char *name;
        QString pcode, run;
    };
    const Case cases[] = {
        {"no order open yet", QStringLiteral("P01"), QString()},
        {"run number leaves its folder", QStringLiteral("P01"), QStringLiteral("..")},
        {"run number with a separator", QStringLiteral("P01"), QStringLiteral("2019/0107")},
        {"product code with a separator", QStringLiteral("../P01"), QStringLiteral("20190107123")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_sent.clear();
        EXPECT_FALSE(openPrint(c.pcode, c.run));
        EXPECT_TRUE(sent(UM_GO_HOME));
        EXPECT_EQ(m_frame.basketSize(), 0);
        EXPECT_FALSE(QFileInfo::exists(m_data + QStringLiteral("orderpath")));
    }
}

TEST_F(OpenProductTest, HomeFromAPrintProductLeavesWithoutAsking)
{
    ASSERT_TRUE(openPrint(QStringLiteral("P01"), QStringLiteral("20190107123")));
    bool asked = false;
    m_frame.d_func()->askExit = [&asked] {
        asked = true;
        return 0;
    };
    m_sent.clear();
    m_frame.handleMessage(0x657);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(sent(UM_GO_HOME));
    EXPECT_EQ(m_frame.basketSize(), 0);
    EXPECT_TRUE(m_frame.orderFileList().isEmpty());
    EXPECT_FALSE(m_frame.d_func()->uploadDlg->isVisible());
    // Leaving keeps the order's entry as it was.
    EXPECT_EQ(entry("2019-1-7", 1, "status"), QStringLiteral("<none>"));
}

} // namespace
