#pragma once
// One photo or order file to the shop over HTTP (the editor's transfer): the framed POST to
// "dbupload.asp", then the size check by "getfilesize.asp". No resume: every attempt sends the
// whole file. Runs on a worker thread; one object per transfer thread.
#include "formpost.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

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
    static bool createDirectories(const FormPost &post, const QString &dateFolder, const QString &runNumber);

    // `post` is the editor's form post (its host and port also take the upload).
    explicit HttpTransfer(const FormPost &post);

    // Bytes just written; called on the transfer's thread.
    void setProgress(std::function<void(qint64 bytes)> progress) { m_progress = std::move(progress); }
    // Thread-safe: the running transfer fails at its next chunk (the abort request of the
    // upload dialog).
    void abort();

    // Sends the file framed, then asks its size back: true only when the upload reply holds
    // "status=0" and the server's size equals the local size (greater than 0).
    bool send(const QString &localFile, const QString &remoteName);

private:
    FormPost m_post;
    std::function<void(qint64)> m_progress;
    std::atomic_bool m_abort{false};
};
