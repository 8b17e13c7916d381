#include "librarypage.h"

#include "browserview.h"
#include "libraryfetcher.h"
#include "pagecommand.h"
#include "prompter.h"
#include "slimscrollbar.h"
#include "thumblist.h"

CLibraryPage::CLibraryPage(LibraryKind kind, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_list(new CThumbList(this)), m_bar(new CSlimScrollBar(this)),
      m_fetcher(new LibraryFetcher(kind, this))
{
    const LibraryCatalog catalog(kind, m_dataDir);
    m_list->setDropType(catalog.dropType());
    m_list->setScrollBar(m_bar);
    connect(m_list, &CThumbList::dropRequested, this, &CLibraryPage::dropRequested);
    connect(m_fetcher, &LibraryFetcher::itemsRead, this, [this](const QString &, const QList<LibraryItem> &) {
        // The old thumbnails stay until the new category's items are read; followLink itself does
        // not touch the list.
        m_list->clear();
        m_list->beginAdding();
    });
    // Each thumbnail is shown as soon as it is local, the first ones before the rest are fetched.
    connect(m_fetcher, &LibraryFetcher::thumbnailReady, this, [this](int, const QString &path, bool) {
        m_list->addPath(path);
        m_list->startLoading();
    });
    connect(m_fetcher, &LibraryFetcher::finished, this,
            [this](const LibraryLoad &load) { emit categoryLoaded(load.category, m_list->count()); });
}

CLibraryPage::~CLibraryPage() = default;

void CLibraryPage::setDataDir(const DataDir &dataDir)
{
    m_dataDir = dataDir;
    m_fetcher->setDataDir(dataDir);
}

void CLibraryPage::setServer(const ServerAddress &server)
{
    m_server = server;
    m_fetcher->setServer(server.host(), server.port());
    // A hidden page can wait: showEvent loads the address from the stored server.
    if (m_browser && isVisible())
        loadCategoryPage();
}

void CLibraryPage::setPageSize(const QSize &size)
{
    m_fetcher->setPageSize(size);
}

void CLibraryPage::followLink(const QString &address)
{
    const QString category = LibraryCatalog::categoryFromNavigation(address);
    if (category.isEmpty())
        return;
    if (m_fetcher->pick(category) == LibraryFetcher::PickBusy)
        prompter().inform(LibraryFetcher::busyTitle(), LibraryFetcher::busyText());
}

void CLibraryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_browser) {
        m_browser = new BrowserView(this);
        m_browser->setObjectName(QStringLiteral("categoryPage"));
        // Only the shop's own category pages pick a category; a link of an outside site or frame
        // is a plain link.
        connect(m_browser, &BrowserView::navigationAboutToStart, this,
                [this](const QUrl &url, const QString &address, const QUrl &frame, const QUrl &top) {
                    if (PageCommand::takenFrom(url, frame, top, m_server.host(), m_server.port()))
                        followLink(address);
                });
        resizeEvent(nullptr);
        m_browser->show();
    }
    loadCategoryPage();
}

void CLibraryPage::loadCategoryPage()
{
    const QString url = LibraryCatalog(m_kind, m_dataDir).categoryPageUrl(m_server);
    if (!m_browser || url.isEmpty() || url == m_loadedPage)
        return;
    m_loadedPage = url;
    m_browser->Navigate(url);
}

void CLibraryPage::resizeEvent(QResizeEvent *)
{
    const int w = width(), h = height();
    if (m_browser)
        m_browser->setGeometry(0, 0, std::min(kBrowserWidth, w), h);
    // At width 600 the list starts at 224 and is 360 wide, with the bar at 584; at width 100 the
    // list gets width 0 instead of a negative one.
    const int left = std::min(kBrowserWidth + 4, w);
    m_list->setGeometry(left, 0, std::max(0, w - left - kBarWidth), h);
    m_bar->setGeometry(std::max(left, w - kBarWidth), 0, kBarWidth, h);
}
