#pragma once
// The template download and unpack without windows: the download engine runs to its end in a
// local event loop, then the package is unpacked. Messages go through prompter().
#include "downloadjob.h"
#include "templatesource.h"

class DirectTemplateSource : public TemplateSource
{
public:
    explicit DirectTemplateSource(const DownloadDelays &delays = DownloadDelays()) : m_delays(delays) {}

    bool download(const QString &url, const QString &localFile) override;
    bool unpack(const QString &localFile, const QString &folder, const QString &makerWeb) override;

private:
    DownloadDelays m_delays;
};
