#pragma once
// The dialogs a page edit needs beyond the message boxes: the text attribute dialog and the
// download and unpack of a library item. The editor's windows show the real dialogs; tests
// and tools give answers without windows.
#include "textrecord.h"

#include <QPoint>
#include <QString>

class EditorDialogs
{
public:
    virtual ~EditorDialogs() = default;
    // Shows the text attribute dialog for `record`; true on OK, with the record updated. A new
    // item's position is `at` (template pixels).
    virtual bool editText(CTextRecord &record, bool isNew, const QPoint &at) = 0;
    // Brings the library item at `url` into `localPath`. False when the customer cancelled or the
    // download failed (the customer has been told). *isNew tells whether a new file was written
    // (false when the local file was already complete).
    virtual bool fetchItem(const QString &url, const QString &localPath, bool *isNew) = 0;
    // Unpacks a library package into `folder`; false when it failed (the customer has been told).
    virtual bool unpackItem(const QString &zipFile, const QString &folder) = 0;
};
