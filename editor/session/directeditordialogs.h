#pragma once
// The editor's dialogs without windows: library items are downloaded to their end in a local
// event loop and unpacked; the text attribute dialog is answered by a function (a tool or a
// test types the text). Messages go through prompter().
#include "downloadjob.h"
#include "editordialogs.h"

#include <functional>

class DirectEditorDialogs : public EditorDialogs
{
public:
    // The text answer: fills the record and returns true for OK; none answers Cancel.
    using TextAnswer = std::function<bool(CTextRecord &record, bool isNew, const QPoint &at)>;

    explicit DirectEditorDialogs(TextAnswer text = {}, const DownloadDelays &delays = DownloadDelays())
        : m_text(std::move(text)), m_delays(delays)
    {
    }
    void setTextAnswer(TextAnswer text) { m_text = std::move(text); }

    bool editText(CTextRecord &record, bool isNew, const QPoint &at) override;
    bool fetchItem(const QString &url, const QString &localPath, bool *isNew) override;
    bool unpackItem(const QString &zipFile, const QString &folder) override;

    // What was fetched, in order (for the caller's record).
    QStringList fetchedUrls() const { return m_fetched; }

private:
    TextAnswer m_text;
    DownloadDelays m_delays;
    QStringList m_fetched;
};
