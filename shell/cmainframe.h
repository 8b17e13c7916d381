#pragma once
// The main window: caption-less, full screen, with its own painted title strip. It hosts the
// product page, the editor frame and the upload queue host for the whole run.
#include "messagesink.h"
#include "programsettings.h"
#include "startupsequence.h"
#include "startupsteps.h"
#include "titlestrip.h"

#include <QSize>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>

class CFrameMainWnd;
class CProductPageDlg;
class CUpFileHostDlg;
struct OpenFrameArgs;

class CMainFrame : public QWidget
{
    Q_OBJECT
public:
    // Reads "ver_ctrl.ini" and "param.ini" of the program directory. Asks nothing and shows
    // nothing: the start-up sequence does (startUp()).
    CMainFrame(const QString &programDir, const QSize &screenSize, QWidget *parent = nullptr,
               const StartupSequence::Delays &startupDelays = StartupSequence::Delays(),
               int updateWaitMs = UpdateOffer::kWaitMs);
    ~CMainFrame() override;

    // The start-up, one question at a time. The window fills in its steps: settings (when no
    // data directory is set; then the window is created and shown), the free-space warning, the
    // unfinished uploads, the update question (once the check started with the window has an
    // answer), the editor's font list and unfinished orders. The program adds the screen, date
    // and lock steps before startUp().
    StartupSequence *startup() const { return m_startup; }
    // Runs the start-up sequence from the next turn of the event loop.
    void startUp();
    bool startupFinished() const { return m_startup->isFinished(); }

    // Creates the window's children and places it, asking nothing; the settings step calls it.
    // Call once, then show().
    void create();
    // What to do once start-up is done (the editor has read its font list): act on `link` as on a
    // clicked link of the product page, then, when that opened a product, drop `photos` onto the
    // frames of its shown page as a drop from the photo panel does. Call before create().
    void setStartActions(const QString &link, const QStringList &photos);

    // The main window's numbered messages (UM_UPDATE_FOUND, UM_GO_HOME, UM_MINIMIZE_MAIN,
    // UM_HIDE_PAGE, UM_OPEN_SETTINGS).
    void handleMessage(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
    // Sends to handleMessage. Called from another thread it is a blocking send: the message is
    // handled on the window's thread and the caller waits until it has been.
    MessageSink messageSink();

    // The settings dialog; true when it was accepted (the new values are saved and applied).
    bool runSettings(QWidget *owner);
    // The exit question; Yes leaves: every window of the program goes and the program ends. A
    // close request from outside (the window manager's close, Alt+F4) asks the same.
    void askExit();
    // Leaves without a question: every window hidden, the main window closed (closed()).
    void leave();
    // "selfupfile": the package login for the package file chosen last on the product page. On
    // success the product page shows the main product page again and the package order is
    // registered in the order index and queued for upload. True when it was registered.
    bool selfUpFile(const QString &productList);

    // Program-wide values.
    QString programDir() const { return m_programDir; }
    QString dataDir() const { return m_params.workpath; }
    QString serverHost() const { return m_params.web; }
    int serverPort() const { return m_params.webport; }
    QString installedDataDate() const { return m_params.updateDate; }
    QString serverDataDate() const { return m_serverDataDate; }
    void setServerDataDate(const QString &date) { m_serverDataDate = date; }
    int reservedDays() const { return m_params.reservedday; }
    const ProgramSettings &params() const { return m_params; }

    const TitleStrip &titleStrip() const { return m_strip; }
    CProductPageDlg *productPage() const { return m_productPage; }
    CFrameMainWnd *frame() const { return m_frame; }
    CUpFileHostDlg *uploadHost() const { return m_uploadHost; }

signals:
    // The window was closed: the program ends, whatever other windows are still open.
    void closed();
    // Every start-up step has answered.
    void startupDone();
    // The start actions are done: how many photos were placed (0 without any or when no product
    // opened).
    void startActionsDone(int photosPlaced);

protected:
    // What the main window does for the update check, housekeeping and the upload queue host.
    // Update check worker, started while the window is created.
    virtual void startUpdateCheck();
    // UM_UPDATE_FOUND (a check after "delhdata"): ask whether to update; on Yes leave and start
    // the updater with the server's date.
    virtual void onUpdateFound();
    // Yes to an update: the program leaves, and the updater (which waits until this program has
    // ended before it replaces anything) is started with the shop's date.
    void leaveForUpdate(const QString &serverDate);
    // Free-space warning for the data directory's drive, while the window is created.
    virtual void warnLowDiskSpace();
    // "delhdata": retention cleanup, then the update check, on a worker.
    virtual void startHousekeeping();
    // A self-designed package order registered in the order index after its login: it goes to
    // the upload queue, whose host opens first when it is a tab.
    virtual void queuePackageOrder(int entry, const QString &dateFolder);
    // The upload queue host: created with the children, hidden while a product is edited, shown as
    // its tab at home; its queue decides the exit question.
    virtual void createUploadHost();
    virtual void hideUploadHost();
    virtual void showUploadHostTab();
    virtual bool uploadsFinished() const;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Starts a worker that runs `before` (if any) and then the update check. The start-up's own
    // check hands its result to the start-up's update step; later ones ask at once.
    void startUpdateWorker(std::function<void()> before, bool atStartup);
    void fillStartupSteps();

    void openProduct(const OpenFrameArgs &args);
    void goHome();
    void onStartupDone();
    void runStartActions();

    QString m_programDir;
    QSize m_screenSize;
    ProgramSettings m_params;
    QString m_serverDataDate;
    TitleStrip m_strip;
    CFrameMainWnd *m_frame = nullptr;
    CProductPageDlg *m_productPage = nullptr;
    CUpFileHostDlg *m_uploadHost = nullptr;
    bool m_created = false;
    bool m_leaving = false;
    StartupSequence *m_startup = nullptr;
    UpdateOffer *m_updateOffer = nullptr;
    QString m_startLink;
    QStringList m_startPhotos;
};
