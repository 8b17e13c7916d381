// The editor frame on a screen of two device pixels per window pixel (the tests run with
// QT_SCALE_FACTOR=2 and skip themselves at one): the page is composed at device pixels, so a text
// on the page keeps as much fine detail as the frame's own widget texts, and the drawn button
// pictures, the thumbnails and the page picture around an edit rectangle are at device pixels
// too; what the editor keeps is the same at either density: the edit files and the page previews
// of one scripted edit are byte for byte those a run at one device pixel per pixel writes.
// With LV_HIDPI_SHOTS naming a folder, the frame is saved there as pictures at ratio 2.
#include "cedittoolbar.h"
#include "cpagenavbar.h"
#include "datadir.h"
#include "editsession.h"
#include "onmodal.h"
#include "outframewnd.h"
#include "pageeditor.h"
#include "pageviewwnd.h"
#include "picbutton.h"
#include "scripteduser.h"
#include "shopframe.h"
#include "testphotos.h"
#include "textattrdlg.h"
#include "textview.h"
#include "thumblist.h"
#include "thumbnailer.h"
#include "uiwait.h"
#include "workeditwnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

constexpr const char *kRun = "20190107000123";

// The fine detail of `rect` (device pixels) of `img`: the mean grey difference between the image
// and the image halved and doubled again.
double roundTripDetail(const QImage &img, const QRect &rect)
{
    const QImage grey = img.convertToFormat(QImage::Format_Grayscale8);
    const QImage half =
        grey.scaled(grey.width() / 2, grey.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage back = half.scaled(grey.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect r = rect & grey.rect();
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar *a = grey.constScanLine(y);
        const uchar *b = back.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x)
            sum += std::abs(int(a[x]) - int(b[x]));
    }
    return r.isEmpty() ? 0 : sum / double(r.width() * r.height());
}

// The mean grey difference between `sharp` brought down to `shown`'s size and `shown`: small when
// both show the same page at the same place.
double meanDifference(const QImage &sharp, const QImage &shown)
{
    const QImage a = sharp.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    const QImage b = shown.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return sum / double(b.width() * b.height());
}

class HiDpiTest : public ShopFrameTest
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
        for (int i = 0; i < 2; ++i)
            m_photos << writePhoto(m_data.base() + QStringLiteral("/photos/p%1.jpg").arg(i), 1800, 1200,
                                   quint32(i + 1));
    }

    CPageViewWnd *view() const { return m_frame->findChild<CPageViewWnd *>(QStringLiteral("1008")); }

    // The single-page album opened, two photos dropped, the first frame dragged with the mouse
    // and a text typed onto the page; then saved.
    void scriptedEdit()
    {
        ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), QString::fromLatin1(kRun), 10, 8,
                                           QStringLiteral("T1001"), QStringLiteral("10寸单页相册"),
                                           QStringLiteral("1000"), QStringLiteral("album"), QString()));
        ASSERT_EQ(m_frame->DropPhotos(m_photos), 2);
        CWorkEditWnd *w = view()->workEditWnd(CPageViewWnd::kLeftWndId);
        PageEditor *e = view()->editor(CPageViewWnd::kLeftWndId);
        int photo = -1;
        for (int i = 0; i < e->layerCount() && photo < 0; ++i)
            if (e->layerView(i)->record()->hasPhoto())
                photo = i;
        ASSERT_GE(photo, 0);
        const QPoint from = e->layerView(photo)->box().center();
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + QPoint(6, 4));
        QTest::mouseMove(w, from + QPoint(15, 9));
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(15, 9));
        // nothing selected: the tool bar's text button adds a new text
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3));
        OnModal<CTextAttrDlg> typing([](CTextAttrDlg *dlg) {
            dlg->textEdit()->setPlainText(QStringLiteral("我们的夏天 Summer 2019"));
            QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        });
        auto *toolBar = m_frame->findChild<CEditToolBar *>(QString::number(CEditToolBar::kId));
        ASSERT_NE(toolBar, nullptr);
        QTest::mouseClick(toolBar->button(1215), Qt::LeftButton);
        ASSERT_EQ(typing.seen(), 1);
        m_frame->SaveEditData();
        ASSERT_TRUE(session()->waitForPreviews());
    }

    // The edit files and previews of the order, by their path inside the order folder; the
    // temporary folder's path inside them is replaced by a mark.
    std::map<QString, QByteArray> keptFiles() const
    {
        std::map<QString, QByteArray> out;
        const QString folder = session()->orderFolder();
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(folder).relativeFilePath(path);
            // the edit files and the previews (the photo copies for the upload are made apart)
            if (!name.endsWith(QStringLiteral(".spf")) && !name.startsWith(QStringLiteral("mi/")))
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QByteArray bytes = f.readAll();
            bytes.replace(m_data.base().toLocal8Bit(), "<base>");
            bytes.replace(QDir::toNativeSeparators(m_data.base()).toLocal8Bit(), "<base>");
            out[name] = bytes;
        }
        return out;
    }

    ScopedUser m_user;
    QStringList m_photos;
};

