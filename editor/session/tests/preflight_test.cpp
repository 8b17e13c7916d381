// The check before ordering on small real pages: a 1000 x 800 template page of a 10 x 8 inch
// product (100 template pixels an inch), real JPEGs in its frames, one case per fault and the
// cases a print shop accepts.
#include "layerrules.h"
#include "pagelist.h"
#include "pagerecord.h"
#include "preflight.h"
#include "printphotoentry.h"
#include "testfiles.h"
#include "testphotos.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QSizeF kInches(10, 8);

class PreflightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_template = m_dir.filePath(QStringLiteral("page.png"));
        QImage page(1000, 800, QImage::Format_RGB32);
        page.fill(Qt::white);
        ASSERT_TRUE(page.save(m_template));
        m_small = writePhoto(m_dir.filePath(QStringLiteral("small.jpg")), 500, 340);
        m_large = writePhoto(m_dir.filePath(QStringLiteral("large.jpg")), 2000, 1400);
        m_medium = writePhoto(m_dir.filePath(QStringLiteral("medium.jpg")), 1200, 800);
        m_broken = m_dir.filePath(QStringLiteral("broken.jpg"));
        ASSERT_TRUE(writeFile(m_broken, QByteArray("this is no picture at all")));
        ASSERT_FALSE(m_small.isEmpty());
        ASSERT_FALSE(m_large.isEmpty());
    }

    std::unique_ptr<CPageRecord> blankPage() const
    {
        auto page = std::make_unique<CPageRecord>();
        page->tpfile = m_template;
        return page;
    }
    // A template frame of 6 x 4 inches at (100, 100), holding `photo` (none when empty).
    static std::unique_ptr<CLayerRecord> frame(const QString &photo, int kind = LAYER_MASKPHOTO)
    {
        auto l = std::make_unique<CLayerRecord>();
        l->layerclass = kind;
        l->reservation = 1;
        l->posrect = l->oposrect = PixRect{100, 100, 700, 500};
        l->photofile = l->bkfile = photo;
        return l;
    }

    QTemporaryDir m_dir;
    QString m_template, m_small, m_medium, m_large, m_broken;
};

struct Expected
{
    PreflightFault::Kind kind;
    int layer, text, ppi;
};

