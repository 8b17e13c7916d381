#pragma once
// A template's zip package on the shop server: its address, its local copy in the template root,
// and unpacking it into the template folder.
#include "serveraddress.h"

#include <QString>

class QWidget;

class TemplatePackage
{
public:
    static constexpr int kPathBuffer = 260; // paths are limited to 259 bytes (GBK)

    // `dataDir` ends with '/'; `templatePath` and `subPath` are the product's address segments
    // (`subPath` may be empty); `templateId` is the product's `tpid`.
    TemplatePackage(const QString &dataDir, const ServerAddress &server, const QString &templateId,
                    const QString &templatePath, const QString &subPath = QString());

    // The template id names a file and a folder under the template root, so it must be one plain
    // name: not empty, no '/', '\' or "..". For an unsafe id the address and both paths are
    // empty: it is neither downloaded nor unpacked.
    bool isValid() const;

    QString packageName() const;      // tpid + ".zip"
    QString packageUrl() const;       // server + "/zadadirud/templet/path[/sub]/tpid.zip"
    QString localPackageFile() const; // data directory + "templet/" + package name
    QString templateFolder() const;   // data directory + "templet/" + tpid + "/"
    QString templateRoot() const;     // data directory + "templet/"

    // Unpacks `packageFile` into `folder` (created when missing; its parent must exist),
    // replacing files already there, read-only ones too. Members whose names would leave the
    // folder are refused. Every failure is told through prompter() with the message of its
    // case, naming the maker's address `makerWeb`; true on success.
    static bool unpack(const QString &packageFile, const QString &folder, const QString &makerWeb,
                       QWidget *parent = nullptr);

    // Message texts, caption "数据解包失败-特别提示!": the package cannot be opened, its index
    // cannot be read, a member cannot be written.
    static QString failureCaption();
    static QString openFailedText(const QString &packageFile, const QString &makerWeb);
    static QString indexFailedText(const QString &packageFile, const QString &makerWeb);
    static QString extractFailedText(const QString &target, const QString &packageFile, const QString &makerWeb);

private:
    QString m_dataDir;
    ServerAddress m_server;
    QString m_templateId;
    QString m_templatePath;
    QString m_subPath;
};
