#include "diskspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

DiskSpace::Provider &installedProvider()
{
    static DiskSpace::Provider p;
    return p;
}

// The data directory may not exist yet: the nearest folder of it that does.
QString existingAncestor(const QString &path)
{
    QString p = QDir::cleanPath(path);
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        const qsizetype slash = p.lastIndexOf(u'/');
        if (slash < 0)
            return QString();
        p = slash == 0 ? QStringLiteral("/") : p.left(slash);
    }
    return p;
}

bool isNetworkType(const QByteArray &type)
{
    static const QList<QByteArray> network = {"nfs",        "nfs4",  "cifs",  "smb3",       "smbfs",
                                              "ncpfs",      "afs",   "9p",    "ceph",       "glusterfs",
                                              "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2"};
    return network.contains(type);
}

// A USB stick or card: the block device says so in sysfs (for a partition, its disk does).
bool isRemovable(const QStorageInfo &storage)
{
    const QString dev = QFileInfo(QString::fromLocal8Bit(storage.device())).fileName();
    if (dev.isEmpty())
        return false;
    const QString sys = QStringLiteral("/sys/class/block/") + dev;
    for (const QString &flag : {sys + QStringLiteral("/removable"), sys + QStringLiteral("/../removable")}) {
        QFile f(flag);
        if (f.open(QIODevice::ReadOnly))
            return f.read(1) == "1";
    }
    return false;
}

bool hasDriveLetter(const QString &path)
{
    return path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter();
}

} // namespace

void DiskSpace::setProvider(Provider p)
{
    installedProvider() = std::move(p);
}

DiskSpace::Provider DiskSpace::provider()
{
    return installedProvider();
}

std::optional<qint64> DiskSpace::freeMegabytes(const QString &dataDir)
{
    const Provider &p = installedProvider();
    return p ? p(dataDir) : fileSystemFreeMegabytes(dataDir);
}

std::optional<qint64> DiskSpace::fileSystemFreeMegabytes(const QString &dataDir)
{
    const QString at = existingAncestor(dataDir);
    if (at.isEmpty())
        return std::nullopt;
    const QStorageInfo storage(at);
    if (!storage.isValid() || !storage.isReady() || isNetworkType(storage.fileSystemType()) || isRemovable(storage))
        return std::nullopt;
    const qint64 free = storage.bytesAvailable();
    if (free < 0)
        return std::nullopt;
    return free >> 20;
}

QString DiskSpace::driveName(const QString &dataDir)
{
    if (hasDriveLetter(dataDir))
        return dataDir.left(1);
    const QString at = existingAncestor(dataDir);
    const QStorageInfo storage(at);
    return storage.isValid() ? storage.rootPath() : dataDir.left(1);
}

QString DiskSpace::message(const QString &drive, qint64 megabytes)
{
    if (megabytes >= kWarnBelowMegabytes)
        return QString();
    return QStringLiteral(
               "%1盘空间剩下%2兆=%3个G，\r\n请释放该磁盘空间，删除不用的文件\r\n确保本软件安装目录盘有10G以上空间!"
               "\r\n或者卸载本软件，再安装到其他有足够空间的盘")
        .arg(drive)
        .arg(megabytes)
        .arg(QString::number(double(megabytes) / 1024.0, 'f', 2));
}

QString DiskSpace::warning(const QString &dataDir)
{
    if (dataDir.isEmpty())
        return QString();
    return message(driveName(dataDir), freeMegabytes(dataDir).value_or(0));
}

ScopedFreeSpace::ScopedFreeSpace(std::optional<qint64> megabytes) : m_previous(DiskSpace::provider())
{
    DiskSpace::setProvider([megabytes](const QString &) { return megabytes; });
}

ScopedFreeSpace::~ScopedFreeSpace()
{
    DiskSpace::setProvider(m_previous);
}
