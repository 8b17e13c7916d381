// The embedded browser's "navigation about to start" reports, on real pages in a real browser.
#include "browserview.h"

#include "devshop.h"
#include "prompter.h"
#include "scripteduser.h"
#include "scriptwait.h"
#include "uiwait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <gtest/gtest.h>
#include <optional>

namespace {

using uiwait::waitFor;

// Reports one a line, for readable failures.
std::string lines(const QStringList &addresses)
{
    return addresses.join(u'\n').toStdString();
}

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
                  // Links whose click the page itself may cancel.
                  "<a id='retfalse' href='#about' onclick='return false'>return false</a><br>"
                  "<a id='prevented' href='#localorder'>prevented</a><br>"
                  "<a id='late' href='#localorder|late'>prevented by the window</a><br>"
                  "<a id='confirm' href='#delhdata' onclick=\"return confirm('确定要清理吗?')\">confirm</a><br>"
                  "<a id='stopped' href='#systemset|stopped' onclick='event.stopPropagation()'>stopped</a><br>"
                  "<script>"
                  "document.getElementById('prevented').addEventListener('click', function (e) {"
                  "  e.preventDefault(); });"
                  "window.addEventListener('click', function (e) {"
                  "  if (e.target.id === 'late') e.preventDefault(); });"
                  "</script>"
                  "</body></html>");
        writePage(QStringLiteral("other.html"), "<html><body><a id='back' href='page.html'>back</a></body></html>");
        // Frames: an iframe page, and a frameset whose second frame holds that iframe page. The
        // innermost page has three bands of 100 pixels: a command link, a link it cancels, and a
        // button whose script sets the fragment.
        writePage(QStringLiteral("inner.html"),
                  "<html><head><meta charset='utf-8'></head><body style='margin:0'>"
                  "<a href='#openframe|P02|R2|8|10|T02|台历|1000|calendar||' "
                  "style='display:block;width:400px;height:100px'>open</a>"
                  "<a href='#about' onclick='return false' style='display:block;width:400px;height:100px'>no</a>"
                  "<button onclick=\"location.hash='delhdata'\" style='display:block;width:400px;height:100px'>"
                  "script</button></body></html>");
        writePage(QStringLiteral("framed.html"),
                  "<html><body style='margin:0'><iframe src='inner.html' frameborder='0' scrolling='no' "
                  "style='position:absolute;left:0;top:0;width:400px;height:300px;border:0'></iframe>"
                  "</body></html>");
        writePage(QStringLiteral("menu.html"),
                  "<html><body style='margin:0'>"
                  "<a href='#localorder' style='display:block;width:400px;height:100px'>menu</a>"
                  "<a href='inner.html#about' target='content' style='display:block;width:400px;height:100px'>"
                  "into the other frame</a></body></html>");
        writePage(QStringLiteral("frameset.html"),
                  "<html><frameset cols='400,*' border='0' frameborder='0' framespacing='0'>"
                  "<frame name='menu' src='menu.html' scrolling='no' marginwidth='0' marginheight='0'>"
                  "<frame name='content' src='framed.html' scrolling='no' marginwidth='0' marginheight='0'>"
                  "</frameset></html>");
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
    // comes back as a report). A frameset reloads its frames when its own fragment changes, so
    // there the load alone has to do (reports made before the script is connected are queued).
    void loadPage(const QString &name = QStringLiteral("page.html"))
    {
        Reports loading(s_view);
        s_view->Navigate(pageUrl(name));
        ASSERT_TRUE(waitFor([&] { return !loading.loaded.isEmpty(); }));
        if (name == QStringLiteral("frameset.html"))
            return;
        Reports reports(s_view);
        s_view->page()->runJavaScript(QStringLiteral("location.hash = 'ready' + Date.now();"));
        ASSERT_TRUE(waitFor([&] { return reports.count() > 0; }));
    }

    void click(const QString &id)
    {
        s_view->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(id));
    }

    // A real mouse click at a point of the view.
    void clickAt(const QPoint &p)
    {
        QWidget *input = s_view->focusProxy() ? s_view->focusProxy() : s_view;
        uiwait::click(input, p);
    }

    // Waits for `n` reports. With `frames` (script expressions naming windows of the page), each
    // of them then sets a fragment of its own once the tasks it had queued are done, twice through
    // its timers (a click's report waits for one): a report still due from a frame comes before
    // that frame's mark, so that the list is complete. The marks are left out of it.
    QStringList collect(const Reports &reports, int n, const QStringList &frames = {})
    {
        waitFor([&] { return reports.count() >= n; });
        for (const QString &frame : frames) {
            const QString mark = QStringLiteral("lvsettle%1").arg(++s_marks);
            s_view->page()->runJavaScript(
                QStringLiteral("(function (w) { w.setTimeout(function () { w.setTimeout(function () {"
                               " w.location.hash = '%1'; }, 0); }, 0); })(%2);")
                    .arg(mark, frame));
            EXPECT_TRUE(waitFor([&] { return reports.addresses.filter(u'#' + mark).size() == 1; }))
                << frame.toStdString();
        }
        QStringList got;
        for (const QString &a : reports.addresses)
            if (!a.contains(QStringLiteral("#lvsettle")))
                got.append(a);
        return got;
    }

    static QTemporaryDir *s_dir;
    static BrowserView *s_view;
    static inline int s_marks = 0;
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
    const QStringList both = collect(spy, 2, {QStringLiteral("window")});
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(1), both.at(0));
}

