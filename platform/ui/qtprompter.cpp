#include "qtprompter.h"

#include "dialogparent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

namespace {
QMessageBox::StandardButton toButton(Prompter::Answer a)
{
    switch (a) {
    case Prompter::Ok:
        return QMessageBox::Ok;
    case Prompter::Yes:
        return QMessageBox::Yes;
    case Prompter::No:
        return QMessageBox::No;
    case Prompter::Cancel:
        return QMessageBox::Cancel;
    }
    // Reached only with a value outside the enumerators listed above.
    return QMessageBox::NoButton;
}

QMessageBox::StandardButtons toButtons(Prompter::Buttons b)
{
    switch (b) {
    case Prompter::OkOnly:
        return QMessageBox::Ok;
    case Prompter::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Prompter::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Prompter::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// What closing the box without a button means for each set (Escape or the title bar's close).
Prompter::Answer escapeAnswer(Prompter::Buttons b)
{
    switch (b) {
    case Prompter::OkOnly:
        return Prompter::Ok;
    case Prompter::YesNo:
        return Prompter::No;
    case Prompter::YesNoCancel:
    case Prompter::OkCancel:
        return Prompter::Cancel;
    }
    return Prompter::Cancel;
}

} // namespace

Prompter::Answer QtPrompter::ask(const QString &caption, const QString &text, Buttons buttons, Answer defaultAnswer)
{
    QMessageBox box(buttons == OkOnly ? QMessageBox::Information : QMessageBox::Question, caption, text,
                    toButtons(buttons), dialogparent::current());
    box.setDefaultButton(toButton(defaultAnswer));
    box.setEscapeButton(toButton(escapeAnswer(buttons)));
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    case QMessageBox::Cancel:
        return Cancel;
    default:
        return escapeAnswer(buttons);
    }
}

bool QtPrompter::installChineseTranslations()
{
    // One translator for the process, living as long as the application.
    auto *qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning().noquote() << "Qt's Chinese translations (qtbase_zh_CN) are not installed";
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}
