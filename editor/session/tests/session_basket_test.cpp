// The order basket: the statistics and product list texts, the copies and memo of the open
// product, switching between the products of an order and continuing an order from its files.
#include "devshoptest.h"
#include "directtemplatesource.h"
#include "editsession.h"
#include "orderbasket.h"
#include "pagesnapshot.h"
#include "profile.h"
#include "recordprinters.h"
#include "scripteduser.h"
#include "tempdatadir.h"
#include "testphotos.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<CProductRecord> product(const char *code, const char16_t *name, int pages, int copies, int bvalue = 1)
{
    auto p = std::make_unique<CProductRecord>();
    p->pcode = QString::fromLatin1(code);
    p->pname = QString::fromUtf16(name);
    p->pagenum = pages;
    p->num = copies;
    p->bvalue = bvalue;
    return p;
}

TEST(OrderBasket, StatisticsTallyByCodeFromTheLastCodeMetToTheFirst)
{
    ProductList basket;
    basket.push_back(product("A", u"相册", 20, 2));
    basket.push_back(product("B", u"台历", 13, 1));
    basket.push_back(product("A", u"相册", 20, 1));
    QString detail;
    EXPECT_EQ(OrderBasket::statistics(basket, &detail), QStringLiteral("B:1:13|A:3:60|"));
    EXPECT_EQ(detail, QStringLiteral("\r\n(产品:相册页数:20)(数量:2)\r\n(产品:台历页数:13)(数量:1)"
                                     "\r\n(产品:相册页数:20)(数量:1)"));
    EXPECT_EQ(OrderBasket::productListText(basket), QStringLiteral("相册:2;台历:1;相册:1;"));
}

TEST(OrderBasket, DroppedProductsCountForNothing)
{
    ProductList basket;
    basket.push_back(product("A", u"相册", 20, 2));
    basket.push_back(product("B", u"台历", 13, 5, 0));
    QString detail;
    EXPECT_EQ(OrderBasket::statistics(basket, &detail), QStringLiteral("A:2:40|"));
    EXPECT_EQ(detail, QStringLiteral("\r\n(产品:相册页数:20)(数量:2)"));
    EXPECT_EQ(OrderBasket::productListText(basket), QStringLiteral("相册:2;"));
    EXPECT_EQ(OrderBasket::keptCount(basket), 1);

    basket.front()->bvalue = 0;
    EXPECT_EQ(OrderBasket::statistics(basket, &detail), QString());
    EXPECT_EQ(detail, QString());
    EXPECT_EQ(OrderBasket::statistics(ProductList()), QString());
}

constexpr const char *kRun = "20190107000123";
const QString kDay = QStringLiteral("2019-1-7");
const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};

// What the customer made of one product, read off the session.
struct ProductState
{
    std::vector<PageSnapshot> pages;
    bool operator==(const ProductState &) const = default;
};

ProductState stateOf(const EditSession &s)
{
    ProductState st;
    for (int n = 1; n <= s.pageCount(); ++n)
        st.pages.push_back(PageSnapshot::take(*s.pages().page(n)));
    return st;
}

