// PatchKit, the update installer: started by the updater with one argument, it applies the
// update package of its own folder and starts the main program again.
#include "cpatchdlg.h"
#include "patchjob.h"
#include "programsettings.h"
#include "prompter.h"
#include "qtprompter.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Only whether the first argument is there and not empty counts; without it the installer
    // ends before it opens any window.
    if (argc < 2 || argv[1][0] == '\0')
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PatchKit"));
    QtPrompter::installChineseTranslations();
    QtPrompter messages;
    setPrompter(&messages);
    const QString programDir = QCoreApplication::applicationDirPath() + u'/';
    const ProgramSettings settings = ProgramSettings::read(programDir);
    int rc = 0;
    {
        CPatchDlg dlg{PatchJob(programDir, settings.makerweb)};
        dlg.exec();
        rc = dlg.outcome().installed ? 0 : 1;
    }
    setPrompter(nullptr);
    return rc;
}
