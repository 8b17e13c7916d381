// The list of unfinished orders: continue one, abandon one, preview, or leave.
#include "unfinishedorderdlg.h"

#include "orderindex.h"
#include "profile.h"
#include "scripteduser.h"
#include "tempdatadir.h"
#include "testfiles.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

static void PrintTo(const FoundOrder &f, std::ostream *os)
{
    *os << '{' << f.runNumber.toStdString() << ", " << f.dateFolder.toStdString() << ", " << f.entry << '}';
}

namespace {

const QDateTime kNow(QDate(2024, 3, 15), QTime(12, 0));

class UnfinishedOrderDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_dir = DataDir(m_tmp.data());
        addOrder("2024-3-12", "20240312001", "P01:1;", "婚纱照");
        addOrder("2024-3-12", "20240312002", "P02:2;P03:1;", "");
        addOrder("2024-3-15", "20240315001", "P04:1;", "今天");
        m_orders = UnfinishedOrders::search(m_dir, kNow);
        ASSERT_EQ(m_orders.size(), 3);
    }

    void addOrder(const QString &day, const QString &run, const QString &plist, const QString &memo)
    {
        ASSERT_TRUE(m_dir.createOrderFolder(day, run));
        const OrderIndex index(m_dir, day);
        const int id = index.allocateEntry();
        index.setKey(id, QLatin1String(OrderIndex::kRunNumber), run);
        index.setKey(id, QLatin1String(OrderIndex::kStatus), 1);
        index.setKey(id, QLatin1String(OrderIndex::kPList), plist);
        index.setKey(id, QLatin1String(OrderIndex::kMemo), memo);
    }

    static QPushButton *button(const CUnfinishedOrderDlg &dlg, int id)
    {
        return dlg.findChild<QPushButton *>(QStringLiteral("btn%1").arg(id));
    }
    static void clickButton(const CUnfinishedOrderDlg &dlg, int id)
    {
        QPushButton *b = button(dlg, id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A click on the row, as the customer selects it.
    static void clickRow(const CUnfinishedOrderDlg &dlg, int row)
    {
        QTreeWidget *list = dlg.list();
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        ASSERT_TRUE(rect.isValid()) << row;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    static QStringList rows(const CUnfinishedOrderDlg &dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.list()->topLevelItemCount(); ++i)
            out.append(dlg.list()->topLevelItem(i)->text(0));
        return out;
    }
    QString status(const FoundOrder &o) const { return m_tmp.entry(o.dateFolder, o.entry, OrderIndex::kStatus); }
    QByteArray indexes() const
    {
        return readFile(m_dir.orderIndexPath("2024-3-12")) + readFile(m_dir.orderIndexPath("2024-3-15"));
    }

    TempDataDir m_tmp;
    DataDir m_dir;
    QList<FoundOrder> m_orders;
};

TEST_F(UnfinishedOrderDlgTest, ListsTheOrdersWithRunNumberProductsAndMemo)
{
    CUnfinishedOrderDlg dlg(m_dir, m_orders);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("发现没有完成的订单"));
    EXPECT_EQ(dlg.font().family(), QStringLiteral("黑体"));
    bool labelFound = false;
    for (const QLabel *l : dlg.findChildren<QLabel *>())
        labelFound = labelFound || l->text() == QStringLiteral("未完成的订单如下：");
    EXPECT_TRUE(labelFound);

    QTreeWidget *list = dlg.list();
    EXPECT_EQ(list->objectName(), QStringLiteral("list6037"));
    EXPECT_EQ(list->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(list->font().pointSize(), 10);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    const QStringList headers = {"订单流水号", "产品明细", "订单说明"};
    const int widths[] = {120, 360, 200};
    ASSERT_EQ(list->columnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(list->headerItem()->text(c), headers[c]);
        if (c == 0) // at least its width, and the run numbers whole
            EXPECT_GE(list->columnWidth(c),
                      std::max(widths[c], list->fontMetrics().horizontalAdvance(QStringLiteral("20240312001"))));
        else
            EXPECT_EQ(list->columnWidth(c), widths[c]) << c;
    }
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("20240312001"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("P01:1;"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("婚纱照"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("P02:2;P03:1;"));
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("20240315001"));
    EXPECT_TRUE(list->selectedItems().isEmpty());

    const struct
    {
        int id;
        const char *text;
    } buttons[] = {{1, "继续制作该单"}, {6060, "丢弃该单"}, {6071, "预   览"}, {2, "退出"}};
    for (const auto &b : buttons) {
        QPushButton *w = button(dlg, b.id);
        ASSERT_NE(w, nullptr) << b.id;
        EXPECT_EQ(w->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(w->isDefault(), b.id == 1) << b.id;
    }
}

TEST_F(UnfinishedOrderDlgTest, ContinueTakesTheSelectedOrderAndNeedsOne)
{
    CUnfinishedOrderDlg dlg(m_dir, m_orders);
    dlg.show();
    clickButton(dlg, 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_FALSE(dlg.chosen().has_value());

    clickRow(dlg, 1);
    clickButton(dlg, 1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    ASSERT_TRUE(dlg.chosen().has_value());
    EXPECT_EQ(*dlg.chosen(), m_orders[1]);
}

TEST_F(UnfinishedOrderDlgTest, DiscardAsksAndOnlyYesAbandonsTheOrder)
{
    ScopedUser user;
    CUnfinishedOrderDlg dlg(m_dir, m_orders);
    dlg.show();

    // Nothing selected: nothing to ask about.
    clickButton(dlg, 6060);
    EXPECT_TRUE(user.prompter.asked.isEmpty());

    const QByteArray before = indexes();
    user.prompter.queue(Prompter::No);
    clickRow(dlg, 1);
    clickButton(dlg, 6060);
    ASSERT_EQ(user.prompter.asked.size(), 1);
    const ScriptedPrompter::Asked &q = user.prompter.asked.front();
    EXPECT_EQ(q.caption, QStringLiteral("重要提示!"));
    EXPECT_EQ(q.text, QStringLiteral("确认要放弃选择的制作单吗?如果点'是',放弃"));
    EXPECT_EQ(q.buttons, Prompter::YesNo);
    EXPECT_EQ(q.defaultAnswer, Prompter::No);
    EXPECT_EQ(rows(dlg).size(), 3);
    EXPECT_EQ(indexes(), before);

    user.prompter.queue(Prompter::Yes);
    clickButton(dlg, 6060);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(rows(dlg), QStringList({"20240312001", "20240315001"}));
    EXPECT_EQ(dlg.orders(), (QList<FoundOrder>{m_orders[0], m_orders[2]}));
    EXPECT_EQ(status(m_orders[1]), QStringLiteral("0"));
    EXPECT_EQ(status(m_orders[0]), QStringLiteral("1"));
    EXPECT_EQ(status(m_orders[2]), QStringLiteral("1"));

    // The selection went with the row: a second press abandons nothing else.
    clickButton(dlg, 6060);
    EXPECT_EQ(user.prompter.asked.size(), 2);
    EXPECT_EQ(rows(dlg).size(), 2);

    // The rows left keep their orders: continuing the second row takes today's order.
    clickRow(dlg, 1);
    clickButton(dlg, 1);
    ASSERT_TRUE(dlg.chosen().has_value());
    EXPECT_EQ(*dlg.chosen(), m_orders[2]);
    EXPECT_EQ(UnfinishedOrders::search(m_dir, kNow), (QList<FoundOrder>{m_orders[0], m_orders[2]}));
}

TEST_F(UnfinishedOrderDlgTest, AbandoningTheOnlyOrderLeavesAnEmptyListOpen)
{
    ScopedUser user;
    CUnfinishedOrderDlg dlg(m_dir, {m_orders[2]});
    dlg.show();
    user.prompter.queue(Prompter::Yes);
    clickRow(dlg, 0);
    clickButton(dlg, 6060);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.list()->topLevelItemCount(), 0);
    EXPECT_TRUE(dlg.orders().isEmpty());
    EXPECT_EQ(UnfinishedOrders::search(m_dir, kNow), (QList<FoundOrder>{m_orders[0], m_orders[1]}));

    // Continue on the empty list does nothing; quit closes.
    clickButton(dlg, 1);
    EXPECT_TRUE(dlg.isVisible());
    clickButton(dlg, 2);
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    EXPECT_FALSE(dlg.chosen().has_value());
}

TEST_F(UnfinishedOrderDlgTest, AnOrderWhoseDayWasCleanedUpMeanwhileStaysListed)
{
    ScopedUser user;
    CUnfinishedOrderDlg dlg(m_dir, m_orders);
    dlg.show();
    ASSERT_TRUE(QDir(m_dir.datePath("2024-3-15")).removeRecursively());
    Profile::forgetAll();
    user.prompter.queue(Prompter::Yes);
    clickRow(dlg, 2);
    clickButton(dlg, 6060);
    EXPECT_EQ(user.prompter.asked.size(), 1);
    EXPECT_EQ(rows(dlg).size(), 3);
    EXPECT_FALSE(QDir(m_dir.datePath("2024-3-15")).exists());
}

TEST_F(UnfinishedOrderDlgTest, PreviewTakesTheRowAndChangesNothing)
{
    ScopedUser user;
    const QByteArray before = indexes();
    CUnfinishedOrderDlg dlg(m_dir, m_orders);
    dlg.show();
    clickButton(dlg, 6071);
    EXPECT_FALSE(dlg.previewed().has_value());

    clickRow(dlg, 2);
    clickButton(dlg, 6071);
    ASSERT_TRUE(dlg.previewed().has_value());
    EXPECT_EQ(*dlg.previewed(), m_orders[2]);
    clickRow(dlg, 0);
    clickButton(dlg, 6071);
    EXPECT_EQ(*dlg.previewed(), m_orders[0]);

    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.chosen().has_value());
    EXPECT_EQ(dlg.orders(), m_orders);
    EXPECT_TRUE(user.prompter.asked.isEmpty());
    EXPECT_EQ(indexes(), before);
}

TEST_F(UnfinishedOrderDlgTest, QuitAndCloseChangeNothing)
{
    ScopedUser user;
    const QByteArray before = indexes();
    {
        CUnfinishedOrderDlg dlg(m_dir, m_orders);
        dlg.show();
        clickRow(dlg, 0);
        clickButton(dlg, 2);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        EXPECT_FALSE(dlg.chosen().has_value());
    }
    {
        CUnfinishedOrderDlg dlg(m_dir, m_orders);
        dlg.show();
        clickRow(dlg, 0);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        EXPECT_FALSE(dlg.chosen().has_value());
    }
    EXPECT_TRUE(user.prompter.asked.isEmpty());
    EXPECT_EQ(indexes(), before);
    EXPECT_EQ(UnfinishedOrders::search(m_dir, kNow), m_orders);
}

} // namespace
