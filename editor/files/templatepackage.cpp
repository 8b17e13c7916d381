#include "templatepackage.h"

#include "gbk.h"
#include "paths.h"
#include "profile.h"
#include "prompter.h"
#include "zipreader.h"

#include <QFileInfo>

namespace {

bool fitsPathBuffer(const QString &path)
{
    return gbk::byteLength(path) < TemplatePackage::kPathBuffer;
}

// Clears the attributes of whatever file sits at the target (a read-only "frameini.ini" must go)
// and deletes it; a failure here is left to the extraction that follows.
void removeExisting(const QString &target)
{
    const QFileInfo info(target);
    if (info.isSymLink()) {
        QFile::remove(target); // never write through a link
        return;
    }
    if (!info.isFile())
        return;
    QFile::setPermissions(target, info.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    QFile::remove(target);
}

QString contactTail(const QString &makerWeb)
{
    return makerWeb + QStringLiteral("联系服务商解决!");
}

} // namespace

TemplatePackage::TemplatePackage(const QString &dataDir, const ServerAddress &server, const QString &templateId,
                                 const QString &templatePath, const QString &subPath)
    : m_dataDir(paths::withSlash(dataDir)), m_server(server), m_templateId(templateId),
      m_templatePath(templatePath), m_subPath(subPath)
{
}

bool TemplatePackage::isValid() const
{
    return paths::isSafeRelative(m_templateId) && !m_templateId.contains(u'/') && !m_templateId.contains(u'\\') &&
           m_templateId.trimmed() != QLatin1String(".");
}

QString TemplatePackage::packageName() const
{
    return m_templateId + QStringLiteral(".zip");
}

QString TemplatePackage::packageUrl() const
{
    if (!isValid())
        return QString();
    QString path = QStringLiteral("/zadadirud/templet/") + m_templatePath + u'/';
    if (!m_subPath.isEmpty())
        path += m_subPath + u'/';
    return m_server.url(path + packageName());
}

QString TemplatePackage::templateRoot() const
{
    return m_dataDir + QStringLiteral("templet/");
}

QString TemplatePackage::localPackageFile() const
{
    if (!isValid())
        return QString();
    return templateRoot() + packageName();
}

QString TemplatePackage::templateFolder() const
{
    if (!isValid())
        return QString();
    return templateRoot() + m_templateId + u'/';
}

bool TemplatePackage::unpack(const QString &packageFile, const QString &folder, const QString &makerWeb, QWidget *parent)
{
    const QString caption = failureCaption();
    const QString dir = paths::withSlash(folder);
    paths::makeDir(dir);

    ZipReader zip;
    if (!fitsPathBuffer(packageFile) || !zip.open(packageFile)) {
        prompter().inform(parent, caption, openFailedText(packageFile, makerWeb));
        return false;
    }
    const int count = zip.count();
    if (count <= 0) {
        zip.close();
        prompter().inform(parent, caption, indexFailedText(packageFile, makerWeb));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QString name = paths::normalize(zip.name(i));
        const QString target = dir + name;
        // A name that leaves the folder, or a path the buffer would cut short (and so name
        // another file), is not written.
        bool ok = paths::isSafeRelative(name) && fitsPathBuffer(target);
        if (ok && zip.isDirectory(i)) {
            ok = paths::makePath(target);
        } else if (ok) {
            removeExisting(target);
            ok = zip.extract(i, target, dir);
        }
        if (!ok) {
            zip.close();
            prompter().inform(parent, caption, extractFailedText(target, packageFile, makerWeb));
            return false;
        }
    }
    zip.close();
    return true;
}

QString TemplatePackage::failureCaption()
{
    return QStringLiteral("数据解包失败-特别提示!");
}

QString TemplatePackage::openFailedText(const QString &packageFile, const QString &makerWeb)
{
    return QStringLiteral("%1\r\n打开数据包失败!请通过").arg(packageFile) + contactTail(makerWeb);
}

QString TemplatePackage::indexFailedText(const QString &packageFile, const QString &makerWeb)
{
    return QStringLiteral("%1\r\n获取包内索引失败!请通过").arg(packageFile) + contactTail(makerWeb);
}

QString TemplatePackage::extractFailedText(const QString &target, const QString &packageFile, const QString &makerWeb)
{
    return QStringLiteral("%1\r\n%2\r\n数据解包失败!请通过").arg(target, packageFile) + contactTail(makerWeb);
}
