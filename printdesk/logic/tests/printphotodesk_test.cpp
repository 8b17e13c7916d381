// The print photos without a window: import with its duplicates, the records in the upload list,
// copy and delete, sizes, settings applied to the following photos, turns, the crop frame kept by
// the layout, and the statistics and print list string of the examples.
#include "printphotodesk.h"
#include "printstatistics.h"

#include <gtest/gtest.h>

namespace {

Catalogue shopCatalogue()
{
    return {{QStringLiteral("0000"), QStringLiteral("自定义尺寸"), 0, 0},
            {QStringLiteral("A5"), QStringLiteral("5寸"), 5, 3.5f},
            {QStringLiteral("A6"), QStringLiteral("6寸"), 6, 4},
            {QStringLiteral("A8"), QStringLiteral("8寸"), 8, 6}};
}

PrintPhotoEntry photo(const char *code, float w, float h, int unit, int number)
{
    PrintPhotoEntry p;
    p.productid = QString::fromUtf8(code);
    p.SizeW = w;
    p.SizeH = h;
    p.unit = unit;
    p.number = number;
    return p;
}

class DeskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        desk.setCatalogue(shopCatalogue());
        desk.setOrder(QStringLiteral("2019-1-7"), QStringLiteral("20190107000123"), QStringLiteral("PR01"), 2);
        desk.setUpload({}, &list);
    }
    PrintSize a6() const { return PrintSize::ofEntry(desk.catalogue(), 2); }
    QStringList sources() const
    {
        QStringList s;
        for (const PrintPhotoEntry &p : desk.photos())
            s << p.srcfile;
        return s;
    }
    PhotoList list;
    PrintPhotoDesk desk;
};

TEST_F(DeskTest, ImportSkipsFilesListedBeforeButNotTwiceInOneImport)
{
    EXPECT_EQ(desk.current(), -1);
    EXPECT_EQ(desk.import({"/p/a.jpg", "/p/b.jpg", "/p/b.jpg"}, a6(), 2), QList<int>({0, 1, 2}));
    EXPECT_EQ(desk.current(), 0);
    EXPECT_EQ(desk.import({"/p/A.JPG", "/p/c.jpg"}, a6(), 1), QList<int>({3}));
    EXPECT_EQ(sources(), QStringList({"/p/a.jpg", "/p/b.jpg", "/p/b.jpg", "/p/c.jpg"}));
    EXPECT_TRUE(desk.import({"/p/c.jpg"}, a6(), 1).isEmpty());
    EXPECT_EQ(desk.lastQuantity(), 1);
    EXPECT_EQ(desk.photos()[0].number, 2);
    EXPECT_EQ(desk.photos()[3].number, 1);
}

TEST_F(DeskTest, EveryPhotoHasItsRecordWithItsPrintSize)
{
    const PrintSize free = PrintSize::freeSize(desk.catalogue(), 0, 15, 10, 1);
    desk.import({"/p/a.jpg"}, a6(), 1);
    desk.import({"/p/b.jpg"}, free, 3);
    ASSERT_EQ(list.size(), 2u);
    const PrintPhotoEntry &b = desk.photos()[1];
    EXPECT_EQ(b.productid, QStringLiteral("0000"));
    EXPECT_EQ(b.productindex, 0);
    EXPECT_EQ(b.uploadindex, 1);
    EXPECT_EQ(b.operate, 1);
    EXPECT_EQ(b.angle, 0);
    EXPECT_TRUE(b.rcDst.isNull());
    const CPhotoRecord &r = *list[1];
    EXPECT_EQ(r.srcFile, QStringLiteral("/p/b.jpg"));
    EXPECT_EQ(r.dstFile, QStringLiteral("2019-1-7\\20190107000123\\photo\\1.jpg"));
    EXPECT_EQ(r.FileClass, 0);
    // The shorter side first.
    EXPECT_EQ(r.SizeW, 10.0f);
    EXPECT_EQ(r.SizeH, 15.0f);
    EXPECT_EQ(r.unit, 1);
    EXPECT_EQ(r.pageindex, 0);
    EXPECT_EQ(r.bvalue, 1);
    EXPECT_EQ(r.status, 0);
}

