// The photo list file "upload.spf" of a photo-print order as the shop receives it: every print
// photo's entry is whole from its first write, and the count is there, for an order of one photo
// and one of 300, through the real editor frame and the photo-print window against devshop.
#include "cordersuccessdlg.h"
#include "cprintdeskmain.h"
#include "datadir.h"
#include "editsession.h"
#include "onmodal.h"
#include "profile.h"
#include "scripteduser.h"
#include "shopfiles.h"
#include "shopframe.h"
#include "testphotos.h"
#include "uploadshop.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using shopfiles::waitUntil;

namespace {

constexpr unsigned kOrder = 0x650;

QPushButton *buttonNamed(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The size chooser takes A6, the quantity dialog 2.
class ImportDialogs
{
public:
    ImportDialogs()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dlg || dlg == m_last)
                return;
            if (dlg->objectName() == QLatin1String("sizechooser")) {
                m_last = dlg;
                QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(48, 167)); // A6, the third size
            } else if (dlg->objectName() == QLatin1String("1000")) {
                m_last = dlg;
                dlg->findChild<QLineEdit *>(QStringLiteral("1000"))->setText(QStringLiteral("2"));
                buttonNamed(dlg, QStringLiteral("确定"))->click();
                quantityAsked = true;
            }
        });
        m_timer.start(10);
    }
    bool quantityAsked = false;

private:
    QTimer m_timer;
    QDialog *m_last = nullptr;
};

class PrintUploadListTest : public ShopFrameTest, public ::testing::WithParamInterface<int>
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
    }
    CPrintDeskMain *printDesk() const { return m_frame->findChild<CPrintDeskMain *>(QStringLiteral("1009")); }

    ScopedUser m_user;
};

} // namespace

TEST_P(PrintUploadListTest, ShopReceivesEveryEntryWhole)
{
    const int count = GetParam();
    QStringList photos;
    for (int i = 0; i < count; ++i)
        photos << writePhoto(m_data.base() + QStringLiteral("/photos/p%1.jpg").arg(i), 160, 120, quint32(i + 1));
    const QString run = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                        QStringLiteral("%1").arg(400 + count, 6, 10, QChar(u'0'));
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("PR01"), run, 1, 1, QStringLiteral("PR01"),
                                       QStringLiteral("照片冲印"), QStringLiteral("0001"), QStringLiteral("print"),
                                       QString()));
    ASSERT_TRUE(waitUntil([&] { return printDesk()->HasCatalogue(); }, 20000));
    {
        ImportDialogs dialogs;
        m_user.pickers.queueFiles(photos);
        printDesk()->findChild<QPushButton *>(QStringLiteral("1714"))->click();
        ASSERT_TRUE(dialogs.quantityAsked);
    }
    // What the records are, before the order is sent and released.
    const PhotoList &list = session()->uploadList();
    ASSERT_EQ(list.size(), size_t(count));
    const float width = list[0]->SizeW, height = list[0]->SizeH;
    EXPECT_GT(width, 0.0f);
    const QString date = session()->orderDate();

    // A large order needs more than the test account holds.
    s_shop->get("/zadadirud/cmanage/recharge.asp?user=tester&password=123456&amount=100000");
    ASSERT_TRUE(s_shop->setFault(QStringLiteral("auto_login"), QStringLiteral("1")));
    OnModal<COrderSuccessDlg> success([](COrderSuccessDlg *dlg) { dlg->okButton()->click(); });
    m_frame->handleMessage(kOrder);
    ASSERT_EQ(success.seen(), 1) << m_user.prompter.texts().join(u'\n').toStdString();

    // The shop's copy, field by field.
    const QString file = uploadshop::served(*s_shop, date + u'\\' + run + QStringLiteral("\\upload.spf"));
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    Profile::forgetAll();
    auto key = [&](int n, const char *k) {
        return Profile::readString(file, QString::number(n), QLatin1String(k), QStringLiteral("<none>"));
    };
    EXPECT_EQ(Profile::readString(file, QStringLiteral("main"), QStringLiteral("count"), QStringLiteral("<none>")),
              QString::number(count));
    const QString w = QString::number(double(width), 'f', 2), h = QString::number(double(height), 'f', 2);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const int n = i + 1;
        EXPECT_EQ(key(n, "srcFile"), photos[i]);
        EXPECT_EQ(key(n, "dstFile"), date + u'\\' + run + QStringLiteral("\\photo\\%1.jpg").arg(i));
        EXPECT_EQ(key(n, "FileClass"), QStringLiteral("0"));
        EXPECT_EQ(key(n, "bchange"), QStringLiteral("0"));
        EXPECT_EQ(key(n, "SizeW"), w);
        EXPECT_EQ(key(n, "SizeH"), h);
        EXPECT_EQ(key(n, "unit"), QStringLiteral("0"));
        EXPECT_EQ(key(n, "pageindex"), QStringLiteral("0"));
        EXPECT_EQ(key(n, "bvalue"), QStringLiteral("1"));
        EXPECT_EQ(key(n, "status"), QStringLiteral("2"));
        if (HasFailure())
            break;
    }
    EXPECT_EQ(key(count + 1, "srcFile"), QStringLiteral("<none>"));
}

INSTANTIATE_TEST_SUITE_P(Orders, PrintUploadListTest, ::testing::Values(1, 300));