TEST_F(HiDpiTest, PageIsComposedAtDevicePixels)
{
    if (m_parent.devicePixelRatioF() < 2)
        GTEST_SKIP() << "runs with QT_SCALE_FACTOR=2";
    ASSERT_NO_FATAL_FAILURE(scriptedEdit());
    CWorkEditWnd *w = view()->workEditWnd(CPageViewWnd::kLeftWndId);
    PageEditor *e = view()->editor(CPageViewWnd::kLeftWndId);
    // the template's title text, not the one just added (its selection frame lies over it)
    int title = -1;
    for (int i = 0; i < e->textCount(); ++i)
        if (e->textView(i)->record()->textstr.contains(QStringLiteral("我的相册")))
            title = i;
    ASSERT_GE(title, 0);
    const qreal ratio = m_parent.devicePixelRatioF();

    // the page is composed at device pixels once the edits rest
    ASSERT_TRUE(uiwait::waitFor([&] { return w->isSharp(); }));
    const QImage shot = m_parent.grab().toImage();
    ASSERT_EQ(shot.width(), qRound(m_parent.width() * ratio));
    const QString dir = qEnvironmentVariable("LV_HIDPI_SHOTS");
    if (!dir.isEmpty())
        shot.save(dir + QStringLiteral("/frame-ratio2.png"));
    auto device = [&](const QRect &logical) {
        return QRect((QPointF(logical.topLeft()) * ratio).toPoint(), (QSizeF(logical.size()) * ratio).toSize());
    };
    // the page's text against the navigation bar's page label beside the page
    const QRect textBox = e->textView(title)->box().translated(w->mapTo(&m_parent, QPoint(0, 0)));
    auto *nav = m_frame->findChild<CPageNavBar *>(QString::number(CPageNavBar::kId));
    ASSERT_NE(nav, nullptr);
    CPicButton *label = nullptr;
    for (CPicButton *b : nav->findChildren<CPicButton *>())
        if (b->isVisible() && b->caption() == QStringLiteral("第1页"))
            label = b;
    ASSERT_NE(label, nullptr);
    const QRect labelBox(label->mapTo(&m_parent, QPoint(0, 0)), label->size());
    const double page = roundTripDetail(shot, device(textBox));
    const double widgets = roundTripDetail(shot, device(labelBox));

    // the page as a window-pixel image stretched over the window, as it was painted before
    QImage stretched(shot.size(), QImage::Format_RGB32);
    stretched.setDevicePixelRatio(ratio);
    stretched.fill(Qt::white);
    {
        QPainter p(&stretched);
        p.drawImage(w->mapTo(&m_parent, QPoint(0, 0)), e->image());
    }
    const double before = roundTripDetail(stretched, device(textBox));
    const QRect pageBox(w->mapTo(&m_parent, QPoint(0, 0)), w->size());
    QElapsedTimer clock;
    clock.start();
    const QImage again = e->imageAtRatio(ratio);
    std::printf("one composition at device pixels: %lld ms\n", qint64(clock.elapsed()));
    EXPECT_EQ(again.devicePixelRatio(), ratio);
    EXPECT_LT(meanDifference(again, e->image()), 4.0);
    const double wholePage = roundTripDetail(shot, device(pageBox));
    const double wholeBefore = roundTripDetail(stretched, device(pageBox));
    std::printf("round-trip detail over the whole page: %.2f (window pixels stretched: %.2f)\n", wholePage,
                wholeBefore);
    RecordProperty("page_text_detail", QString::number(page, 'f', 2).toStdString());
    RecordProperty("widget_text_detail", QString::number(widgets, 'f', 2).toStdString());
    RecordProperty("stretched_page_detail", QString::number(before, 'f', 2).toStdString());
    std::printf("round-trip detail: page text %.2f, widget text %.2f, window-pixel page %.2f\n", page, widgets, before);
    EXPECT_GT(widgets, 3.0);
    EXPECT_GE(page, 0.6 * widgets);
    EXPECT_GE(page, 1.5 * before);

    // The tool bar's drawn pictures are drawn at device pixels too: a picture drawn at window
    // pixels and stretched shows every pixel as a block of 2 x 2 equal device pixels.
    auto *toolBar = m_frame->findChild<CEditToolBar *>(QString::number(CEditToolBar::kId));
    ASSERT_NE(toolBar, nullptr);
    CPicButton *zoom = toolBar->button(1219);
    ASSERT_NE(zoom, nullptr);
    // the icon: a square of seven tenths of the button's height in its middle
    const int side = zoom->height() * 7 / 10;
    const QRect icon =
        device(QRect(zoom->mapTo(&m_parent, zoom->rect().center()) - QPoint(side / 2, side / 2), QSize(side, side)));
    int blocks = 0, mixed = 0;
    for (int y = icon.top() & ~1; y + 1 <= icon.bottom(); y += 2)
        for (int x = icon.left() & ~1; x + 1 <= icon.right(); x += 2) {
            const QRgb c = shot.pixel(x, y);
            ++blocks;
            mixed += shot.pixel(x + 1, y) != c || shot.pixel(x, y + 1) != c || shot.pixel(x + 1, y + 1) != c;
        }
    std::printf("tool bar picture: %d of %d blocks of 2 x 2 device pixels hold more than one colour\n", mixed, blocks);
    EXPECT_GE(mixed, blocks / 10);

    // The next page limits its editing to an edit rectangle: the page picture around it, in the
    // outer frame window, is at device pixels as well.
    auto *next = nav->findChild<CPicButton *>(QStringLiteral("1517"));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(e->pageIndex(), 2);
    auto *outFrame = m_frame->findChild<COutFrameWnd *>(QStringLiteral("outframewnd"));
    ASSERT_NE(outFrame, nullptr);
    ASSERT_TRUE(outFrame->isVisible());
    EXPECT_EQ(outFrame->picture().devicePixelRatio(), ratio);
    EXPECT_EQ(outFrame->picture().deviceIndependentSize().toSize(), outFrame->size());
    ASSERT_TRUE(uiwait::waitFor([&] { return w->isSharp(); }));
    // the window shows the part of the page under the rectangle, as at window pixels
    EXPECT_LT(meanDifference(e->imageAtRatio(ratio), e->image()), 4.0);
    if (!dir.isEmpty())
        m_parent.grab().save(dir + QStringLiteral("/edit-rectangle-ratio2.png"));
}

