#include "scripteduser.h"

#include <QEventLoop>
#include <QTimer>

Prompter::Answer ScriptedPrompter::ask(const QString &caption, const QString &text, Buttons buttons,
                                       Answer defaultAnswer)
{
    asked.append(Asked{caption, text, buttons, defaultAnswer});
    if (onAsked)
        onAsked(asked.last());
    if (m_answers.isEmpty())
        return defaultAnswer;
    const int think = m_think.value(0, 0);
    // The indexes move up by one as the first answer goes.
    QMap<int, int> rest;
    for (auto it = m_think.cbegin(); it != m_think.cend(); ++it)
        if (it.key() > 0)
            rest.insert(it.key() - 1, it.value());
    m_think = rest;
    const Answer a = m_answers.takeFirst();
    if (think > 0) {
        QEventLoop loop;
        QTimer::singleShot(think, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return a;
}

LeaveChoice ScriptedPrompter::askLeaveEditing()
{
    ++leaveAsked;
    return m_leave.isEmpty() ? LeaveChoice::Stay : m_leave.takeFirst();
}

std::optional<PageCountAnswer> ScriptedPrompter::askPageCount(const PageCountQuestion &question)
{
    pageCountAsked.append(question);
    return m_pageCounts.isEmpty() ? std::nullopt : m_pageCounts.takeFirst();
}

FaultChoice ScriptedPrompter::reviewFaults(const QList<PreflightFault> &faults, bool)
{
    faultsShown.append(faults);
    if (m_faultChoices.isEmpty())
        return FaultChoice();
    FaultChoice c = m_faultChoices.takeFirst();
    c.listed = true;
    return c;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    // Covers the questions that came through ask(); leave-editing and page-count questions are
    // recorded elsewhere.
    for (const Asked &a : asked)
        out.append(a.caption + QStringLiteral(": ") + a.text);
    return out;
}

QStringList ScriptedPickers::openFiles(const QString &caption, const QString &startDir, const QString &filter,
                                       bool multiple)
{
    asked.append(Asked{QStringLiteral("files"), caption, startDir, filter});
    if (m_files.isEmpty())
        return QStringList();
    QStringList files = m_files.takeFirst();
    if (!multiple && files.size() > 1)
        files = files.mid(0, 1); // a single-choice dialog cannot hand back more
    return files;
}

QString ScriptedPickers::folder(const QString &caption, const QString &startDir)
{
    asked.append(Asked{QStringLiteral("folder"), caption, startDir, QString()});
    if (m_folders.isEmpty())
        return QString();
    return m_folders.takeFirst();
}

QString ScriptedPickers::saveFile(const QString &caption, const QString &startPath, const QString &filter)
{
    asked.append(Asked{QStringLiteral("save"), caption, startPath, filter});
    if (m_saveFiles.isEmpty())
        return QString();
    return m_saveFiles.takeFirst();
}

std::optional<QColor> ScriptedPickers::color(const QColor &)
{
    asked.append(Asked{QStringLiteral("color"), QString(), QString(), QString()});
    if (m_colors.isEmpty())
        return std::nullopt;
    return m_colors.takeFirst();
}

ScopedUser::ScopedUser()
{
    setPrompter(&prompter);
    setPickers(&pickers);
}

ScopedUser::~ScopedUser()
{
    // This runs before the members are destroyed, so the globals do not point at dead doubles. It
    // installs the defaults, not an earlier double, so scopes must not be nested.
    setPrompter(nullptr);
    setPickers(nullptr);
}
