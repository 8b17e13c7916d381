#pragma once
// The addresses the product page navigates to, and the size rule for a self-designed package.
#include "serveraddress.h"

#include <QString>
#include <QtGlobal>

class ProductPageLinks
{
public:
    static QString mainProductPage(const ServerAddress &server);
    // The package choice page for a chosen package file. The path is escaped as every form value
    // (GBK bytes; the bytes the escape lets through that are not plain ASCII are percent-encoded so
    // that the address carries GBK).
    static QString packageChoicePage(const ServerAddress &server, const QString &packagePath);

    // Packages of 4 GiB or more cannot be uploaded.
    static constexpr qint64 kPackageLimit = Q_INT64_C(1) << 32;
    static bool packageTooLarge(qint64 size) { return size >= kPackageLimit; }

    static QString fileDialogCaption()
    {
        return QStringLiteral("选择设计好的文件包(zip或rar压缩包,文件尺寸要求小于4G)");
    }
    // "压缩包文件(*.zip;*.rar)" showing *.zip and *.rar, in the chooser's notation.
    static QString fileDialogFilter() { return QStringLiteral("压缩包文件(*.zip;*.rar) (*.zip *.rar)"); }
    static QString tooLargeMessage()
    {
        return QStringLiteral("文件大于4G 本系统无法完成上传工作\r\n请将文件拆为2个包或者多个包,谢谢!");
    }
};
