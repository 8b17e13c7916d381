#include "atriumapp.h"

#include "atriumoptions.h"
#include "browserview.h"
#include "cframemainwnd.h"
#include "cmainframe.h"
#include "defaultanswers.h"
#include "prompter.h"
#include "qtpickers.h"
#include "startupchecks.h"

#include <QApplication>
#include <QDate>
#include <QScopeGuard>
#include <QScreen>

int runAtrium(int argc, char **argv)
{
    BrowserView::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Atrium"));
    // The customer's answers come from the real dialogs for the whole run, or with
    // "--answer-defaults" from no one: every question takes its default answer.
    QtPickers qtPickers;
    DefaultAnswers defaultAnswers;
    const QStringList arguments = app.arguments();
    setPrompter(AtriumOptions::answerDefaults(arguments) ? &defaultAnswers : CFrameMainWnd::editorPrompter());
    setPickers(&qtPickers);
    const auto uninstall = qScopeGuard([] {
        setPickers(nullptr);
        setPrompter(nullptr);
    });

    const QString programDir = AtriumOptions::programDir(arguments, QCoreApplication::applicationDirPath());
    QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize();

    StartupChecks checks;
    const StartupChecks::Environment env{screenSize, QDate::currentDate(), StartupChecks::defaultLockPath()};
    if (checks.run(env, prompter()) != StartupChecks::Proceed)
        return 0;

    CMainFrame mainFrame(programDir, screenSize);
    mainFrame.setStartActions(AtriumOptions::openLink(arguments), AtriumOptions::dropPhotos(arguments));
    // The editor's upload dialog is a window of its own; closing the main window still ends the program.
    QObject::connect(&mainFrame, &CMainFrame::closed, &app, &QCoreApplication::quit);
    mainFrame.create();
    mainFrame.show();
    return app.exec();
}