// Where two states part, for a readable failure; empty when they are equal.
std::string firstDifference(const ProductState &a, const ProductState &b)
{
    if (a.pages.size() != b.pages.size())
        return "page count " + std::to_string(a.pages.size()) + " vs " + std::to_string(b.pages.size());
    auto rect = [](const PixRect &r) {
        return QStringLiteral("(%1,%2,%3,%4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
    };
    for (size_t n = 0; n < a.pages.size(); ++n) {
        const PageSnapshot &x = a.pages[n], &y = b.pages[n];
        const std::string at = "page " + std::to_string(n + 1) + ": ";
        if (x.layers.size() != y.layers.size())
            return at + "layer count";
        for (size_t i = 0; i < x.layers.size(); ++i) {
            const CLayerRecord &l = x.layers[i], &m = y.layers[i];
            if (l == m)
                continue;
            const QString d = QStringLiteral("layer %1: kind %2/%3 photo '%4'/'%5' bk '%6'/'%7' mask '%8'/'%9' pos "
                                             "%10/%11 opos %12/%13 zoom %14/%15 rate %16/%17 up %18/%19 id %20/%21")
                                  .arg(i)
                                  .arg(l.layerclass)
                                  .arg(m.layerclass)
                                  .arg(l.photofile, m.photofile, l.bkfile, m.bkfile, l.maskfile, m.maskfile)
                                  .arg(rect(l.posrect), rect(m.posrect), rect(l.oposrect), rect(m.oposrect))
                                  .arg(l.zoomrate)
                                  .arg(m.zoomrate)
                                  .arg(l.photorate)
                                  .arg(m.photorate)
                                  .arg(l.uploadindex)
                                  .arg(m.uploadindex)
                                  .arg(l.layid)
                                  .arg(m.layid);
            return at + d.toStdString();
        }
        if (x.texts.size() != y.texts.size())
            return at + "text count";
        for (size_t i = 0; i < x.texts.size(); ++i)
            if (!(x.texts[i] == y.texts[i]))
                return at + "text " + std::to_string(i) + ": '" + x.texts[i].textstr.toStdString() + "' vs '" +
                       y.texts[i].textstr.toStdString() + "'";
        if (x.background != y.background)
            return at + "background";
        if (x.bdiy != y.bdiy)
            return at + "bdiy";
    }
    return std::string();
}

// The state as the edit file brings it back: a border frame that holds no photo is not kept.
ProductState asSaved(ProductState st)
{
    for (PageSnapshot &p : st.pages)
        std::erase_if(p.layers, [](const CLayerRecord &l) { return l.layerclass == LAYER_PHOTO && !l.hasPhoto(); });
    return st;
}

std::vector<CProductRecord> basketOf(const EditSession &s)
{
    std::vector<CProductRecord> b;
    for (const auto &p : s.basket())
        b.push_back(*p);
    return b;
}

class SessionBasketTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_data.isValid());
        prepare(m_session);
    }
    void prepare(EditSession &s)
    {
        s.setDataPath(m_data.data());
        s.setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
        s.setTemplateSource(&m_templates);
    }
    EditSession::OpenResult openSpread(const QString &run = QString::fromLatin1(kRun))
    {
        m_user.prompter.queuePageCount(6);
        return m_session.openProduct({QStringLiteral("P02"), run, 8, 8, QStringLiteral("T2001"),
                                      QStringLiteral("8寸对开相册"), QStringLiteral("1003"), QStringLiteral("album"),
                                      QStringLiteral("spread")});
    }
    EditSession::OpenResult openSingle()
    {
        return m_session.openProduct({QStringLiteral("P01"), QString(), 10, 8, QStringLiteral("T1001"),
                                      QStringLiteral("10寸单页相册"), QStringLiteral("1000"), QStringLiteral("album"),
                                      QString()});
    }
    EditSession::OpenResult openCalendar()
    {
        return m_session.openProduct({QStringLiteral("P03"), QString(), 12, 8, QStringLiteral("T3001"),
                                      QStringLiteral("12寸台历"), QStringLiteral("4"), QStringLiteral("calendar"),
                                      QString()});
    }
    // An edit of the open product that the edit file keeps: a text changed, a layer moved.
    void edit(const QString &text)
    {
        CPageRecord *page = m_session.pages().page(1);
        ASSERT_NE(page, nullptr);
        if (CTextRecord *t = page->text(0))
            t->textstr = text;
        if (CLayerRecord *l = page->layer(0))
            l->oposrect = {l->oposrect.left + 7, l->oposrect.top + 3, l->oposrect.right + 7, l->oposrect.bottom + 3};
    }
    QString folder() const { return m_data.path(QStringLiteral("orderpath/2019-1-7/20190107000123/")); }

    TempDataDir m_data;
    ScopedUser m_user;
    DirectTemplateSource m_templates{kFast};
    EditSession m_session;
};

