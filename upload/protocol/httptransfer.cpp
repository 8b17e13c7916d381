#include "httptransfer.h"

#include "activeclient.h"

#include "gbk.h"
#include "httpclient.h"
#include "uploadframe.h"

#include <QFile>

QByteArray HttpTransfer::frameHeader(qint64 fileSize, const QString &remoteName)
{
    return uploadFrameHeader(fileSize, gbk::encode(remoteName));
}

bool HttpTransfer::createDirectories(const FormPost &post, const QString &dateFolder, const QString &runNumber,
                                     QString *answer)
{
    // Written with "/" and then turned into the server's separator, so that a "/" in either part
    // becomes one as well.
    QString list = QStringLiteral("%1/;%1/%2;%1/%2/photo;").arg(dateFolder, runNumber);
    list.replace(u'/', u'\\');
    const QString reply = post.post(QString::fromLatin1(kCreateDirPath), QStringLiteral("dirlist=") + list);
    if (answer)
        *answer = reply;
    return !reply.isEmpty() && FormPost::contains(reply, QStringLiteral("status=0"));
}

HttpTransfer::HttpTransfer(const FormPost &post) : m_post(post), m_userAgent(post.userAgent()) {}

void HttpTransfer::abort()
{
    const std::lock_guard<std::mutex> guard(m_runningLock);
    m_abort.store(true);
    if (m_running)
        m_running->abort();
}

bool HttpTransfer::send(const QString &localFile, const QString &remoteName)
{
    m_bytesSent = 0;
    const qint64 size = QFile(localFile).size();
    bool ok = false;
    // The frame carries at most 236 bytes of the name: a longer one would be stored under a cut
    // name that the size check never finds, so it is not sent at all.
    const QByteArray name = gbk::encode(remoteName);
    if (size > 0 && !name.isEmpty() && name.size() <= kUploadFrameNameSize && !m_abort.load())
        ok = upload(localFile, remoteName, size);
    if (ok) {
        const QString reply =
            m_post.post(QString::fromLatin1(kSizePath), QStringLiteral("filename=") + FormPost::escape(remoteName));
        bool numeric = false;
        const qint64 remote = FormPost::value(reply, QStringLiteral("filelong=")).toLongLong(&numeric);
        ok = FormPost::contains(reply, QStringLiteral("status=")) && numeric && remote > 0 && remote == size;
    }
    // An abort request that came at any time during the call fails it, even after the last
    // chunk: the caller asked because the file it names has changed.
    const bool aborted = m_abort.exchange(false);
    return ok && !aborted;
}

bool HttpTransfer::upload(const QString &localFile, const QString &remoteName, qint64 size)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = frameHeader(size, remoteName);
    qint64 headerSent = 0;
    qint64 fileLeft = size;
    char chunk[kChunkSize];
    // libcurl asks for as much as its send buffer holds; it gets the header, then whole chunks of
    // the file, each read on its own, reported and followed by a look at the abort flag.
    const auto source = [&](char *buffer, qint64 max) -> qint64 {
        qint64 filled = 0;
        if (headerSent < header.size()) {
            const qint64 n = qMin<qint64>(max, header.size() - headerSent);
            memcpy(buffer, header.constData() + headerSent, size_t(n));
            headerSent += n;
            filled += n;
        }
        while (fileLeft > 0 && filled < max) {
            if (m_abort.load())
                return -1;
            const qint64 room = max - filled;
            const qint64 want = qMin<qint64>(kChunkSize, fileLeft);
            // Chunks stay whole unless the buffer would otherwise go out empty.
            if (want > room && filled > 0)
                break;
            const qint64 got = file.read(chunk, qMin(want, room));
            if (got <= 0)
                return filled; // the file ended early: postRaw fails the short body
            memcpy(buffer + filled, chunk, size_t(got));
            filled += got;
            fileLeft -= got;
            m_bytesSent += got;
            if (m_progress)
                m_progress(got);
        }
        return filled;
    };
    HttpClient client(m_userAgent);
    client.setConnectTimeoutMs(m_connectTimeoutMs);
    client.setIdleTimeoutMs(m_idleTimeoutMs);
    HttpResult r;
    {
        const ActiveClient<HttpClient> running(m_runningLock, m_running, &client);
        if (m_abort.load())
            return false;
        r = client.postRaw(m_post.host(), m_post.port(), kUploadPath, size + kHeaderSize, source);
    }
    if (!r.ok || r.status < 200 || r.status >= 300 || fileLeft != 0)
        return false;
    return FormPost::contains(gbk::decode(r.body), QStringLiteral("status=0"));
}
