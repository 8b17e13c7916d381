#pragma once
// The user, scripted: answers are queued by the test and every question is recorded. With no
// queued answer a message gets its default answer, a chooser is cancelled, the leave-editing
// dialog stays, and the page-count dialog is closed without OK.
#include "desktop.h"
#include "editorquestions.h"
#include "pickers.h"
#include "prompter.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class ScriptedPrompter : public Prompter, public EditorQuestions
{
public:
    struct Asked
    {
        QString caption, text;
        Buttons buttons;
        Answer defaultAnswer;
    };
    Answer ask(const QString &caption, const QString &text, Buttons buttons, Answer defaultAnswer) override;
    LeaveChoice askLeaveEditing() override;
    std::optional<PageCountAnswer> askPageCount(const PageCountQuestion &question) override;
    // Unscripted, the list of faults is left at once and the order goes on.
    FaultChoice reviewFaults(const QList<PreflightFault> &faults, bool ordering) override;

    void queue(Answer a) { m_answers.append(a); }
    // An answer that comes late: the user thinks for `thinkMs` while the event loop runs, as it
    // does under a real message box, before answering.
    void queueLate(Answer a, int thinkMs)
    {
        m_answers.append(a);
        m_think.insert(m_answers.size() - 1, thinkMs);
    }
    // Runs for every question as it is asked, before the answer (tests record what else was
    // under way at that moment).
    std::function<void(const Asked &)> onAsked;
    void queueLeave(LeaveChoice c) { m_leave.append(c); }
    void queuePageCount(std::optional<PageCountAnswer> a) { m_pageCounts.append(a); }
    void queuePageCount(int pages) { m_pageCounts.append(PageCountAnswer{pages, true}); }
    void queueFaultChoice(const FaultChoice &c) { m_faultChoices.append(c); }

    QList<Asked> asked;
    int leaveAsked = 0;
    QList<PageCountQuestion> pageCountAsked;
    QList<QList<PreflightFault>> faultsShown; // every list of faults, as shown

    // The texts asked so far, for readable failure messages.
    QStringList texts() const;

private:
    QList<Answer> m_answers;
    QMap<int, int> m_think; // index in m_answers -> think time
    QList<LeaveChoice> m_leave;
    QList<std::optional<PageCountAnswer>> m_pageCounts;
    QList<FaultChoice> m_faultChoices;
};

class ScriptedPickers : public Pickers
{
public:
    struct Asked
    {
        QString kind; // "files", "folder", "save", "color"
        QString caption, startDir, filter;
    };
    QStringList openFiles(const QString &caption, const QString &startDir, const QString &filter,
                          bool multiple) override;
    QString folder(const QString &caption, const QString &startDir) override;
    // The proposed path is kept in Asked::startDir.
    QString saveFile(const QString &caption, const QString &startPath, const QString &filter) override;
    std::optional<QColor> color(const QColor &initial) override;

    void queueFiles(const QStringList &f) { m_files.append(f); }
    void queueFolder(const QString &f) { m_folders.append(f); }
    void queueSaveFile(const QString &f) { m_saveFiles.append(f); }
    void queueColor(std::optional<QColor> c) { m_colors.append(c); }
    QList<Asked> asked;

private:
    QList<QStringList> m_files;
    QStringList m_folders;
    QStringList m_saveFiles;
    QList<std::optional<QColor>> m_colors;
};

// A scripted user for the length of a scope: both doubles installed, the defaults restored after.
class ScopedUser
{
public:
    ScopedUser();
    ~ScopedUser();
    ScopedUser(const ScopedUser &) = delete;
    ScopedUser &operator=(const ScopedUser &) = delete;

    ScriptedPrompter prompter;
    ScriptedPickers pickers;
};

// The desktop, recording: every address the program asks the system's browser to open.
class RecordingDesktop : public Desktop
{
public:
    RecordingDesktop() { setDesktop(this); }
    ~RecordingDesktop() override { setDesktop(nullptr); }
    bool openUrl(const QString &url) override
    {
        opened.append(url);
        return true;
    }
    QStringList opened;
};