// A photo list on the dense screen: each thumbnail is decoded at device pixels and keeps the size
// in pixels it has on any screen.
TEST_F(HiDpiTest, ThumbnailsAreMadeAtDevicePixels)
{
    if (m_parent.devicePixelRatioF() < 2)
        GTEST_SKIP() << "runs with QT_SCALE_FACTOR=2";
    QWidget host;
    auto *list = new CThumbList(&host);
    list->setGeometry(0, 0, 300, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QString tall = writePhoto(m_data.base() + QStringLiteral("/photos/tall.jpg"), 700, 1000, 7);
    list->beginAdding();
    list->addPath(m_photos[0]);
    list->addPath(tall);
    list->startLoading();
    ASSERT_TRUE(uiwait::waitFor([&] { return list->isLoaded(0) && list->isLoaded(1); }));
    const QSize photoSizes[] = {{1800, 1200}, {700, 1000}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QImage t = list->thumbnail(i);
        ASSERT_FALSE(t.isNull());
        const QSize shown = Thumbnailer::fitSize(photoSizes[i], CThumbList::cellSize());
        EXPECT_EQ(list->thumbnailSize(i), shown);
        EXPECT_EQ(t.devicePixelRatio(), 2.0);
        EXPECT_EQ(t.size(), shown * 2);
    }
}

// At one density the scripted edit writes its files into LV_HIDPI_KEEP (the other run's
// reference); at two it runs that reference itself and compares.
TEST_F(HiDpiTest, KeptFilesAreTheSameAtEitherDensity)
{
    const QString keep = qEnvironmentVariable("LV_HIDPI_KEEP");
    if (keep.isEmpty() && m_parent.devicePixelRatioF() < 2)
        GTEST_SKIP() << "runs with QT_SCALE_FACTOR=2";
    ASSERT_NO_FATAL_FAILURE(scriptedEdit());
    const auto files = keptFiles();
    ASSERT_FALSE(files.empty());
    if (!keep.isEmpty()) {
        for (const auto &[name, bytes] : files) {
            const QString path = keep + u'/' + name;
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        return;
    }
    QTemporaryDir ref;
    ASSERT_TRUE(ref.isValid());
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    env.insert(QStringLiteral("LV_HIDPI_KEEP"), ref.path());
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=HiDpiTest.KeptFilesAreTheSameAtEitherDensity")});
    ASSERT_TRUE(run.waitForFinished(240000));
    ASSERT_EQ(run.exitCode(), 0);
    std::map<QString, QByteArray> reference;
    QDirIterator it(ref.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        reference[QDir(ref.path()).relativeFilePath(path)] = f.readAll();
    }
    std::vector<QString> names, refNames;
    for (const auto &kv : files)
        names.push_back(kv.first);
    for (const auto &kv : reference)
        refNames.push_back(kv.first);
    ASSERT_EQ(names, refNames);
    int previews = 0;
    for (const auto &[name, bytes] : files) {
        EXPECT_TRUE(bytes == reference[name]) << name.toStdString();
        previews += name.endsWith(QStringLiteral(".jpg")) ? 1 : 0;
    }
    EXPECT_GE(previews, 1);
}

} // namespace
