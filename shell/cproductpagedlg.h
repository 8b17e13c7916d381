#pragma once
// The product page: the shop's pages in the embedded browser, below the title strip. Links whose
// address ends in '#' and a command word drive the client.
#include "pagecommand.h"
#include "serveraddress.h"

#include <QDialog>
#include <QUrl>

class BrowserView;

class CProductPageDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CProductPageDlg(QWidget *parent = nullptr);
    ~CProductPageDlg() override;

    // The server of the shop's pages.
    void setServer(const ServerAddress &server) { m_server = server; }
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

signals:
    // What the page's commands ask of the program outside the page.
    void openProductRequested(const OpenFrameArgs &args); // "openframe"
    void localOrderRequested();                           // "localorder": the unfinished orders
    void housekeepingRequested();                         // "delhdata": retention cleanup
    void selfUpFileRequested(const QString &productList); // "selfupfile": the package login
    void settingsRequested();                             // "systemset"

private:
    void run(PageCommand::Kind kind, const QString &command);

    BrowserView *m_browser = nullptr;
    ServerAddress m_server;
    QString m_packagePath;
    QString m_aboutTitle, m_aboutVersion;
    int m_top = 30;
    int m_width = 0;
    int m_height = 0;
};
