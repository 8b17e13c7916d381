// The proof PDF through the real editor frame against devshop: the two-page album is opened,
// photos are dropped and a text is typed, every page is shown (so its preview is written), and
// "导出PDF" in the top bar writes the album to the file the customer chose, while the progress
// window shows. Read back, each sheet of the PDF holds the pages as the editor's previews show them.
#include "cedittopbar.h"
#include "cpagenavbar.h"
#include "cproofpdfdlg.h"
#include "datadir.h"
#include "editsession.h"
#include "onmodal.h"
#include "pageeditor.h"
#include "pageviewwnd.h"
#include "pdfpages.h"
#include "picbutton.h"
#include "previewwriter.h"
#include "proofexport.h"
#include "scripteduser.h"
#include "shopframe.h"
#include "testphotos.h"
#include "textattrdlg.h"
#include "uiwait.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr const char *kRun = "20190107000123";

class ProofPdfTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_parent.show();
        m_parent.activateWindow();
        QApplication::setActiveWindow(&m_parent);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
        ASSERT_TRUE(DataDir(m_data.data()).createLayout());
        for (int i = 0; i < 16; ++i)
            m_photos << writePhoto(m_data.base() + QStringLiteral("/photos/p%1.jpg").arg(i), 1800, 1200,
                                   quint32(i + 1));
    }

    // With LV_PROOF_SHOTS naming a folder, the screen (under X11) or the progress window is saved there.
    void shot(QWidget *dialog, const char *name)
    {
        const QString dir = qEnvironmentVariable("LV_PROOF_SHOTS");
        if (dir.isEmpty())
            return;
        QPixmap picture;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            picture = QGuiApplication::primaryScreen()->grabWindow(0);
        if (picture.isNull())
            picture = dialog->grab();
        picture.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    CPageViewWnd *view() const { return m_frame->findChild<CPageViewWnd *>(QStringLiteral("1008")); }

    ScopedUser m_user;
    QStringList m_photos;
};

} // namespace

TEST_F(ProofPdfTest, TopBarButtonWritesTheAlbumAsItsPreviewsShowIt)
{
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P02"), QString::fromLatin1(kRun), 8, 8, QStringLiteral("T2001"),
                                       QStringLiteral("8寸对开相册"), QStringLiteral("1003"), QStringLiteral("album"),
                                       QStringLiteral("spread")));
    ASSERT_EQ(session()->pageCount(), 6);
    int used = m_frame->DropPhotos(m_photos);
    EXPECT_EQ(used, 2);
    // a text typed into the cover
    {
        OnModal<CTextAttrDlg> typing([](CTextAttrDlg *dlg) {
            dlg->textEdit()->setPlainText(QStringLiteral("我们的夏天"));
            QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        });
        view()->editor(CPageViewWnd::kRightWndId)->addOrEditText(QPoint(60, 300));
        EXPECT_EQ(typing.seen(), 1);
    }
    // every page shown once with its frames filled, so each has its preview
    auto *nav = m_frame->findChild<CPageNavBar *>(QString::number(CPageNavBar::kId));
    auto *next = nav->findChild<CPicButton *>(QStringLiteral("1517"));
    ASSERT_NE(next, nullptr);
    for (int shown : {2, 4, 6}) {
        QTest::mouseClick(next, Qt::LeftButton);
        ASSERT_EQ(session()->currentPage(), shown);
        used += m_frame->DropPhotos(m_photos.mid(used));
    }
    m_frame->SaveEditData();
    ASSERT_TRUE(session()->waitForPreviews());

    // 导出PDF: the file chosen through the pickers, the product's name proposed
    auto *topBar = m_frame->findChild<CEditTopBar *>(QString::number(CEditTopBar::kId));
    ASSERT_NE(topBar, nullptr);
    ASSERT_NE(topBar->exportPdfButton(), nullptr);
    EXPECT_EQ(topBar->exportPdfButton()->text(), QStringLiteral("导出PDF"));
    const QString pdf = m_data.base() + QStringLiteral("/proof/夏天相册.pdf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pdf).absolutePath()));
    m_user.pickers.queueSaveFile(pdf);
    QTest::mouseClick(topBar->exportPdfButton(), Qt::LeftButton);
    ASSERT_FALSE(m_user.pickers.asked.isEmpty());
    EXPECT_EQ(m_user.pickers.asked.last().kind, QStringLiteral("save"));
    EXPECT_EQ(m_user.pickers.asked.last().caption, QStringLiteral("导出PDF"));
    EXPECT_EQ(QFileInfo(m_user.pickers.asked.last().startDir).fileName(), QStringLiteral("8寸对开相册.pdf"));

    auto *dlg = m_frame->findChild<CProofPdfDlg *>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    EXPECT_EQ(dlg->label()->text(), QStringLiteral("正在导出PDF……"));
    EXPECT_EQ(dlg->cancelButton()->text(), QStringLiteral("取消"));
    QSignalSpy progress(dlg->exporter(), &ProofExport::progress);
    QSignalSpy ended(dlg, &CProofPdfDlg::ended);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    shot(dlg, "proof-started");
    ASSERT_TRUE(progress.wait(60000));
    shot(dlg, "proof-progress");
    // the editor goes on meanwhile: a page turn while the PDF is written
    QTest::mouseClick(nav->findChild<CPicButton *>(QStringLiteral("1516")), Qt::LeftButton);
    EXPECT_EQ(session()->currentPage(), 4);
    ASSERT_TRUE(ended.size() == 1 || ended.wait(120000));
    EXPECT_TRUE(ended[0][0].toBool());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last()[0].toInt(), 4);
    EXPECT_EQ(progress.last()[1].toInt(), 4);
    ASSERT_FALSE(m_user.prompter.asked.isEmpty());
    EXPECT_EQ(m_user.prompter.asked.last().text, QStringLiteral("PDF已导出到") + pdf);
    EXPECT_TRUE(QFileInfo(pdf).isFile());

    // read back at the preview's resolution: the cover, 2 + 3, 4 + 5, the back cover
    const QString folder = session()->orderFolder();
    const int make = session()->makeNumber();
    const QImage cover(PreviewWriter::path(folder, make, 1));
    ASSERT_FALSE(cover.isNull());
    const QSize page = cover.size();
    const QList<QImage> sheets = pdfpages::render(pdf, page.width() / 8.0);
    const QList<ProofSheet> planned = ProofExport::sheets(6, true);
    ASSERT_EQ(sheets.size(), planned.size());
    for (int i = 0; i < planned.size(); ++i) {
        const int count = planned[i].second ? 2 : 1;
        const QImage sheet =
            sheets[i].scaled(page.width() * count, page.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(std::abs(sheets[i].width() - page.width() * count), 2) << i;
        for (int k = 0; k < count; ++k) {
            const int n = k ? planned[i].second : planned[i].first;
            const QImage preview(PreviewWriter::path(folder, make, n));
            ASSERT_EQ(preview.size(), page) << n;
            // composed at 300 dpi and scaled down against composed at the page's size on screen
            EXPECT_LT(pdfpages::meanDifference(sheet.copy(QRect(QPoint(k * page.width(), 0), page)), preview), 5.0)
                << "page " << n;
        }
    }
    EXPECT_TRUE(pdfpages::text(pdf).contains(QStringLiteral("我们的夏天")));
}

