#pragma once
// One photo or order file to the shop over HTTP (the editor's transfer): the framed POST to
// "dbupload.asp", then the size check by "getfilesize.asp". No resume: every attempt sends the
// whole file. Runs on a worker thread; one object per transfer thread.
#include "formpost.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class HttpClient;

class HttpTransfer
{
public:
    static constexpr int kHeaderSize = 256;
    static constexpr int kChunkSize = 256;
    static constexpr const char *kUploadPath = "/zadadirud/clientupload/dbupload.asp";
    static constexpr const char *kSizePath = "/zadadirud/clientupload/getfilesize.asp";
    static constexpr const char *kCreateDirPath = "/zadadirud/clientupload/CreateDir.asp";

    // The 256-byte frame header: the byte count (decimal, left-aligned, zero-filled to 10), the
    // tag "Q-Tunnel", the remote name (GBK, cut at 236 bytes, zero-filled), two zero bytes.
    static QByteArray frameHeader(qint64 fileSize, const QString &remoteName);
    // "dirlist=D\;D\R;D\R\photo;" to CreateDir.asp; true when the reply holds "status=0".
    // `reply`, when given, takes the shop's answer (empty when there was none).
    static bool createDirectories(const FormPost &post, const QString &dateFolder, const QString &runNumber,
                                  QString *reply = nullptr);

    // `post` is the editor's form post (its host and port also take the upload).
    explicit HttpTransfer(const FormPost &post);

    // The upload channel's user agent ("<program folder>Atrium.exe"); the form post's until set.
    void setUserAgent(const QByteArray &agent) { m_userAgent = agent; }
    // The upload channel's limits: connecting, and silence in either direction (30 s each).
    static constexpr int kConnectTimeoutMs = 30000;
    static constexpr int kIdleTimeoutMs = 30000;
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }

    // Bytes just written; called on the transfer's thread.
    void setProgress(std::function<void(qint64 bytes)> progress) { m_progress = std::move(progress); }
    // Thread-safe: the running transfer fails at its next chunk (the abort request of the
    // upload dialog); a network wait ends at once. A request made while no transfer runs fails the
    // next send(). A send() that returns has taken the request.
    void abort();

    // Sends the file framed, then asks its size back: true only when the upload reply holds
    // "status=0" and the server's size equals the local size (greater than 0).
    bool send(const QString &localFile, const QString &remoteName);

    qint64 bytesSent() const { return m_bytesSent; } // file bytes handed over by the last send()

private:
    bool upload(const QString &localFile, const QString &remoteName, qint64 size);

    FormPost m_post;
    QByteArray m_userAgent;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_idleTimeoutMs = kIdleTimeoutMs;
    std::function<void(qint64)> m_progress;
    std::atomic_bool m_abort{false};
    std::mutex m_runningLock; // guards m_running against abort() from another thread
    HttpClient *m_running = nullptr;
    qint64 m_bytesSent = 0;
};
