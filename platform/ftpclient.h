#pragma once
// Passive-mode FTP over libcurl. Remote names are GBK bytes on the wire; backslashes
// in remote names are kept as they are (the shop server maps them to folders). Every wait is
// bounded: the connect time-out, then the idle time-out (no byte on the control or the data
// connection for that long ends the call).
#include "platform_export.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

struct FtpAccount
{
    QString host;
    int port = 21;
    QString user;
    QString password; // never logged or shown
};

class PLATFORM_EXPORT FtpClient
{
public:
    static constexpr int kConnectTimeoutMs = 30000;
    static constexpr int kIdleTimeoutMs = 30000;
    // Bytes handed to libcurl per read of the local file; measured by bench_net.
    static constexpr int kBlockSize = 65536;

    explicit FtpClient(const FtpAccount &account);
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; } // 0 waits for ever
    void setProgress(std::function<bool(qint64 done)> cb) { m_progress = std::move(cb); }
    // Sees every byte an upload reads from the local file, with its offset in the file, in the
    // order read (an MD5 taken on the way needs no second read). Called on the uploading thread.
    void setReadHook(std::function<void(qint64 offset, const char *data, qint64 size)> hook)
    {
        m_readHook = std::move(hook);
    }
    // The operations of one client share one logged-in control connection, opened by the first
    // and kept until disconnect() or the client's end (libcurl opens it again when it broke).
    void disconnect();
    void abort() { m_abort.store(true); }
    void resetAbort() { m_abort.store(false); }

    // Creates one directory (a leading "/" dropped). The server's answer to MKD is ignored, so
    // "already exists" counts as success; false only when the server could not be reached or logged in to.
    bool makeDirectory(const QString &remoteDir);
    // Size of a remote file: -1 when it does not exist (or on failure).
    qint64 remoteSize(const QString &remotePath);
    // The same look-up, telling a missing file (true, *exists false) from a failed one (false).
    // Asks SIZE in image mode; a server that does not answer it with a size gets a listing of the
    // parent folder, searched for the whole name. The name is never sent as a LIST argument, which
    // Unix servers read as a pattern ("x{1,2}.jpg", "[", "*", "?") and which lists a folder's
    // content instead of the folder.
    bool lookUp(const QString &remotePath, bool *exists, qint64 *size);
    // "STOR" (offset 0) or "APPE" (offset > 0) of the local file's bytes from `offset` on,
    // image type, in blocks of `blockSize`. `bytesSent` gets what went onto the data connection.
    bool upload(const QString &remotePath, const QString &localFile, qint64 offset, qint64 *bytesSent = nullptr,
                int blockSize = kBlockSize);
    bool remove(const QString &remotePath);
    // Size of `remoteName` (GBK bytes) in the text of a LIST reply, Unix or DOS style; -1 when the
    // reply names no such file (a folder is no file). An entry matches when its whole name is the
    // last segment of `remoteName` or `remoteName` itself.
    static qint64 sizeFromListing(const QByteArray &listing, const QByteArray &remoteName);
    QString lastError() const { return m_lastError; }
    // Of the last upload: libcurl's code when it failed (0 when it succeeded); whether the server
    // took the STOR/APPE command and its data connection (any byte read for sending); whether it
    // stopped because the local file gave no more bytes before its size was sent.
    int lastErrorCode() const { return m_lastErrorCode; }
    bool lastUploadStarted() const { return m_lastUploadStarted; }
    bool lastUploadReadError() const { return m_lastUploadReadError; }
    // The command text of the last STOR/APPE, e.g. "APPE 2019-1-7\R\a.zip".
    QString lastCommand() const { return m_lastCommand; }

private:
    // The remote name as it goes on the wire (GBK, no leading "/"); empty, with lastError() set,
    // when it is unusable or the client was aborted.
    QByteArray wireName(const QString &remoteName);
    // Logs in and sends one command on the control connection; `ignoreFailure` takes its
    // refusal as success.
    bool sendCommand(const QByteArray &command, bool ignoreFailure);
    // SIZE in image mode: false when the server could not be reached; *answered false when it
    // gave no size (no such file, a folder, or no SIZE command).
    bool sizeQuery(const QByteArray &path, bool *answered, qint64 *size);
    // Listing of the folder that holds `path`, searched for its last segment.
    bool listParent(const QByteArray &path, bool *exists, qint64 *size);
    // LIST of `folder` (empty: the login folder); *missing when the server has no such folder.
    bool listFolder(const QByteArray &folder, QByteArray *listing, bool *missing);
    // Size of the file whose whole name in a listing is `name`; -1 when none.
    static qint64 sizeOfEntry(const QByteArray &listing, const QByteArray &name);

    FtpAccount m_account;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_idleTimeoutMs = kIdleTimeoutMs;
    std::function<bool(qint64)> m_progress;
    std::function<void(qint64, const char *, qint64)> m_readHook;
    void *share(); // the CURLSH that keeps the connection; created on first use
    // Where the kept connection stands: its login folder (from libcurl), and whether a listing
    // left it in another folder.
    void noteFolder(struct CurlEasy &e, bool changed);
    void backToLoginFolder(struct CurlEasy &e);
    void *m_share = nullptr;
    QByteArray m_loginFolder;
    bool m_awayFromLoginFolder = false;
    std::atomic_bool m_abort{false};
    QString m_lastError;
    int m_lastErrorCode = 0;
    bool m_lastUploadStarted = false;
    bool m_lastUploadReadError = false;
    QString m_lastCommand;
};
