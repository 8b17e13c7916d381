#include "libraryconnection.h"

#include "atomicwrite.h"
#include "downloadjob.h"
#include "httpclient.h"

#include <QIODevice>

LibraryConnection::LibraryConnection() : m_http(std::make_unique<HttpClient>(DownloadJob::userAgent())) {}

LibraryConnection::~LibraryConnection()
{
    close();
}

bool LibraryConnection::open(const QString &host, int port)
{
    if (m_open)
        return true;
    if (host.trimmed().isEmpty())
        return false;
    m_host = host.trimmed();
    m_port = port > 0 && port <= 65535 ? port : DownloadJob::kDefaultPort;
    m_http->resetAbort();
    m_open = true;
    return true;
}

void LibraryConnection::close()
{
    m_open = false;
}

void LibraryConnection::abort()
{
    m_http->abort();
}

bool LibraryConnection::fetch(const QString &serverPath, const QString &localFile, qint64 maxBytes)
{
    if (!m_open)
        return false;
    // Written aside and put in place only when complete and not an error page, so an earlier
    // copy (a library index of a former visit) survives a failed fetch.
    return atomicwrite::write(localFile, [&](QIODevice &file) { return fetchInto(serverPath, localFile, maxBytes, file); });
}

bool LibraryConnection::fetchInto(const QString &serverPath, const QString &localFile, qint64 maxBytes,
                                  QIODevice &file)
{
    qint64 length = -1;
    qint64 received = 0;
    bool writeFailed = false;

    const auto onHeaders = [&](qint64 contentLength) {
        length = contentLength;
        if (contentLength < 0 || contentLength > maxBytes)
            return false; // no Content-Length: no file; beyond the limit: none either
        return DownloadJob::hasRoomFor(localFile, contentLength);
    };
    const auto sink = [&](const char *data, qint64 size) {
        while (size > 0) {
            // With an announced length of 0 every read asks for a full buffer; whatever comes
            // then makes the count differ and the fetch fail.
            const qint64 want = length == 0 ? kBufferBytes : qMin<qint64>(kChunkBytes, length - received);
            const qint64 n = qMin(want, size);
            if (n <= 0 || received + n > maxBytes)
                return false;
            if (file.write(data, n) != n) {
                writeFailed = true;
                return false;
            }
            received += n;
            data += n;
            size -= n;
            if (length > 0 && received >= length)
                return true;
        }
        return true;
    };

    const HttpResult result = m_http->get(m_host, m_port, DownloadJob::encodePath(serverPath),
                                          {DownloadJob::requestHeader()}, onHeaders, sink);
    const bool statusOk = result.status >= 200 && result.status < 300;
    return length >= 0 && statusOk && !writeFailed && received == length;
}
