#include "ftptransfer.h"

#include "activeclient.h"
#include "filemd5.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <future>

namespace {

constexpr int kLoggedValueLimit = 100;

QString withoutLeadingSlash(QString path)
{
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}

// An MD5 as text: 32 hexadecimal digits. Anything else is no MD5 at all and must not get the
// remote file deleted.
bool isMd5Text(const QString &text)
{
    if (text.size() != 32)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

// A value from the server as it goes into the log: one line, of bounded length.
QString loggable(QString value)
{
    if (value.size() > kLoggedValueLimit)
        value = value.left(kLoggedValueLimit) + QStringLiteral("...");
    for (QChar &c : value)
        if (c.unicode() < 0x20)
            c = u' ';
    return value;
}

} // namespace

FtpTransfer::FtpTransfer(const FtpAccount &account, const FormPost &md5Post, const UploadLog &log)
    : m_account(account), m_md5Post(md5Post), m_log(log)
{
}

FtpTransfer::~FtpTransfer() = default;

FtpClient &FtpTransfer::session()
{
    if (!m_session) {
        m_session = std::make_unique<FtpClient>(m_account);
        m_session->setConnectTimeoutMs(m_connectTimeoutMs);
        m_session->setIdleTimeoutMs(m_idleTimeoutMs);
    }
    return *m_session;
}

void FtpTransfer::endSession()
{
    // Only this thread uses the session; abort() reaches it through m_running, which is clear
    // once the operation's scope has ended.
    m_session.reset();
}

void FtpTransfer::abort()
{
    const std::lock_guard<std::mutex> guard(m_runningLock);
    m_abort.store(true);
    if (m_running)
        m_running->abort();
}

bool FtpTransfer::makeDirectories(const QString &directoryList)
{
    // "D;D\R\": the date folder, then the order folder.
    const qsizetype cut = directoryList.indexOf(u';');
    const QStringList folders =
        cut < 0 ? QStringList{directoryList} : QStringList{directoryList.left(cut), directoryList.mid(cut + 1)};
    bool reached = false;
    {
        FtpClient &ftp = session();
        const ActiveClient<FtpClient> running(m_runningLock, m_running, &ftp);
        if (!m_abort.exchange(false)) {
            reached = true;
            for (const QString &folder : folders) {
                const QString name = withoutLeadingSlash(folder);
                if (!name.isEmpty() && !ftp.makeDirectory(name))
                    reached = false;
            }
        }
    }
    // The connection stays open for the file's send that follows.
    if (!reached)
        endSession();
    return reached;
}

bool FtpTransfer::send(const QString &localFile, const QString &remotePath, QString *localMd5)
{
    m_bytesSent = 0;
    m_lastOffset = -1;
    m_md5Computed = false;
    QString ownMd5;
    bool ok = false;
    try {
        ok = run(localFile, remotePath, localMd5 ? localMd5 : &ownMd5);
    } catch (...) {
        m_log.write(QStringLiteral("上传过程异常"));
        ok = false;
    }
    endSession(); // a connection serves one file (one attempt)
    // A request that came at any time during the call fails it.
    const bool aborted = m_abort.exchange(false);
    return ok && !aborted;
}

bool FtpTransfer::run(const QString &localFile, const QString &remotePath, QString *localMd5)
{
    const QFileInfo info(localFile);
    const qint64 size = info.isFile() ? info.size() : 0;
    if (size <= 0)
        return false;
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_log.write(QStringLiteral("开始ftp上传:") + localFile);

    FtpClient &ftp = session();
    const ActiveClient<FtpClient> running(m_runningLock, m_running, &ftp);
    if (m_abort.load())
        return false;

    const QString lookUpPath = withoutLeadingSlash(remotePath);
    bool exists = false;
    qint64 remote = -1;
    if (!ftp.lookUp(lookUpPath, &exists, &remote))
        return false;
    qint64 offset = 0;
    bool complete = false;
    if (exists) {
        complete = remote == size;
        if (remote < size)
            offset = remote;
        // What the server holds counts as done, unless it is sent again from the start.
        if (remote <= size)
            notify(remote);
    }

    if (!complete) {
        qint64 reported = 0;
        ftp.setProgress([&](qint64 done) {
            if (done > reported) {
                notify(done - reported);
                reported = done;
            }
            return true;
        });
        m_lastOffset = offset;
        qint64 sent = 0;
        const bool sentOk = ftp.upload(remotePath, localFile, offset, &sent, kBlockSize);
        m_bytesSent = sent;
        if (sent > reported)
            notify(sent - reported);
        if (!sentOk) {
            if (!ftp.lastUploadReadError()) {
                if (!ftp.lastUploadStarted())
                    m_log.write(QStringLiteral("Error:%1使用命令:%2").arg(ftp.lastErrorCode()).arg(ftp.lastCommand()));
                return false;
            }
            // The file ended before its size: what went is checked as it stands, and fails.
            if (m_notice)
                m_notice(QStringLiteral("FtpSendFilePart read error"));
        }
    }
    file.close();
    return verify(ftp, localFile, lookUpPath, size, localMd5);
}

bool FtpTransfer::verify(FtpClient &ftp, const QString &localFile, const QString &remotePath, qint64 size,
                         QString *localMd5)
{
    bool exists = false;
    qint64 remote = -1;
    if (!ftp.lookUp(remotePath, &exists, &remote) || !exists) {
        m_log.write(QStringLiteral("上传过程完毕,FtpFindFirstFile没发现服务器有文件"));
        return false;
    }
    if (remote != size) {
        m_log.write(QStringLiteral("文件长度不匹配"));
        return false;
    }
    // The local MD5, when the item has none yet, is read while the shop reads its copy for its own:
    // both read the same bytes, so the one wait covers the other (and the send above never waits
    // for hashing).
    std::future<QString> ownMd5;
    if (localMd5->isEmpty()) {
        ownMd5 = std::async(std::launch::async, [localFile] { return filemd5::of(localFile); });
        m_md5Computed = true;
    }
    const QString reply =
        m_md5Post.post(QString::fromLatin1(kMd5Path), QStringLiteral("dstfile=") + FormPost::escape(remotePath));
    if (ownMd5.valid())
        *localMd5 = ownMd5.get();
    if (localMd5->isEmpty())
        return false; // the local file can no longer be read
    const QString remoteMd5 = FormPost::contains(reply, QStringLiteral("status=0"))
                                  ? FormPost::value(reply, QStringLiteral("md5code="))
                                  : QString();
    if (!isMd5Text(remoteMd5)) {
        m_log.write(QStringLiteral("GetWebFileMd5code error :") + loggable(remoteMd5));
        return false;
    }
    if (remoteMd5 != *localMd5) {
        // A damaged copy is removed, so that the next attempt sends the file whole.
        ftp.remove(remotePath);
        m_log.write(QStringLiteral("MD5不匹配,原始文件值:") + *localMd5 + QStringLiteral(";上传文件:") + remoteMd5);
        return false;
    }
    return true;
}
