#pragma once
// The template download and unpack as the customer sees them: the download dialog, then the
// unpack dialog, both modal over the editor frame.
#include "downloadjob.h"
#include "templatesource.h"
#include "unpackdlg.h"

class QWidget;

class DialogTemplateSource : public TemplateSource
{
public:
    explicit DialogTemplateSource(QWidget *parent, const DownloadDelays &download = DownloadDelays(),
                                  const UnpackDelays &unpack = UnpackDelays())
        : m_parent(parent), m_download(download), m_unpack(unpack)
    {
    }

    bool download(const QString &url, const QString &localFile) override;
    bool unpack(const QString &localFile, const QString &folder, const QString &makerWeb) override;

private:
    QWidget *m_parent;
    DownloadDelays m_download;
    UnpackDelays m_unpack;
};