TEST_F(ProofPdfTest, CancelledOrFailedExportLeavesNoFile)
{
    ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P02"), QString::fromLatin1(kRun), 8, 8, QStringLiteral("T2001"),
                                       QStringLiteral("8寸对开相册"), QStringLiteral("1003"), QStringLiteral("album"),
                                       QStringLiteral("spread")));
    auto *topBar = m_frame->findChild<CEditTopBar *>(QString::number(CEditTopBar::kId));
    // the file choice cancelled: no window, no export
    QTest::mouseClick(topBar->exportPdfButton(), Qt::LeftButton);
    EXPECT_EQ(m_frame->findChild<CProofPdfDlg *>(), nullptr);

    // "取消" while it runs: the window goes, no file and no message
    const QString folder = m_data.base() + QStringLiteral("/proof");
    ASSERT_TRUE(QDir().mkpath(folder));
    m_user.pickers.queueSaveFile(folder + QStringLiteral("/album"));
    QTest::mouseClick(topBar->exportPdfButton(), Qt::LeftButton);
    auto *dlg = m_frame->findChild<CProofPdfDlg *>();
    ASSERT_NE(dlg, nullptr);
    QSignalSpy ended(dlg, &CProofPdfDlg::ended);
    QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_FALSE(ended[0][0].toBool());
    EXPECT_TRUE(ended[0][1].toBool());
    EXPECT_EQ(ended[0][2].toString(), folder + QStringLiteral("/album.pdf"));
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_TRUE(m_user.prompter.asked.isEmpty()) << m_user.prompter.texts().join(u'\n').toStdString();
    EXPECT_TRUE(uiwait::waitFor([&] { return m_frame->findChild<CProofPdfDlg *>() == nullptr; }, 5000));

    // a file that cannot be written: the customer is told which
    const QString bad = folder + QStringLiteral("/gone/album.pdf");
    m_user.pickers.queueSaveFile(bad);
    QTest::mouseClick(topBar->exportPdfButton(), Qt::LeftButton);
    dlg = m_frame->findChild<CProofPdfDlg *>();
    ASSERT_NE(dlg, nullptr);
    QSignalSpy failed(dlg, &CProofPdfDlg::ended);
    ASSERT_TRUE(failed.wait(60000));
    EXPECT_FALSE(failed[0][0].toBool());
    EXPECT_FALSE(failed[0][1].toBool());
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(m_user.prompter.asked[0].text, QStringLiteral("PDF导出失败,无法写入文件:") + bad);
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
