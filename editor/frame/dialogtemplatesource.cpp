/*
 * Runs one modal dialog for each step, with the stored parent and delays, and reports success only
 * when that dialog ends as accepted.
 */
#include "dialogtemplatesource.h"

#include "downloaddlg.h"

bool DialogTemplateSource::download(const QString &url, const QString &localFile)
{
    DownloadDlg dlg(DownloadJob::TemplateDownload, m_parent, m_download);
    dlg.setUrl(url);
    dlg.setLocalPath(localFile);
    return dlg.exec() == QDialog::Accepted;
}

bool DialogTemplateSource::unpack(const QString &localFile, const QString &folder, const QString &makerWeb)
{
    UnpackDlg dlg(localFile, folder, makerWeb, m_parent, m_unpack);
    return dlg.exec() == QDialog::Accepted;
}
