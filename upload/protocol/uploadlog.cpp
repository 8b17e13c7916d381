#include "uploadlog.h"

#include "gbk.h"

#include <QDateTime>
#include <QFile>

#include <mutex>

namespace {
std::mutex s_logLock; // one line at a time, whichever thread writes
}

UploadLog::UploadLog(const QString &dataDir) : m_path(dataDir + QStringLiteral("log.txt")) {}

void UploadLog::write(const QString &message) const
{
    if (m_path.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = message + QStringLiteral("%1-%2-%3:%4 %5 %6\r\n")
                                       .arg(now.date().year())
                                       .arg(now.date().month())
                                       .arg(now.date().day())
                                       .arg(now.time().hour())
                                       .arg(now.time().minute())
                                       .arg(now.time().second());
    const std::lock_guard<std::mutex> lock(s_logLock);
    QFile f(m_path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(gbk::encode(line));
}
