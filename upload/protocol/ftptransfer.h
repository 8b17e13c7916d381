#pragma once
// One order file to the shop's FTP server, with resume by the remote size and verification by
// size then MD5 (the upload queue's transfer). Runs on a worker thread; one object per transfer
// thread, never shared.
#include "formpost.h"
#include "ftpclient.h"
#include "uploadlog.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class FtpTransfer
{
public:
    static constexpr int kBlockSize = 8192;
    static constexpr const char *kMd5Path = "/zadadirud/clientupload/getfilemd5.php";

    // `md5Post` asks the shop for the remote MD5 (the queue's form post).
    FtpTransfer(const FtpAccount &account, const FormPost &md5Post, const UploadLog &log);
    ~FtpTransfer();
    FtpTransfer(const FtpTransfer &) = delete;
    FtpTransfer &operator=(const FtpTransfer &) = delete;

    // Bytes just written; called on the transfer's thread. Once before any byte with the size
    // already on the server when a remote file is found (what counts as done already).
    void setProgress(std::function<void(qint64 bytes)> progress) { m_progress = std::move(progress); }
    // Thread-safe: the running transfer fails at its next block; a network wait ends at once. A
    // request made while no transfer runs fails the next send(). A send() that returns has taken
    // the request.
    void abort();
    // The one message the transfer has for the user ("FtpSendFilePart read error", when the file
    // gives no more bytes before its size is sent); called on the transfer's thread, for the
    // caller to show (the transfer never shows a window itself).
    void setNotice(std::function<void(const QString &text)> notice) { m_notice = std::move(notice); }

    // The upload channel's limits: connecting, and silence on the control or data connection.
    static constexpr int kConnectTimeoutMs = 30000;
    static constexpr int kIdleTimeoutMs = 30000;
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }

    // One file's steps (the folders, the look-ups, the send, the verification) share one FTP
    // login: makeDirectories() opens it and leaves it open for the send() that follows, which
    // closes it when it returns, whatever its outcome.
    //
    // The directory list "D;D\R\": both folders created (a leading "/" dropped); refusals are
    // ignored, so an existing folder is no error. False only when the server was not reached.
    bool makeDirectories(const QString &directoryList);
    // Sends `localFile` to `remotePath` ("D\R\name"): skipped when the remote file has the local
    // size, appended from the remote size when it is smaller, sent again from 0 when larger; then
    // verified by size and MD5 (a remote file with another MD5 is deleted). `localMd5` is the
    // item's kept MD5: empty, it is computed once the remote size matches (while the shop computes
    // its own) and stored. True only for a file the server holds whole and verified.
    bool send(const QString &localFile, const QString &remotePath, QString *localMd5);

    qint64 bytesSent() const { return m_bytesSent; } // of the last send()
    // How the last send() went on the wire: the offset it sent from (-1 when nothing was sent:
    // skipped, or failed before), and whether it computed the local MD5.
    qint64 lastOffset() const { return m_lastOffset; }
    bool md5Computed() const { return m_md5Computed; }

private:
    FtpClient &session();
    void endSession();
    bool run(const QString &localFile, const QString &remotePath, QString *localMd5);
    bool verify(FtpClient &ftp, const QString &localFile, const QString &remotePath, qint64 size, QString *localMd5);
    void notify(qint64 bytes) const
    {
        if (m_progress)
            m_progress(bytes);
    }

    FtpAccount m_account;
    FormPost m_md5Post;
    UploadLog m_log;
    std::function<void(qint64)> m_progress;
    std::function<void(const QString &)> m_notice;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_idleTimeoutMs = kIdleTimeoutMs;
    std::atomic_bool m_abort{false};
    std::mutex m_runningLock; // guards m_running against abort() from another thread
    FtpClient *m_running = nullptr;
    std::unique_ptr<FtpClient> m_session;
    qint64 m_bytesSent = 0;
    qint64 m_lastOffset = -1;
    bool m_md5Computed = false;
};
