#include "dialogeditordialogs.h"

#include "downloaddlg.h"
#include "textattrdlg.h"

#include <QDir>
#include <QFileInfo>

DialogEditorDialogs::DialogEditorDialogs(QWidget *parent, FontList fontList, const QString &makerWeb,
                                         const DownloadDelays &downloadDelays, const UnpackDelays &unpackDelays)
    : m_parent(parent), m_fontList(std::move(fontList)), m_makerWeb(makerWeb), m_downloadDelays(downloadDelays),
      m_unpackDelays(unpackDelays)
{
}

bool DialogEditorDialogs::editText(CTextRecord &record, bool isNew, const QPoint &at)
{
    CTextAttrDlg dlg(&record, isNew, at, m_fontList ? m_fontList() : QStringList(), m_parent);
    return dlg.exec() == QDialog::Accepted;
}

bool DialogEditorDialogs::fetchItem(const QString &url, const QString &localPath, bool *isNew)
{
    if (isNew)
        *isNew = false;
    // The library keeps its items beside the thumbnails; the item folder may not exist yet (a
    // folder that cannot be made fails the download, which tells the customer).
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    DownloadDlg dlg(DownloadJob::ItemDownload, m_parent, m_downloadDelays);
    dlg.setUrl(url);
    dlg.setLocalPath(localPath);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (isNew)
        *isNew = ok && dlg.isNewFile();
    return ok;
}

bool DialogEditorDialogs::unpackItem(const QString &zipFile, const QString &folder)
{
    UnpackDlg dlg(zipFile, folder, m_makerWeb, m_parent, m_unpackDelays);
    return dlg.exec() == QDialog::Accepted;
}
