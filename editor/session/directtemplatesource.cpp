/*
 * Makes the signal-driven download job a blocking call and leaves the unpacking to
 * TemplatePackage.
 */
#include "directtemplatesource.h"

#include "templatepackage.h"

#include <QEventLoop>

bool DirectTemplateSource::download(const QString &url, const QString &localFile)
{
    DownloadJob job(DownloadJob::TemplateDownload, m_delays);
    job.setUrl(url);
    job.setLocalPath(localFile);
    QEventLoop loop;
    QObject::connect(&job, &DownloadJob::finished, &loop, &QEventLoop::quit);
    job.start();
    // A job that finished inside start() has already sent its signal, and exec() would never
    // return.
    if (!job.isFinished())
        loop.exec();
    return job.succeeded();
}

bool DirectTemplateSource::unpack(const QString &localFile, const QString &folder, const QString &makerWeb)
{
    return TemplatePackage::unpack(localFile, folder, makerWeb);
}
