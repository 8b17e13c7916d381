#pragma once
// Passive-mode FTP over libcurl. Remote names are GBK bytes on the wire; backslashes
// in remote names are kept as they are (the shop server maps them to folders).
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
    explicit FtpClient(const FtpAccount &account);

    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; } // control and data silence
    void setProgress(std::function<bool(qint64 done)> cb) { m_progress = std::move(cb); }
    void abort() { m_abort.store(true); }
    void resetAbort() { m_abort.store(false); }

    // Creates one directory (a leading "/" dropped). The server's answer to MKD is ignored, so
    // "already exists" counts as success; false only when the server could not be reached or logged in to.
    bool makeDirectory(const QString &remoteDir);
    // Size of a remote file by listing it: -1 when it does not exist (or on failure).
    qint64 remoteSize(const QString &remotePath);
    // The same look-up, telling a missing file (true, *exists false) from a failed listing (false).
    bool lookUp(const QString &remotePath, bool *exists, qint64 *size);
    // "STOR" (offset 0) or "APPE" (offset > 0) of the local file's bytes from `offset` on,
    // image type, in blocks of `blockSize`. `bytesSent` gets what went onto the data connection.
    bool upload(const QString &remotePath, const QString &localFile, qint64 offset, qint64 *bytesSent = nullptr,
                int blockSize = 8192);
    bool remove(const QString &remotePath);
    // Size of `remoteName` (GBK bytes) in the text of a LIST reply, Unix or DOS style; -1 when the
    // reply names no such file (a folder is no file).
    static qint64 sizeFromListing(const QByteArray &listing, const QByteArray &remoteName);
    QString lastError() const { return m_lastError; }
    // The command text of the last STOR/APPE, e.g. "APPE 2019-1-7\R\a.zip".
    QString lastCommand() const { return m_lastCommand; }

private:
    // The remote name as it goes on the wire (GBK, no leading "/"); empty, with lastError() set,
    // when it is unusable or the client was aborted.
    QByteArray wireName(const QString &remoteName);
    // Logs in and sends one command on the control connection; `ignoreFailure` takes its
    // refusal as success.
    bool sendCommand(const QByteArray &command, bool ignoreFailure);

    FtpAccount m_account;
    int m_connectTimeoutMs = 30000;
    int m_timeoutMs = 30000;
    std::function<bool(qint64)> m_progress;
    std::atomic_bool m_abort{false};
    QString m_lastError;
    QString m_lastCommand;
};
