/*
 * Turns the dialog calls into blocking calls: the text answer, the download or the unpack has
 * ended when its method returns.
 */
#include "directeditordialogs.h"

#include "templatepackage.h"

#include <QEventLoop>

bool DirectEditorDialogs::editText(CTextRecord &record, bool isNew, const QPoint &at)
{
    if (!m_text)
        return false;
    if (isNew)
        record.offsetpt = at;
    return m_text(record, isNew, at);
}

bool DirectEditorDialogs::fetchItem(const QString &url, const QString &localPath, bool *isNew)
{
    m_fetched.append(url);
    DownloadJob job(DownloadJob::ItemDownload, m_delays);
    job.setUrl(url);
    job.setLocalPath(localPath);
    QEventLoop loop;
    QObject::connect(&job, &DownloadJob::finished, &loop, &QEventLoop::quit);
    job.start();
    // quit() has no effect on a loop that is not running, so a job that finished inside start()
    // would leave exec() waiting forever.
    if (!job.isFinished())
        loop.exec();
    if (isNew)
        *isNew = job.isNewFile();
    return job.succeeded();
}

bool DirectEditorDialogs::unpackItem(const QString &zipFile, const QString &folder)
{
    return TemplatePackage::unpack(zipFile, folder, QString());
}