TEST_F(DeskTest, CopyGetsItsOwnRecordAndDeleteOfTheLastOfThreeMakesTheSecondCurrent)
{
    desk.import({"/p/a.jpg", "/p/b.jpg"}, a6(), 1);
    desk.setFrame(QRect(0, 10, 300, 200));
    ASSERT_TRUE(desk.copyCurrent());
    EXPECT_EQ(desk.current(), 1);
    EXPECT_EQ(sources(), QStringList({"/p/a.jpg", "/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(desk.photos()[1].rcDst, desk.photos()[0].rcDst);
    EXPECT_EQ(desk.photos()[1].uploadindex, 2);
    EXPECT_EQ(list.size(), 3u);
    desk.setCurrent(2);
    ASSERT_TRUE(desk.deleteCurrent());
    EXPECT_EQ(desk.count(), 2);
    EXPECT_EQ(desk.current(), 1);
    desk.setCurrent(0);
    desk.deleteCurrent();
    EXPECT_EQ(desk.current(), 0);
    desk.deleteCurrent();
    EXPECT_EQ(desk.current(), -1);
    EXPECT_FALSE(desk.deleteCurrent());
    EXPECT_FALSE(desk.copyCurrent());
}

TEST_F(DeskTest, SizesAppliedToTheFollowingPhotos)
{
    desk.import({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}, a6(), 1);
    desk.setCurrent(1);
    desk.setFrame(QRect(0, 0, 10, 10));
    EXPECT_TRUE(desk.setSize(1, PrintSize::ofEntry(desk.catalogue(), 3)));
    EXPECT_TRUE(desk.photos()[1].rcDst.isNull());
    // The same size again changes nothing the upload needs to hear of.
    EXPECT_FALSE(desk.setSize(1, PrintSize::ofEntry(desk.catalogue(), 3)));
    desk.applySizeToFollowing(1);
    EXPECT_EQ(desk.photos()[0].productid, QStringLiteral("A6"));
    EXPECT_EQ(desk.photos()[2].productid, QStringLiteral("A8"));
    EXPECT_EQ(desk.photos()[2].productindex, 3);

    PrintPhotoDesk::Apply apply;
    apply.number = 7;
    apply.operate = 2;
    desk.applyToFollowing(1, apply);
    EXPECT_EQ(desk.photos()[0].number, 1);
    EXPECT_EQ(desk.photos()[0].operate, 1);
    for (int i : {1, 2}) {
        EXPECT_EQ(desk.photos()[i].number, 7);
        EXPECT_EQ(desk.photos()[i].operate, 2);
        EXPECT_EQ(desk.photos()[i].productid, QStringLiteral("A8")); // the size was not ticked
    }
}

TEST_F(DeskTest, FourLeftTurnsReturnToTheStartAndPlaceTheFrameEachTime)
{
    desk.import({"/p/a.jpg"}, a6(), 1);
    const QSize area(600, 450), stored(4000, 3000);
    EXPECT_EQ(desk.layOut(area, stored).frame, QRect(0, 25, 600, 400));
    desk.setFrame(QRect(0, 50, 600, 400));
    EXPECT_EQ(desk.layOut(area, stored).frame, QRect(0, 50, 600, 400)); // a stored frame is kept
    for (int k = 1; k <= 4; ++k) {
        desk.turnLeft();
        EXPECT_TRUE(desk.currentPhoto()->rcDst.isNull());
        const QSize shown = printlayout::turnedSize(stored, desk.currentPhoto()->angle);
        const printlayout::Placement p = desk.layOut(area, shown);
        const QRect centred = printlayout::place(area, shown, 6, 4, 1).frame;
        EXPECT_EQ(p.frame, centred) << k;
        EXPECT_EQ(desk.currentPhoto()->rcDst.toQRect(), centred);
        desk.setFrame(centred.translated(0, centred.top() > 0 ? -centred.top() : 0));
    }
    EXPECT_EQ(desk.currentPhoto()->angle, 0);
    // The layout's values are kept with the photo.
    desk.setOperate(2);
    desk.layOut(area, stored);
    EXPECT_EQ(desk.currentPhoto()->editpw, 600);
    EXPECT_EQ(desk.currentPhoto()->editph, 400);
    EXPECT_FLOAT_EQ(desk.currentPhoto()->rate, 533.0f / 4000);
}

TEST_F(DeskTest, QuantityStaysInRange)
{
    desk.import({"/p/a.jpg"}, a6(), 1);
    desk.addNumber(-1);
    desk.addNumber(-1);
    EXPECT_EQ(desk.currentPhoto()->number, 0);
    desk.setNumber(200000);
    EXPECT_EQ(desk.currentPhoto()->number, PrintPhotoDesk::kMaxNumber);
}

TEST(PrintStatistics, ExamplesOfTheOrder)
{
    const QList<PrintPhotoEntry> photos = {photo("A6", 6, 4, 0, 2), photo("A6", 4, 6, 0, 3),
                                           photo("0000", 10, 15, 1, 1)};
    EXPECT_EQ(printstatistics::printList(photos, QStringLiteral("P")), QStringLiteral("0000P:1:0.015|A6P:5:0|"));
    EXPECT_EQ(printstatistics::text(photos),
              QStringLiteral("统计结果如下:\r\n6*4(英寸)数量:5\r\n10*15(厘米)数量:1\r\n"));
    EXPECT_EQ(printstatistics::printList({}, QStringLiteral("P")), QString());
}

TEST(PrintStatistics, FreeSizesGroupBySidesAndUnit)
{
    struct Case
    {
        const char *what;
        QList<PrintPhotoEntry> photos;
        int groups;
    };
    const Case cases[] = {
        {"6x4 and 4x6 inches", {photo("0000", 6, 4, 0, 1), photo("0000", 4, 6, 0, 2)}, 1},
        {"6x4 inches and 6x4 cm", {photo("0000", 6, 4, 0, 1), photo("0000", 6, 4, 1, 1)}, 2},
        {"6x4 and 6x5 inches", {photo("0000", 6, 4, 0, 1), photo("0000", 6, 5, 0, 1)}, 2},
        {"A6 of two sizes", {photo("A6", 6, 4, 0, 1), photo("A6", 5, 5, 0, 1)}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printstatistics::groups(c.photos).size(), c.groups) << c.what;
    // The print list puts every free size in one group, with the area of them all.
    const QList<PrintPhotoEntry> mixed = {photo("0000", 8, 10, 0, 1)};
    EXPECT_EQ(printstatistics::printList(mixed, QStringLiteral("PR01")), QStringLiteral("0000PR01:1:0.052|"));
    const QList<PrintPhotoEntry> two = {photo("0000", 6, 4, 0, 1), photo("0000", 6, 4, 1, 1),
                                        photo("A5", 5, 3.5, 0, 4)};
    const QList<printstatistics::Group> g = printstatistics::groups(two);
    EXPECT_EQ(printstatistics::printList(two, QString()), QStringLiteral("A5:4:0|0000:2:0.018|"));
    EXPECT_EQ(printstatistics::text(two),
              QStringLiteral("统计结果如下:\r\n6*4(英寸)数量:1\r\n6*4(厘米)数量:1\r\n5*3.5(英寸)数量:4\r\n"));
}

} // namespace
