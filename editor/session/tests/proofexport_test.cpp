// The proof PDF written from copies of a product's pages: the sheets in print order, every page
// read back from the PDF equal to the same page composed at the same size, the texts kept as
// text, and a cancelled or failed export leaving no file behind.
#include "pagecomposer.h"
#include "pagerecord.h"
#include "pdfpages.h"
#include "proofexport.h"
#include "testphotos.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <gtest/gtest.h>

namespace {

// A page on a camera-like background picture with two photos and, when given, a text.
std::shared_ptr<CPageRecord> photoPage(const QString &dir, int n, const QString &text)
{
    auto page = std::make_shared<CPageRecord>();
    page->tpfile = writePhoto(dir + QStringLiteral("/tp%1.jpg").arg(n), 800, 1000, quint32(10 + n), 90, 4);
    const QRect frames[2] = {{60, 80, 420, 300}, {300, 500, 400, 420}};
    for (int i = 0; i < 2; ++i) {
        auto l = std::make_unique<CLayerRecord>();
        l->layerclass = LAYER_PHOTO;
        l->oposrect = l->posrect = PixRect::fromQRect(frames[i]);
        l->photofile = l->bkfile =
            writePhoto(dir + QStringLiteral("/ph%1_%2.jpg").arg(n).arg(i), 1500, 1000, quint32(100 + 2 * n + i));
        page->layers.push_back(std::move(l));
    }
    if (!text.isEmpty()) {
        auto t = std::make_unique<CTextRecord>();
        CTextView::initNewRecord(*t);
        t->textstr = text;
        t->fontsize = 60;
        t->offsetpt = QPoint(120, 860);
        t->textcolor = 0x202020;
        page->texts.push_back(std::move(t));
    }
    return page;
}

ProofSource source(const QString &dir, int pages, bool facing, int dpi)
{
    ProofSource s;
    for (int i = 1; i <= pages; ++i)
        s.pages.push_back(photoPage(dir, i, i == 1 ? QStringLiteral("我们的夏天") : QString()));
    s.inches = QSizeF(2.0, 2.5);
    s.facing = facing;
    s.dpi = dpi;
    return s;
}

// The page composed by the composer alone, texts included, as the editor composes its pages.
QImage composed(const ProofSource &s, int number, bool leftPage)
{
    const QSize size = ProofExport::pagePixels(s);
    SpreadDecoration spread{int(size.width() / s.inches.width() * 0.2), leftPage, QImage()};
    return CPageComposer::composePage(*s.pages[size_t(number - 1)], size, number, s.facing ? &spread : nullptr)
        .convertToFormat(QImage::Format_RGB32);
}

// Where page 1's text lies, in page pixels.
QRect textArea(const ProofSource &s)
{
    const QSize size = ProofExport::pagePixels(s);
    const double k = double(size.width()) / 800;
    return QRect(int(100 * k), int(850 * k), int(500 * k), int(100 * k));
}
// The page as the PDF holds it under its texts.
QImage composedNoText(const ProofSource &s, int number, bool leftPage)
{
    return ProofExport::composePage(s, number, leftPage).convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST(ProofExportTest, SheetsFollowThePrintOrder)
{
    using S = ProofSheet;
    const struct
    {
        int pages;
        bool facing;
        QList<ProofSheet> sheets;
    } cases[] = {
        {3, false, {S{1, 0, true}, S{2, 0, true}, S{3, 0, true}}},
        {1, true, {S{1, 0, false}}},
        {2, true, {S{1, 0, false}, S{2, 0, true}}},
        {6, true, {S{1, 0, false}, S{2, 3, true}, S{4, 5, true}, S{6, 0, true}}},
        // an inner page without partner stands alone; the back cover is never printed twice
        {5, true, {S{1, 0, false}, S{2, 3, true}, S{4, 0, true}, S{5, 0, true}}},
        {0, true, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProofExport::sheets(c.pages, c.facing), c.sheets) << c.pages << " facing " << c.facing;
}

TEST(ProofExportTest, PagesReadBackAsComposedWithTheirTextsAsText)
{
    QTemporaryDir dir;
    for (const bool facing : {false, true}) {
        const ProofSource s = source(dir.path(), 4, facing, 300);
        const QString pdf = dir.filePath(facing ? "spreads.pdf" : "pages.pdf");
        QList<int> seen;
        ASSERT_TRUE(ProofExport::write(s, pdf, nullptr, [&](int done, int total) {
            seen.append(done);
            EXPECT_EQ(total, int(ProofExport::sheets(4, facing).size()));
        }));
        EXPECT_FALSE(QFileInfo::exists(pdf + ".tmp"));
        const QList<ProofSheet> sheets = ProofExport::sheets(4, facing);
        EXPECT_EQ(seen.size(), sheets.size());
        const QList<QImage> back = pdfpages::render(pdf, s.dpi);
        ASSERT_EQ(back.size(), sheets.size()) << facing;
        const QSize page = ProofExport::pagePixels(s);
        for (int i = 0; i < sheets.size(); ++i) {
            const ProofSheet &sheet = sheets.at(i);
            // the sheet's paper: one page, or two side by side
            ASSERT_EQ(back[i].size(), QSize(page.width() * (sheet.second ? 2 : 1), page.height())) << i;
            for (int k = 0; k < (sheet.second ? 2 : 1); ++k) {
                const int number = k ? sheet.second : sheet.first;
                const QImage half = back[i].copy(QRect(QPoint(k * page.width(), 0), page));
                const QImage want = composed(s, number, sheet.second ? k == 0 : sheet.leftPage);
                // JPEG in the PDF and the renderer's own text antialiasing: a few grey levels
                EXPECT_LT(pdfpages::meanDifference(half, want), 3.0) << "facing " << facing << " page " << number;
                if (number == 1) {
                    // the text drawn by the PDF where the composer draws it: nearer to the page with
                    // its text than to the page without by more than the renderers' hinting differs
                    const QRect area = textArea(s);
                    const QImage blank = composedNoText(s, number, sheet.second ? k == 0 : sheet.leftPage);
                    EXPECT_LT(2 * pdfpages::meanDifference(half.copy(area), want.copy(area)),
                              pdfpages::meanDifference(half.copy(area), blank.copy(area)))
                        << facing;
                }
            }
        }
        EXPECT_TRUE(pdfpages::text(pdf).contains(QStringLiteral("我们的夏天"))) << facing;
    }
}

TEST(ProofExportTest, CancelledOrUnwritableLeavesNoFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    // stopped at the first sheet's report: no further sheet is composed, nothing is written
    const ProofSource twelve = source(dir.path(), 12, false, 150);
    std::atomic_bool stop = false;
    int reports = 0;
    EXPECT_FALSE(ProofExport::write(twelve, out + "/proof.pdf", &stop, [&](int, int) {
        ++reports;
        stop = true;
    }));
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // on the worker: cancelled while the first of twelve letter-sized sheets is composed
    ProofExport exporter;
    QSignalSpy finished(&exporter, &ProofExport::finished);
    ProofSource large = source(dir.path(), 12, false, 300);
    large.inches = QSizeF(8, 10);
    ProofSource other = source(dir.path(), 1, false, 50);
    ASSERT_TRUE(exporter.start(std::move(large), out + "/proof.pdf"));
    EXPECT_TRUE(exporter.isRunning());
    EXPECT_FALSE(exporter.start(std::move(other), out + "/other.pdf"));
    exporter.cancel();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(exporter.isRunning());
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(finished[0][1].toBool());
    EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // a folder that does not exist: not written, not cancelled
    finished.clear();
    ASSERT_TRUE(exporter.start(source(dir.path(), 1, false, 50), dir.filePath("missing/proof.pdf")));
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_FALSE(finished[0][1].toBool());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}
