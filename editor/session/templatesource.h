#pragma once
// Where the edit session gets a template from: the download of its package and the unpacking.
// The editor frame shows its dialogs for both; DirectTemplateSource does the same work without
// windows.
#include <QString>

class TemplateSource
{
public:
    virtual ~TemplateSource() = default;
    // Brings the package at `url` into `localFile` (kept when already complete). False when the
    // customer cancelled or every attempt failed (the download has told the customer).
    virtual bool download(const QString &url, const QString &localFile) = 0;
    // Unpacks `localFile` into `folder`. False when it failed (the customer has been told why).
    // `makerWeb` is the maker's address that the failure messages name.
    virtual bool unpack(const QString &localFile, const QString &folder, const QString &makerWeb) = 0;
};
