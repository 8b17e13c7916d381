#pragma once
// A template's zip package on the shop server: its address, its local copy in the template root,
// and unpacking it into the template folder.
#include "serveraddress.h"
#include "zipreader.h"

#include <QString>

class TemplatePackage
{
public:
    static constexpr int kPathBuffer = 260; // paths are limited to 259 bytes (GBK)
    // What a template package may hold. Templates are tens of megabytes in a few hundred files
    // at most; these leave ample room and refuse a bomb before anything is written.
    static constexpr int kMaxMembers = 10000;
    static constexpr quint64 kMaxUnpackedSize = 256ull << 20; // 256 MiB, all members together
    static ZipLimits packageLimits() { return {kMaxMembers, kMaxUnpackedSize}; }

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

    // Unpacks `packageFile` into `folder` (created when missing; its parent must exist). The
    // members are written into a new folder beside it, which takes the folder's place only when
    // every member is whole: a refused or failed package leaves the template as it was. Files of
    // the old template that the package does not hold are kept; names match without regard to
    // case, as on Windows. A package that holds everything in one top folder is unpacked as if
    // that folder were the root. Refused, before anything is written: member names that would
    // leave the folder, an archive past `limits`, members that overlap. Every failure is told
    // through prompter() with the message of its case, naming the maker's address `makerWeb`;
    // an empty `folder` counts as a package that cannot be opened. True on success.
    static bool unpack(const QString &packageFile, const QString &folder, const QString &makerWeb,
                       const ZipLimits &limits = packageLimits());
    // Unpacks this template's local package into `folder`, or into templateFolder() when `folder`
    // is empty.
    bool unpack(const QString &folder, const QString &makerWeb) const;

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