TEST_F(BrowserViewTest, LinkWithTwoHashesKeepsBoth)
{
    loadPage();
    Reports spy(s_view);
    click(QStringLiteral("two"));
    const QStringList got = collect(spy, 1, {QStringLiteral("window")});
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("#x#about"))) << got.at(0).toStdString();
}

TEST_F(BrowserViewTest, ClickOnElementInsideLinkReportsTheLink)
{
    loadPage();
    Reports spy(s_view);
    click(QStringLiteral("innerspan"));
    const QStringList got = collect(spy, 1, {QStringLiteral("window")});
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("page.html#cmd")));
}

TEST_F(BrowserViewTest, LinkToAnotherDocumentIsReportedOnce)
{
    loadPage();
    Reports spy(s_view);
    click(QStringLiteral("other"));
    ASSERT_TRUE(waitFor([&] { return !spy.loaded.isEmpty(); }));
    const QStringList got = collect(spy, 1, {QStringLiteral("window")});
    ASSERT_EQ(got.size(), 1) << got.join(u' ').toStdString();
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("other.html#localorder")));
}

TEST_F(BrowserViewTest, FragmentSetByScriptIsReportedOnce)
{
    loadPage();
    Reports spy(s_view);
    s_view->page()->runJavaScript(QStringLiteral("location.hash = 'delhdata';"));
    const QStringList got = collect(spy, 1, {QStringLiteral("window")});
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("#delhdata")));
}

TEST_F(BrowserViewTest, NavigateReportsTheDocumentLoad)
{
    Reports spy(s_view);
    s_view->Navigate(pageUrl(QStringLiteral("other.html")).toString());
    ASSERT_TRUE(waitFor([&] { return !spy.loaded.isEmpty(); }));
    const QStringList got = collect(spy, 1, {QStringLiteral("window")});
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("other.html")));
}

TEST_F(BrowserViewTest, RealMouseClickOnLinkIsReported)
{
    loadPage();
    Reports spy(s_view);
    clickAt(QPoint(100, 250));
    const QStringList got = collect(spy, 1, {QStringLiteral("window")});
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral("#systemset")));
}

