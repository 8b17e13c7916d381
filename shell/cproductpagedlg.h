#pragma once
// The product page: the shop's pages in the embedded browser, below the title strip. Links whose
// address ends in '#' and a command word drive the client.
#include "messagesink.h"
#include "pagecommand.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class BrowserView;

class CProductPageDlg : public QDialog
{
    Q_OBJECT
public:
    // What the commands reach outside the page. Unset entries do nothing.
    struct Hooks
    {
        // "openframe": the editor frame's OpenAnProduct, then the upload host hides.
        std::function<void(const OpenFrameArgs &)> openProduct;
        // "localorder": the editor frame's list of unfinished orders.
        std::function<void()> showHOList;
        // "delhdata": the housekeeping worker (retention cleanup, then the update check).
        std::function<void()> startHousekeeping;
        // "selfupfile": log in and register a self-designed package with its product list.
        std::function<void(const QString &productList)> selfUpFile;
        // Messages for the main window ("systemset" sends UM_OPEN_SETTINGS).
        MessageSink sendToMain;
    };

    explicit CProductPageDlg(QWidget *parent = nullptr);
    ~CProductPageDlg() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // "http://host[:port]" of the shop's pages.
    void setServerBase(const QString &base) { m_serverBase = base; }
    // The main window's client area: the page lives below the title strip.
    void setArea(int width, int height);
    // Texts of the about box.
    void setAboutTexts(const QString &title, const QString &version);

    QString mainPageUrl() const;
    // Places the page and its browser and loads the main product page.
    void loadMainPage();
    void Navigate(const QString &url);

    // Runs every command that the address about to be loaded carries.
    void onBeforeNavigate(const QString &address);
    // "uploadselffile": choose a package file and show the package choice page for it.
    void chooseSelfFile();
    void showAboutBox();

    // The package file chosen last (the package login uses it).
    QString packagePath() const { return m_packagePath; }
    BrowserView *browser() const { return m_browser; }
    int top() const { return m_top; }

public slots:
    void reject() override {} // Escape must not close the page

private:
    void run(PageCommand::Kind kind, const QString &command);

    BrowserView *m_browser = nullptr;
    Hooks m_hooks;
    QString m_serverBase = QStringLiteral("http://");
    QString m_packagePath;
    QString m_aboutTitle, m_aboutVersion;
    int m_top = 30;
    int m_width = 0;
    int m_height = 0;
};
