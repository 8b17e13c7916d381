#include "atriumapp.h"

#include "atriumoptions.h"
#include "browserview.h"
#include "cframemainwnd.h"
#include "cmainframe.h"
#include "defaultanswers.h"
#include "prompter.h"
#include "qtpickers.h"
#include "qtprompter.h"
#include "startupchecks.h"
#include "startupsequence.h"
#include "startupsteps.h"

#include <QApplication>
#include <QDate>
#include <QScopeGuard>
#include <QScreen>

int runAtrium(int argc, char **argv)
{
    BrowserView::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Atrium"));
    QtPrompter::installChineseTranslations();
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

    // Everything from here runs inside the event loop, one question at a time: the screen, the
    // date and the lock before any window, then the window's own steps.
    StartupChecks checks;
    CMainFrame mainFrame(programDir, screenSize);
    mainFrame.setStartActions(AtriumOptions::openLink(arguments), AtriumOptions::dropPhotos(arguments));
    StartupSequence *startup = mainFrame.startup();
    startup->setAction(StartupSequence::Step::Screen, startupsteps::screen(screenSize));
    startup->setAction(StartupSequence::Step::Date, startupsteps::date(QDate::currentDate()));
    startup->setAction(StartupSequence::Step::Lock, startupsteps::lock(&checks, StartupChecks::defaultLockPath()));
    // A start-up that ends early (screen, another copy, an update) ends the program.
    QObject::connect(startup, &StartupSequence::stopped, &app, [](StartupSequence::Step step) {
        qInfo().noquote() << "start-up ended at the" << StartupSequence::name(step) << "step";
        QCoreApplication::exit(0);
    });
    // The editor's upload dialog is a window of its own; closing the main window still ends the program.
    QObject::connect(&mainFrame, &CMainFrame::closed, &app, &QCoreApplication::quit);
    mainFrame.startUp();
    return app.exec();
}