TEST_F(SessionBasketTest, QuantityMemoAndTheIndexEntryOfTheProductList)
{
    ASSERT_EQ(openSpread(), EditSession::OpenResult::Opened);
    m_session.setQuantity(3);
    m_session.setMemo(QStringLiteral("封面用红色"));
    m_session.suspendOpenProduct();
    ASSERT_EQ(openSingle(), EditSession::OpenResult::Opened);
    // A product joining the order starts its copies anew; the memo is the order's and stays,
    // in the session and in the index entry.
    EXPECT_EQ(m_session.quantity(), 1);
    EXPECT_EQ(m_session.memo(), QStringLiteral("封面用红色"));
    m_session.writeOrderListEntry();
    EXPECT_EQ(m_data.entry(kDay, 1, "memo"), QStringLiteral("封面用红色"));
    m_session.setQuantity(2);
    m_session.setMemo(QStringLiteral("加急"));
    m_session.writeOrderListEntry();

    EXPECT_EQ(m_data.entry(kDay, 1, "memo"), QStringLiteral("加急"));
    EXPECT_EQ(m_data.entry(kDay, 1, "plist"), QStringLiteral("8寸对开相册:3;10寸单页相册:2;"));
    QString detail;
    EXPECT_EQ(m_session.statistics(&detail),
              QStringLiteral("P01:2:%1|P02:3:%2|").arg(2 * m_session.pageCount()).arg(3 * 6));
    // A new order starts without a memo.
    ASSERT_EQ(openSpread(QStringLiteral("20190107000124")), EditSession::OpenResult::Opened);
    EXPECT_EQ(m_session.memo(), QString());
}

TEST_F(SessionBasketTest, SwitchingBackRestoresTheSavedPagesOfTheOtherProduct)
{
    ASSERT_EQ(openSpread(), EditSession::OpenResult::Opened);
    edit(QStringLiteral("第一本"));
    const ProductState spread = asSaved(stateOf(m_session));
    m_session.suspendOpenProduct();
    ASSERT_EQ(openSingle(), EditSession::OpenResult::Opened);
    edit(QStringLiteral("第二本"));
    const ProductState single = asSaved(stateOf(m_session));

    ASSERT_TRUE(m_session.switchToProduct(0));
    EXPECT_EQ(m_session.pcode(), QStringLiteral("P02"));
    EXPECT_EQ(m_session.templateMain().pagestyle, 2);
    EXPECT_EQ(firstDifference(stateOf(m_session), spread), "");
    EXPECT_EQ(m_session.basket()[0]->current, 1);
    EXPECT_EQ(m_session.basket()[1]->current, 0);
    EXPECT_EQ(m_session.productEditPath(), folder() + "P02_1.spf");

    ASSERT_TRUE(m_session.switchToProduct(1));
    EXPECT_EQ(m_session.pcode(), QStringLiteral("P01"));
    EXPECT_EQ(firstDifference(stateOf(m_session), single), "");
    EXPECT_EQ(m_session.makeNumber(), 2);
}

TEST_F(SessionBasketTest, CompletenessFollowsThePhotosOfEveryPage)
{
    ASSERT_EQ(openSpread(), EditSession::OpenResult::Opened);
    EXPECT_FALSE(m_session.isOpenProductComplete());
    m_session.dropOpenProduct();
    EXPECT_EQ(m_session.basket()[0]->bvalue, 0);
    EXPECT_EQ(m_session.statistics(), QString());
    m_session.restoreOpenProduct();
    EXPECT_EQ(m_session.basket()[0]->bvalue, 1);
    EXPECT_EQ(m_session.basket()[0]->current, 1);
}

