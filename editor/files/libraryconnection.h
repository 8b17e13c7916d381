#pragma once
// The library fetch: a blocking HTTP GET of one server path into one local file, over a
// connection the caller opens and closes. Used by the resource library loaders on their own
// threads; one connection per thread.
#include <QString>
#include <memory>

class HttpClient;
class QIODevice;

class LibraryConnection
{
public:
    static constexpr int kChunkBytes = 5119;  // what one read hands to the file
    static constexpr int kBufferBytes = 5120; // what a read asks for when the length is 0
    // What one fetch may bring: an index or a thumbnail is small; more is no file of a library.
    static constexpr qint64 kMaxFetchBytes = qint64(4) << 20;

    LibraryConnection();
    ~LibraryConnection(); // closes
    LibraryConnection(const LibraryConnection &) = delete;
    LibraryConnection &operator=(const LibraryConnection &) = delete;

    // Opens the connection to the shop server (host and "httpport" of the program's settings; 80
    // when the port is not valid). Does nothing when already open. False, and still closed,
    // when it cannot open.
    bool open(const QString &host, int port = -1);
    bool isOpen() const { return m_open; }
    // Fetches the server path ("/zadadirud/...") into the file. True only when the connection is
    // open, a Content-Length came and exactly that many bytes were written. Without a
    // Content-Length nothing is written; nor when the length, or the bytes counted, pass
    // `maxBytes`, or the file's drive has not that much room (nothing of it is kept then).
    bool fetch(const QString &serverPath, const QString &localFile, qint64 maxBytes = kMaxFetchBytes);
    void close();

    // Thread-safe: ends a fetch in progress at once and makes later fetches fail until the next
    // open (a loader being stopped).
    void abort();

    QString host() const { return m_host; }
    int port() const { return m_port; }

private:
    bool fetchInto(const QString &serverPath, const QString &localFile, qint64 maxBytes, QIODevice &file);

    std::unique_ptr<HttpClient> m_http; // lives as long as the object, so abort() is always safe
    QString m_host;
    int m_port = 80;
    bool m_open = false;
};
