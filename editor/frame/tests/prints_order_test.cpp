// A photo-print order through the real editor frame against devshop: the shop's print product
// opens the photo-print window, photos are imported through the file chooser, the size chooser
// and the quantity dialog (a catalogue size and the free size), a quantity is raised, and the
// order goes through the upload wait and the shop's login in the real browser with the print
// list string and edit mode 1. The print photos are in the product's edit file and their records
// in the upload list.
#include "cordersuccessdlg.h"
#include "cprintdeskmain.h"
#include "datadir.h"
#include "editsession.h"
#include "onmodal.h"
#include "photoreencode.h"
#include "printphotolistfile.h"
#include "profile.h"
#include "scripteduser.h"
#include "shopfiles.h"
#include "shopframe.h"
#include "testphotos.h"
#include "uploadshop.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QImageReader>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using shopfiles::waitUntil;

namespace {

// Answers PrintDesk's dialogs as they come up, by their names: its classes are its own, the
// window is what the customer sees.
class PrintDialogs
{
public:
    using Act = std::function<void(QDialog *)>;
    explicit PrintDialogs(std::map<QString, Act> acts) : m_acts(std::move(acts))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dlg || dlg == m_last || !m_acts.count(dlg->objectName()))
                return;
            m_last = dlg;
            seen << dlg->objectName();
            m_acts[dlg->objectName()](dlg);
        });
        m_timer.start(10);
    }
    QStringList seen;

private:
    std::map<QString, Act> m_acts;
    QTimer m_timer;
    QDialog *m_last = nullptr;
};

// The chooser's cells run top to bottom in columns of three for a small catalogue.
QPoint cellCentre(int entry)
{
    return QPoint(2 + (entry / 3) * 92 + 46, 2 + (entry % 3) * 66 + 33);
}

QPushButton *buttonNamed(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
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
    CPrintDeskMain *printDesk() const { return m_frame->findChild<CPrintDeskMain *>(QStringLiteral("1009")); }
    QPushButton *button(int id) const { return printDesk()->findChild<QPushButton *>(QString::number(id)); }

    // Import through the window: the files, a size, then for the free size its sides in
    // centimetres, then the quantity.
    void importPhotos(const QStringList &files, int entry, int quantity, const QString &w = {}, const QString &h = {})
    {
        m_user.pickers.queueFiles(files);
        PrintDialogs dialogs(
            {{QStringLiteral("sizechooser"),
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
        // The strip makes its thumbnails before the list can change again.
        QTest::qWait(300);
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