TEST_F(SessionBasketTest, ContinuedOrderGivesBackBasketPagesAndPhotos)
{
    ASSERT_EQ(openSpread(), EditSession::OpenResult::Opened);
    edit(QStringLiteral("封面文字"));
    // A photo placed on the first frame: backed up and listed for upload.
    const QString photo = m_data.path(QStringLiteral("p1.jpg"));
    ASSERT_FALSE(writePhoto(photo, 600, 400, 1).isEmpty());
    CPageRecord *page = m_session.pages().page(1);
    CLayerRecord *frame = nullptr;
    for (int i = 0; i < page->layerCount() && !frame; ++i)
        if (page->layer(i)->layerclass == LAYER_PHOTO || page->layer(i)->layerclass == LAYER_MASKPHOTO)
            frame = page->layer(i);
    ASSERT_NE(frame, nullptr);
    frame->photofile = photo;
    frame->bkfile = m_session.backupPhoto(photo);
    ASSERT_FALSE(frame->bkfile.isEmpty());
    ASSERT_GE(m_session.appendPhotoRecord(*frame, 0, 0, QSize(300, 200), 800), 0);
    m_session.setQuantity(2);
    const ProductState spread = asSaved(stateOf(m_session));
    m_session.suspendOpenProduct();

    ASSERT_EQ(openSingle(), EditSession::OpenResult::Opened);
    edit(QStringLiteral("第二本"));
    m_session.setQuantity(4);
    m_session.setMemo(QStringLiteral("a&b 春节"));
    const ProductState single = asSaved(stateOf(m_session));
    m_session.suspendOpenProduct();
    // A third product, dropped: it stays in the basket but is not the one that opens.
    ASSERT_EQ(openCalendar(), EditSession::OpenResult::Opened);
    m_session.dropOpenProduct();
    ASSERT_TRUE(m_session.savePages());
    ASSERT_TRUE(m_session.saveOrderSummary());
    std::vector<CProductRecord> basket = basketOf(m_session);
    basket[1].current = 1; // the last kept product opens
    basket[2].current = 0;
    const QString uploadSrc = m_session.uploadList().front()->srcFile;
    const QString uploadDst = m_session.uploadList().front()->dstFile;
    const int photoNum = m_session.photoNum();
    m_session.release();
    Profile::forgetAll();

    EditSession later;
    prepare(later);
    ASSERT_TRUE(later.continueOrder(QString::fromLatin1(kRun), 1, QStringLiteral("a&b 春节")));
    EXPECT_EQ(later.runNumber(), QString::fromLatin1(kRun));
    EXPECT_EQ(later.orderDate(), kDay);
    EXPECT_EQ(later.indexId(), 1);
    EXPECT_EQ(later.memo(), QStringLiteral("a&b 春节"));
    EXPECT_EQ(later.photoNum(), photoNum);
    EXPECT_EQ(basketOf(later), basket);
    EXPECT_EQ(later.pcode(), QStringLiteral("P01"));
    EXPECT_EQ(firstDifference(stateOf(later), single), "");
    ASSERT_EQ(later.uploadList().size(), 1u);
    EXPECT_EQ(later.uploadList().front()->srcFile, uploadSrc);
    EXPECT_EQ(later.uploadList().front()->dstFile, uploadDst);
    EXPECT_EQ(later.orderFileList(), QStringList({folder() + "upload.spf", folder() + "P02_1.spf",
                                                  folder() + "P01_2.spf", folder() + "P03_3.spf"}));

    ASSERT_TRUE(later.switchToProduct(0));
    EXPECT_EQ(firstDifference(stateOf(later), spread), "");
    EXPECT_EQ(later.basket()[0]->num, 2);
}

TEST_F(SessionBasketTest, AnOrderWithoutAKeptProductIsNotContinued)
{
    ASSERT_EQ(openSpread(), EditSession::OpenResult::Opened);
    m_session.dropOpenProduct();
    ASSERT_TRUE(m_session.saveOrderSummary());
    m_session.release();
    Profile::forgetAll();
    EditSession later;
    prepare(later);
    EXPECT_FALSE(later.continueOrder(QString::fromLatin1(kRun), 1, QString()));
    EXPECT_TRUE(later.basket().empty());
    EXPECT_FALSE(later.continueOrder(QStringLiteral("20190107999999"), 1, QString())); // no files at all
    EXPECT_FALSE(later.continueOrder(QStringLiteral("../x"), 1, QString()));
    EXPECT_TRUE(later.basket().empty());
}

TEST_F(SessionBasketTest, FinishedOrderIsSentAndReleased)
{
    ASSERT_EQ(openSpread(), EditSession::OpenResult::Opened);
    m_session.setMemo(QStringLiteral("x"));
    m_session.finishOrder();
    EXPECT_EQ(m_data.entry(kDay, 1, "status"), QStringLiteral("2"));
    EXPECT_TRUE(m_session.basket().empty());
    EXPECT_EQ(m_session.memo(), QString());
    EXPECT_EQ(m_session.quantity(), 1);
}

} // namespace
