// The embedded browser's "navigation about to start" reports, on real pages in a real browser.
#include "browserview.h"

#include "uiwait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <gtest/gtest.h>

namespace {

using uiwait::waitFor;

// Records what the view reports while it lives.
struct Reports
{
    explicit Reports(BrowserView *view)
    {
        m_about = QObject::connect(view, &BrowserView::navigationAboutToStart,
                                   [this](const QUrl &, const QString &a) { addresses.append(a); });
        m_done = QObject::connect(view, &BrowserView::navigationCompleted,
                                  [this](const QUrl &u, bool) { loaded.append(u); });
    }
    ~Reports()
    {
        QObject::disconnect(m_about);
        QObject::disconnect(m_done);
    }
    qsizetype count() const { return addresses.size(); }
    QStringList addresses;
    QList<QUrl> loaded;

private:
    QMetaObject::Connection m_about, m_done;
};

// One browser for the whole program: starting the browser is the slow part.
class BrowserViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        writePage(QStringLiteral("page.html"),
                  "<html><head><meta charset='utf-8'></head><body>"
                  "<a id='cmd' href='#openframe|P01|R1|8|10|T01|相册|1001|album|big|'>open</a><br>"
                  "<a id='two' href='#x#about'>two</a><br>"
                  "<a id='other' href='other.html#localorder'>other</a><br>"
                  "<a id='inner' href='#cmd'><span id='innerspan'>inner</span></a><br>"
                  "<div id='big' style='position:absolute;left:0;top:200px;width:300px;height:100px'>"
                  "<a id='biglink' href='#systemset' style='display:block;width:300px;height:100px'>big</a></div>"
                  "</body></html>");
        writePage(QStringLiteral("other.html"), "<html><body><a id='back' href='page.html'>back</a></body></html>");
        s_view = new BrowserView;
        s_view->resize(800, 600);
        s_view->show();
    }
    static void TearDownTestSuite()
    {
        delete s_view;
        s_view = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }
    static void writePage(const QString &name, const char *html)
    {
        QFile f(s_dir->filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
    }
    static QUrl pageUrl(const QString &name) { return QUrl::fromLocalFile(s_dir->filePath(name)); }

    // Loads the page and waits until the injected script is connected (a fragment set by script
    // comes back as a report).
    void loadPage()
    {
        Reports loading(s_view);
        s_view->Navigate(pageUrl(QStringLiteral("page.html")));
        ASSERT_TRUE(waitFor([&] { return !loading.loaded.isEmpty(); }));
        Reports reports(s_view);
        s_view->page()->runJavaScript(QStringLiteral("location.hash = 'ready' + Date.now();"));
        ASSERT_TRUE(waitFor([&] { return reports.count() > 0; }));
    }

    void click(const QString &id)
    {
        s_view->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(id));
    }

    // Waits for `n` reports, then a little longer to see that no extra one follows.
    QStringList collect(const Reports &reports, int n)
    {
        waitFor([&] { return reports.count() >= n; });
        uiwait::pump(400);
        return reports.addresses;
    }

    static QTemporaryDir *s_dir;
    static BrowserView *s_view;
};
QTemporaryDir *BrowserViewTest::s_dir = nullptr;
BrowserView *BrowserViewTest::s_view = nullptr;

TEST_F(BrowserViewTest, SameFragmentLinkClickedTwiceIsReportedTwiceWithDecodedText)
{
    loadPage();
    Reports spy(s_view);
    click(QStringLiteral("cmd"));
    const QStringList first = collect(spy, 1);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.at(0), pageUrl(QStringLiteral("page.html")).toString() +
                               QStringLiteral("#openframe|P01|R1|8|10|T01|相册|1001|album|big|"));

    click(QStringLiteral("cmd"));
    const QStringList both = collect(spy, 2);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(1), both.at(0));
}

TEST_F(BrowserViewTest, LinkWithTwoHashesKeepsBoth)
{
    loadPage();
    Reports spy(s_view);
    click(QStringLiteral("two"));
    const QStringList got = collect(spy, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("#x#about"))) << got.at(0).toStdString();
}

TEST_F(BrowserViewTest, ClickOnElementInsideLinkReportsTheLink)
{
    loadPage();
    Reports spy(s_view);
    click(QStringLiteral("innerspan"));
    const QStringList got = collect(spy, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("page.html#cmd")));
}

TEST_F(BrowserViewTest, LinkToAnotherDocumentIsReportedOnce)
{
    loadPage();
    Reports spy(s_view);
    click(QStringLiteral("other"));
    ASSERT_TRUE(waitFor([&] { return !spy.loaded.isEmpty(); }));
    const QStringList got = collect(spy, 1);
    ASSERT_EQ(got.size(), 1) << got.join(u' ').toStdString();
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("other.html#localorder")));
}

TEST_F(BrowserViewTest, FragmentSetByScriptIsReportedOnce)
{
    loadPage();
    Reports spy(s_view);
    s_view->page()->runJavaScript(QStringLiteral("location.hash = 'delhdata';"));
    const QStringList got = collect(spy, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("#delhdata")));
}

TEST_F(BrowserViewTest, NavigateReportsTheDocumentLoad)
{
    Reports spy(s_view);
    s_view->Navigate(pageUrl(QStringLiteral("other.html")).toString());
    const QStringList got = collect(spy, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("other.html")));
}

TEST_F(BrowserViewTest, RealMouseClickOnLinkIsReported)
{
    loadPage();
    Reports spy(s_view);
    QWidget *input = s_view->focusProxy() ? s_view->focusProxy() : s_view;
    uiwait::click(input, QPoint(100, 250));
    const QStringList got = collect(spy, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("#systemset")));
}

TEST(BrowserViewAddress, FragmentIsDecodedAndKeepsItsBars)
{
    const QUrl url(QStringLiteral("http://shop/p.asp#openframe%7CP01%7C%E7%9B%B8%E5%86%8C|"));
    EXPECT_EQ(BrowserView::addressText(url), QStringLiteral("http://shop/p.asp#openframe|P01|相册|"));
    EXPECT_EQ(BrowserView::addressText(QUrl(QStringLiteral("http://shop/p.asp"))), QStringLiteral("http://shop/p.asp"));
}

} // namespace
