#pragma once
// The upload queue window that SendQueue exports to the main program, whose host dialog owns
// it. Open, it shows its title bar over the queue dialog (the waiting and the uploaded package
// orders, and the progress of the one being sent); small, it is a tab with one line of state.
// The queue itself lives behind the private pointer.
#include "sendqueue_export.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class CUpFileDlg;
class ProgramSettings;
class QPainter;
struct QueueDelays;

class SENDQUEUE_EXPORT CUpFileWnd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kOpenWidth = 400;  // the title bar's width
    static constexpr int kOpenHeight = 540; // title bar and queue dialog
    static constexpr int kSmallWidth = 88;  // the tab
    static constexpr int kSmallHeight = 57;

    explicit CUpFileWnd(QWidget *parent = nullptr);
    // With other delays of the queue's timers (tests).
    explicit CUpFileWnd(const QueueDelays &delays, QWidget *parent = nullptr);
    ~CUpFileWnd() override; // stops the queue; nothing is written

    // Becomes a visible child of `parent` with control id `id`, and makes the queue dialog. The
    // queue sends nothing yet: it starts once the waiting orders have been decided on
    // (SetWorkPath or AskWaitingOrders).
    bool init(QWidget *parent, int id);
    bool initimage() { return true; }

    // The shop server of the queue's form posts: `web` and `httpport`.
    void SetSettings(const ProgramSettings &settings);
    // The data directory (ends with '/'): the upload log goes there, the package orders of the
    // last seven days and of today are loaded, and waiting ones are shown in the
    // unfinished-uploads dialog ("放弃上传" gives them up); the queue starts once it is answered.
    // Runs the dialog's own loop: for programs of the queue alone. The main program loads with
    // LoadWorkPath and asks with AskWaitingOrders when its start-up comes to that question.
    void SetWorkPath(const QString &dataPath);
    // Loads as SetWorkPath does, and asks nothing: the queue does not start.
    void LoadWorkPath(const QString &dataPath);
    // True when loaded orders wait to be sent.
    bool HasWaitingOrders() const;
    // The unfinished-uploads question, when orders wait: the dialog opens and this returns at
    // once. When the customer has answered ("继续上传" keeps them, "放弃上传" confirmed gives them up
    // unsent and unpaid), the queue starts and `answered` runs. Without waiting orders, or without
    // windows (the orders are kept), the queue starts and `answered` runs before this returns.
    void AskWaitingOrders(std::function<void()> answered);
    // The unfinished-uploads dialog while it is open.
    QWidget *waitingOrdersDialog() const;
    // Only records the data directory.
    void SetDataPath(const QString &dataPath);
    QString dataPath() const;

    // A package order just registered by the main program: entry `section` of the order index of
    // `dateFolder`.
    void InsertNewOrder(int section, const QString &dateFolder);
    // 1: the small view (the tab); 0: the open view.
    void SetUpWndStatus(int small);
    // The tab takes the queue's status line when it changed.
    void UpdateText();
    // True when no order waits: quitting loses nothing.
    bool CanToCancel() const;
    float GetUULOMCount() const { return 0.f; }
    // The title text in the tab: bold, red 138, green 15, blue 246, centred in 0,0 to 88,57.
    void DrawTitleText(QPainter &painter);

    // The tab's longest lines, which its font is sized to show whole, and that font.
    static QStringList tabTexts();
    QFont titleFont() const;

    bool isSmallView() const;
    QString titleText() const;  // as last painted in the tab
    QString statusText() const; // the queue's status line
    CUpFileDlg *queueDialog() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct SENDQUEUE_NO_EXPORT Private;
    std::unique_ptr<Private> d;
};
