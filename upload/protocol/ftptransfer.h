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
#include <mutex>

class FtpTransfer
{
public:
    static constexpr int kBlockSize = 8192;
    static constexpr int kCloseDelayMs = 1500; // before the data connection is closed
    static constexpr const char *kMd5Path = "/zadadirud/clientupload/getfilemd5.php";

    // `md5Post` asks the shop for the remote MD5 (the queue's form post).
    FtpTransfer(const FtpAccount &account, const FormPost &md5Post, const UploadLog &log);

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

    // The directory list "D;D\R\": both folders created (a leading "/" dropped); refusals are
    // ignored, so an existing folder is no error. False only when the server was not reached.
    bool makeDirectories(const QString &directoryList);
    // Sends `localFile` to `remotePath` ("D\R\name"): skipped when the remote file has the local
    // size, appended from the remote size when it is smaller, sent again from 0 when larger; then
    // verified by size and MD5 (a remote file with another MD5 is deleted). `localMd5` is the
    // item's kept MD5: empty, it is computed (while the file is read for sending where the whole
    // file is sent) and stored. True only for a file the server holds whole and verified.
    bool send(const QString &localFile, const QString &remotePath, QString *localMd5);

    qint64 bytesSent() const { return m_bytesSent; } // of the last send()
    // How the last send() went on the wire: the offset it sent from (-1 when nothing was sent:
    // skipped, or failed before), and whether its MD5 was taken while the file was sent.
    qint64 lastOffset() const { return m_lastOffset; }
    bool md5TakenWhileSending() const { return m_md5WhileSending; }

private:
    bool run(const QString &localFile, const QString &remotePath, QString *localMd5);
    bool verify(FtpClient &ftp, const QString &localFile, const QString &remotePath, qint64 size,
                const QString &streamedMd5, QString *localMd5);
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
    qint64 m_bytesSent = 0;
    qint64 m_lastOffset = -1;
    bool m_md5WhileSending = false;
};
