#pragma once
// The page editors' dialogs as the customer sees them: the text attribute dialog, and the
// download and unpack dialogs of a library item dropped on a page. All are modal over `parent`.
#include "downloadjob.h"
#include "editordialogs.h"
#include "unpackdlg.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class DialogEditorDialogs : public EditorDialogs
{
public:
    using FontList = std::function<QStringList()>;

    // `fontList` gives the editor's system font list when the text dialog opens; `makerWeb` is
    // the maker's address that the unpack failure messages name.
    DialogEditorDialogs(QWidget *parent, FontList fontList, const QString &makerWeb,
                        const DownloadDelays &downloadDelays = DownloadDelays(),
                        const UnpackDelays &unpackDelays = UnpackDelays());

    void setMakerWeb(const QString &address) { m_makerWeb = address; }

    bool editText(CTextRecord &record, bool isNew, const QPoint &at) override;
    bool fetchItem(const QString &url, const QString &localPath, bool *isNew) override;
    bool unpackItem(const QString &zipFile, const QString &folder) override;

private:
    QPointer<QWidget> m_parent;
    FontList m_fontList;
    QString m_makerWeb;
    DownloadDelays m_downloadDelays;
    UnpackDelays m_unpackDelays;
};