// Only a navigation that really happens is reported: the page's own handlers run first and may
// cancel the click. A fragment the page sets afterwards marks the end of each case.
TEST_F(BrowserViewTest, ClickThePageCancelsIsNotReported)
{
    struct Case
    {
        const char *id;
        std::optional<Prompter::Answer> confirm; // the answer to the page's confirm()
        const char *reported;                    // the fragment reported, or nullptr
    };
    const Case cases[] = {
        {"retfalse", {}, nullptr},
        {"prevented", {}, nullptr},
        {"late", {}, nullptr},
        {"confirm", Prompter::Cancel, nullptr},
        {"confirm", Prompter::Ok, "#delhdata"},
        {"stopped", {}, "#systemset|stopped"},
        {"cmd", {}, "#openframe|P01|R1|8|10|T01|相册|1001|album|big|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ScopedUser user;
        loadPage();
        if (c.confirm)
            user.prompter.queue(*c.confirm);
        Reports spy(s_view);
        click(QString::fromLatin1(c.id));
        const QStringList got = collect(spy, c.reported ? 1 : 0, {QStringLiteral("window")});
        ASSERT_EQ(got.size(), c.reported ? 1 : 0) << got.join(u' ').toStdString();
        if (c.reported) {
            EXPECT_EQ(got.at(0), pageUrl(QStringLiteral("page.html")).toString() + QString::fromUtf8(c.reported));
        }
        if (c.confirm) {
            ASSERT_EQ(user.prompter.asked.size(), 1);
            EXPECT_EQ(user.prompter.asked[0].text, QStringLiteral("确定要清理吗?"));
            EXPECT_EQ(user.prompter.asked[0].buttons, Prompter::OkCancel);
        } else {
            EXPECT_TRUE(user.prompter.asked.isEmpty());
        }
    }
}

// Links and scripts inside frames report like those of the page itself. `inner` is where the
// innermost page sits in the view.
struct FrameCase
{
    const char *name;
    const char *page;
    QPoint inner;
    const char *innerFrame; // the innermost page's window, as the page's script names it
};
void PrintTo(const FrameCase &c, std::ostream *os)
{
    *os << c.name;
}

class FramesTest : public BrowserViewTest, public ::testing::WithParamInterface<FrameCase>
{
};

TEST_P(FramesTest, CommandsInsideFramesAreReported)
{
    Reports loads(s_view);
    loadPage(QString::fromLatin1(GetParam().page));
    // Every frame's document load is announced, the page's own first.
    ASSERT_FALSE(loads.addresses.isEmpty());
    EXPECT_TRUE(loads.addresses.first().endsWith(QString::fromLatin1(GetParam().page)));
    EXPECT_TRUE(loads.addresses.contains(pageUrl(QStringLiteral("inner.html")).toString()))
        << loads.addresses.join(u' ').toStdString();

    const QString inner = pageUrl(QStringLiteral("inner.html")).toString();
    const QPoint at = GetParam().inner;
    Reports spy(s_view);
    clickAt(at + QPoint(100, 50)); // the command link, twice
    collect(spy, 1);
    clickAt(at + QPoint(100, 50));
    collect(spy, 2);
    clickAt(at + QPoint(100, 150)); // cancelled by the frame's page
    clickAt(at + QPoint(100, 250)); // the frame's script sets its fragment
    const QStringList got = collect(spy, 3, {QString::fromLatin1(GetParam().innerFrame)});
    const QString open = inner + QStringLiteral("#openframe|P02|R2|8|10|T02|台历|1000|calendar||");
    EXPECT_EQ(lines(got), lines({open, open, inner + QStringLiteral("#delhdata")}));
}

INSTANTIATE_TEST_SUITE_P(Pages, FramesTest,
                         ::testing::Values(FrameCase{"iframe", "framed.html", QPoint(0, 0), "frames[0]"},
                                           FrameCase{"iframe_in_frameset", "frameset.html", QPoint(400, 0),
                                                     "frames['content'].frames[0]"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BrowserViewTest, LinksOfAFramesetsFrameAreReported)
{
    loadPage(QStringLiteral("frameset.html"));
    Reports spy(s_view);
    clickAt(QPoint(100, 50)); // a fragment link of the menu frame
    collect(spy, 1);
    clickAt(QPoint(100, 150)); // a link that loads a document into the other frame
    ASSERT_TRUE(waitFor([&] { return spy.count() >= 2; }));
    ASSERT_TRUE(
        scriptwait::until(s_view->page(), QStringLiteral("frames['content'].document.readyState == 'complete'"
                                                         " && frames['content'].location.href.endsWith('#about')")));
    const QStringList got = collect(spy, 2, {QStringLiteral("frames['menu']"), QStringLiteral("frames['content']")});
    EXPECT_EQ(lines(got), lines({pageUrl(QStringLiteral("menu.html")).toString() + QStringLiteral("#localorder"),
                                 pageUrl(QStringLiteral("inner.html")).toString() + QStringLiteral("#about")}));
}

// The text of the shown page, once a script could read it.
QString pageText(BrowserView *view)
{
    QString text;
    bool done = false;
    view->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"), [&](const QVariant &v) {
        text = v.toString();
        done = true;
    });
    waitFor([&] { return done; });
    return text;
}

// A page that cannot be loaded (the server answers 503 with nothing, or nobody listens) shows our
// page in Chinese, saying what is wrong and what to do, instead of the browser's English one.
TEST_F(BrowserViewTest, APageThatFailsToLoadShowsWhatIsWrongInChinese)
{
    DevShop shop;
    ASSERT_TRUE(shop.start());
    ASSERT_TRUE(shop.setFault(QStringLiteral("http_status"), QStringLiteral("503"), QStringLiteral("/zadadirud/")));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody =
        QStringLiteral("http://127.0.0.1:%1/zadadirud/clientproduct/mainproduct.asp").arg(closed.serverPort());
    closed.close();
    const struct
    {
        QString url, what;
    } cases[] = {
        {shop.url("/zadadirud/clientproduct/mainproduct.asp"), QStringLiteral("错误代码503")},
        {nobody, QStringLiteral("无法连接到商店的服务器")},
    };
    QImage lastShot;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Reports reports(s_view);
        s_view->Navigate(c.url);
        QString text;
        EXPECT_TRUE(waitFor([&] {
            text = pageText(s_view);
            return text.contains(c.what);
        })) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("网页暂时打不开"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("请检查本机的网络是否连通"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("重新打开")));
        EXPECT_FALSE(text.contains(QStringLiteral("HTTP ERROR")));
        EXPECT_FALSE(text.contains(QStringLiteral("isn't working")));
        // With LV_BROWSER_SHOTS naming a folder the page is saved there.
        if (const QString dir = qEnvironmentVariable("LV_BROWSER_SHOTS"); !dir.isEmpty()) {
            // Once the page's paint shows: the view is no blank one and no longer the last case's.
            QImage shown;
            EXPECT_TRUE(waitFor([&] {
                shown = s_view->grab().toImage();
                return !shown.isNull() && shown != lastShot &&
                       shown.convertToFormat(QImage::Format_Indexed8).colorCount() > 1;
            }));
            lastShot = shown;
            shown.save(dir + QStringLiteral("/error-page-%1.png").arg(&c - cases));
        }
        // The failed load is reported as failed, and our page is no load of the site.
        EXPECT_EQ(reports.loaded.size(), 1);
        EXPECT_EQ(lines(reports.addresses), lines({c.url}));
    }
}

TEST(BrowserViewAddress, FragmentIsDecodedAndKeepsItsBars)
{
    const QUrl url(QStringLiteral("http://shop/p.asp#openframe%7CP01%7C%E7%9B%B8%E5%86%8C|"));
    EXPECT_EQ(BrowserView::addressText(url), QStringLiteral("http://shop/p.asp#openframe|P01|相册|"));
    EXPECT_EQ(BrowserView::addressText(QUrl(QStringLiteral("http://shop/p.asp"))), QStringLiteral("http://shop/p.asp"));
}

} // namespace
