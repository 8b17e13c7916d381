// A real Atrium process under an X server without a window manager: while a product is edited,
// the main window gets the close request a window manager sends (WM_DELETE_WINDOW, as for the
// close button or Alt+F4). The exit question is asked (answered with its default, Yes), the
// process ends, its lock goes with it, and the next start runs. Only on X11 (the offscreen
// platform has no window system to send the request; the window test covers it there).
#include "devshoptest.h"
#include "setupsettings.h"
#include "testfiles.h"
#include "uiwait.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using uiwait::waitFor;

// The main window of process `pid` (found by _NET_WM_PID and its full width) is sent the window
// manager's close request (WM_DELETE_WINDOW). How many windows were sent one.
int sendCloseRequest(qint64 pid)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 0;
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", True);
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned count = 0;
    int sent = 0;
    if (pidAtom != None && XQueryTree(dpy, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(dpy, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data) != Success ||
                !data) {
                continue;
            }
            const long windowPid = items == 1 ? *reinterpret_cast<long *>(data) : 0;
            XFree(data);
            XWindowAttributes attrs;
            if (windowPid != pid || !XGetWindowAttributes(dpy, children[i], &attrs) || attrs.map_state != IsViewable)
                continue;
            // The main window: full width; the queue host and the editor's boxes are small.
            if (attrs.width < 1000)
                continue;
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = children[i];
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = long(deleteWindow);
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(dpy, children[i], False, NoEventMask, &e);
            ++sent;
        }
        XFree(children);
    }
    XFlush(dpy);
    XCloseDisplay(dpy);
    return sent;
}

// The screen, when LV_STARTUP_SHOTS names a folder.
void shoot(const QString &name)
{
    const QString shots = qEnvironmentVariable("LV_STARTUP_SHOTS");
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    // The other process paints what it has just done: the screen once two grabs in a row agree.
    QScreen *screen = QGuiApplication::primaryScreen();
    QImage last = screen->grabWindow(0).toImage();
    uiwait::waitFor(
        [&] {
            const QImage now = screen->grabWindow(0).toImage();
            const bool same = now == last;
            last = now;
            return same;
        },
        10000);
    last.save(shots + "/" + name + ".png");
}

class CloseProcess : public DevShopTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        DevShopTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path() + "/prog/";
        runtime = tmp.path() + "/run";
        // The data folders, as the settings dialog leaves them.
        for (const QString &f : SetupSettings::dataFolders())
            ASSERT_TRUE(QDir().mkpath(dir + "data/lumivane/" + f));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString port = QString::number(s_shop->httpPort());
        ASSERT_TRUE(
            writeFile(dir + "param.ini", QStringLiteral("[main]\r\nweb=127.0.0.1\r\nwebport=%1\r\nhttpport=%1\r\n"
                                                        "workpath=%2data/lumivane/\r\n")
                                             .arg(port, dir)
                                             .toUtf8()));
        // The program runs from its program directory, as installed: the editor reads the
        // settings of the program's own folder.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LV_ATRIUM), dir + "Atrium"));
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime); // the single-instance lock of this run only
    }
    void TearDown() override
    {
        for (QProcess *p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    void start(QProcess &p, const QStringList &extra = {})
    {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(dir + "Atrium", QStringList{"--answer-defaults"} + extra);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    static bool says(QProcess &p, QByteArray &out, const QByteArray &text)
    {
        out += p.readAll();
        return out.contains(text);
    }

    QTemporaryDir tmp;
    QString dir, runtime;
    QProcessEnvironment env;
    QProcess first, second;
};

TEST_F(CloseProcess, ACloseRequestWhileEditingEndsTheProcessAndTheNextStartRuns)
{
    const QString run = QDate::currentDate().toString("yyyyMMdd") + "000001";
    start(first, {"--open-link", "#openframe|P02|" + run + "|8|8|T2001|8寸对开相册|1003|album|spread|", "--drop-photos",
                  s_shop->root() + "/www/samples/photo1.jpg"});
    QByteArray out;
    // Editing: the product is open and a photo has been placed on its page.
    ASSERT_TRUE(waitFor([&] { return says(first, out, "placed 1 of 1 photos"); }, 90000)) << out.constData();

    shoot("close_1_editing");
    ASSERT_GE(sendCloseRequest(first.processId()), 1);
    ASSERT_TRUE(first.waitForFinished(30000)) << out.constData();
    out += first.readAll();
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(out.contains("确认退出本系统吗?")) << out.constData(); // the exit question was asked
    // The lock went with the process.
    QLockFile lock(runtime + "/Kovel Frmae Client.lock");
    EXPECT_TRUE(lock.tryLock(0));
    lock.unlock();

    // The next start runs: it does not end at the lock.
    start(second);
    QByteArray out2;
    ASSERT_TRUE(waitFor([&] { return says(second, out2, "start-up done"); }, 60000)) << out2.constData();
    EXPECT_FALSE(out2.contains("holds the lock"));
    shoot("close_2_next_start");
}

} // namespace