TEST_F(PreflightTest, EachFaultIsNamedWithItsPageAndItem)
{
    struct Case
    {
        const char *name;
        std::function<void(CPageRecord &)> build;
        QList<Expected> faults;
    };
    const QString missing = m_dir.filePath(QStringLiteral("moved-away.jpg"));
    const QList<Case> cases = {
        {"a filled frame and a short text",
         [&](CPageRecord &p) {
             p.appendLayer(frame(m_large));
             auto t = std::make_unique<CTextRecord>();
             t->textstr = QStringLiteral("生日快乐");
             t->fontsize = 40;
             t->offsetpt = QPoint(100, 600);
             p.appendText(std::move(t));
         },
         {}},
        {"an empty template frame",
         [&](CPageRecord &p) { p.appendLayer(frame(QString())); },
         {{PreflightFault::EmptyFrame, 0, -1, 0}}},
        {"500 x 340 over 6 x 4 inches",
         [&](CPageRecord &p) { p.appendLayer(frame(m_small)); },
         {{PreflightFault::LowResolution, 0, -1, 83}}},
        {"200 ppi zoomed twice goes soft",
         [&](CPageRecord &p) {
             auto l = frame(m_medium);
             l->zoomrate = 2.0f;
             p.appendLayer(std::move(l));
         },
         {{PreflightFault::LowResolution, 0, -1, 100}}},
        {"a photo moved away",
         [&](CPageRecord &p) { p.appendLayer(frame(missing)); },
         {{PreflightFault::MissingPhoto, 0, -1, 0}}},
        {"a background photo moved away",
         [&](CPageRecord &p) {
             p.background = std::make_unique<CLayerRecord>();
             p.background->layerclass = LAYER_BGPHOTO;
             p.background->photofile = p.background->bkfile = missing;
             p.bdiy = 1;
         },
         {{PreflightFault::MissingPhoto, -1, -1, 0}}},
        {"a photo that is no picture",
         [&](CPageRecord &p) { p.appendLayer(frame(m_broken)); },
         {{PreflightFault::UnreadablePhoto, 0, -1, 0}}},
        {"a photo the customer moved half off the page",
         [&](CPageRecord &p) {
             p.appendLayer(frame(m_large));
             auto l = frame(m_large);
             l->reservation = 0;
             l->oposrect = PixRect{700, 500, 1300, 900};
             p.appendLayer(std::move(l));
         },
         {{PreflightFault::ItemOffPage, 1, -1, 0}}},
        {"a template frame that bleeds as designed",
         [&](CPageRecord &p) {
             auto l = frame(m_large);
             l->posrect = l->oposrect = PixRect{-20, -20, 1020, 820};
             p.appendLayer(std::move(l));
         },
         {}},
        {"an empty frame under a replaced background",
         [&](CPageRecord &p) {
             p.appendLayer(frame(QString()));
             p.background = std::make_unique<CLayerRecord>();
             p.background->layerclass = LAYER_BGCOLOR;
             p.bdiy = 1;
         },
         {}},
        {"an empty frame on a page the customer cannot edit",
         [&](CPageRecord &p) {
             p.appendLayer(frame(QString()));
             p.noedit = 1;
         },
         {}},
        {"a text that runs off the right edge",
         [&](CPageRecord &p) {
             p.appendLayer(frame(m_large));
             auto t = std::make_unique<CTextRecord>();
             t->textstr = QStringLiteral("我们的旅行\r\n二〇一九年夏天");
             t->fontsize = 60;
             t->offsetpt = QPoint(850, 300);
             p.appendText(std::move(t));
         },
         {{PreflightFault::TextOffPage, -1, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = blankPage();
        c.build(*page);
        const QList<PreflightFault> got = Preflight::checkPage(*page, 3, kInches);
        ASSERT_EQ(got.size(), c.faults.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.faults[i].kind);
            EXPECT_EQ(got[i].layer, c.faults[i].layer);
            EXPECT_EQ(got[i].text, c.faults[i].text);
            EXPECT_EQ(got[i].page, 3);
            EXPECT_EQ(got[i].where, QStringLiteral("第3页"));
            EXPECT_FALSE(got[i].item.isEmpty());
            EXPECT_FALSE(got[i].problem.isEmpty());
            if (c.faults[i].ppi) {
                EXPECT_NEAR(got[i].ppi, c.faults[i].ppi, 1);
            }
        }
    }
}

TEST_F(PreflightTest, ThePagesAreCheckedCoverFirstAndNamed)
{
    PageList pages;
    pages.append(blankPage())->appendLayer(frame(QString()));
    pages.append(blankPage())->appendLayer(frame(m_large));
    pages.append(blankPage())->appendLayer(frame(m_small));
    const QList<PreflightFault> got = Preflight::checkPages(pages, kInches);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].page, 1);
    EXPECT_EQ(got[0].where, QStringLiteral("封面"));
    EXPECT_EQ(got[0].item, QStringLiteral("照片框1"));
    EXPECT_EQ(got[1].page, 3);
    EXPECT_EQ(got[1].item, QStringLiteral("照片框1 (small.jpg)"));
    EXPECT_EQ(got[1].problem, QStringLiteral("照片精度约83 ppi,低于150 ppi,印出来可能模糊"));
    EXPECT_EQ(Preflight::summary(got), QStringLiteral("共发现2处问题"));
}

TEST_F(PreflightTest, PrintsBelowTheResolutionAreListed)
{
    auto print = [](const QString &file, float w, float h, int unit, int operate) {
        PrintPhotoEntry e;
        e.srcfile = file;
        e.SizeW = w;
        e.SizeH = h;
        e.unit = unit;
        e.operate = operate;
        return e;
    };
    const QList<PrintPhotoEntry> photos = {
        print(m_small, 6, 4, 0, 1),                                    // 83 ppi: listed
        print(m_large, 6, 4, 0, 1),                                    // 333 ppi
        print(m_small, 4, 6, 0, 1),                                    // turned: still 83
        print(m_small, 8.9f, 12.7f, 1, 1),                             // 3.5 x 5 inches: 97
        print(m_large, 12, 8, 0, 2),                                   // whole photo: 175
        print(m_dir.filePath(QStringLiteral("gone.jpg")), 6, 4, 0, 1), // missing
    };
    const QList<PreflightFault> got = Preflight::checkPrintPhotos(photos);
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0].printPhoto, 0);
    EXPECT_EQ(got[0].ppi, 83);
    EXPECT_EQ(got[0].where, QStringLiteral("冲印照片"));
    EXPECT_EQ(got[0].item, QStringLiteral("第1张 (small.jpg)"));
    EXPECT_EQ(got[1].printPhoto, 2);
    EXPECT_EQ(got[1].ppi, 83);
    EXPECT_EQ(got[2].printPhoto, 3);
    EXPECT_EQ(got[2].ppi, 97);
    EXPECT_EQ(got[3].printPhoto, 5);
    EXPECT_EQ(got[3].kind, PreflightFault::MissingPhoto);
}

} // namespace
