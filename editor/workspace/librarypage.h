#pragma once
// One resource library's tab page: the shop's category page in the embedded browser on the left,
// the chosen category's thumbnails on the right. A click on a category link has the library's
// loader fetch that category's index and thumbnails; the thumbnails are dragged onto the page like
// photos from the photo panel, with the library's drop type. The browser is made when the page is
// first shown, so an editor that never opens a library starts no browser.
#include "datadir.h"
#include "librarycatalog.h"
#include "serveraddress.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

class BrowserView;
class CSlimScrollBar;
class CThumbList;
class LibraryFetcher;
struct LibraryLoad;

class CLibraryPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBrowserWidth = 220;
    static constexpr int kBarWidth = 16;

    CLibraryPage(LibraryKind kind, QWidget *parent = nullptr);
    ~CLibraryPage() override;

    // Where the library lives and where it is fetched from; the page size (proportions) picks the
    // background pictures of the product's orientation.
    void setDataDir(const DataDir &dataDir);
    void setServer(const ServerAddress &server);
    void setPageSize(const QSize &size);

    LibraryKind kind() const { return m_kind; }
    CThumbList *list() const { return m_list; }
    BrowserView *browser() const { return m_browser; }
    LibraryFetcher *fetcher() const { return m_fetcher; }
    // A category link was followed (the browser's report, or a caller acting as one).
    void followLink(const QString &address);

signals:
    void dropRequested(const QPoint &cornerGlobal, const QPoint &releaseGlobal, int dropType, const QString &path);
    // A category's thumbnails are all listed.
    void categoryLoaded(const QString &category, int count);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadCategoryPage();

    LibraryKind m_kind;
    DataDir m_dataDir;
    ServerAddress m_server;
    BrowserView *m_browser = nullptr;
    CThumbList *m_list;
    CSlimScrollBar *m_bar;
    LibraryFetcher *m_fetcher;
    QString m_loadedPage; // the category page's address once it is loaded
};
