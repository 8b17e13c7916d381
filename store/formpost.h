#pragma once
// The form-post request: every server call that answers with a short text. A blocking POST of an
// URL-encoded form body; every failure gives the empty text. Each library has its own variant
// (user agent, host, port, read chunk); a variant is a plain value, safe to use on any thread.
//
// Every call is bounded: 10 s to connect, 30 s without a byte, 120 s in all, and a reply of at
// most 1 MiB (a longer one is a failure, not a truncated text).
#include <QByteArray>
#include <QString>

class FormPost
{
public:
    FormPost(const QByteArray &userAgent, const QString &host, int port, int readChunk);

    // Update check of the main program: host and port from "param.ini" (`web`, `webport`).
    static FormPost mainProgram(const QString &host, int port);
    // DesignCore, host given by `SetGweb`.
    static FormPost editor(const QString &host, int port = 80);
    // PrintDesk, host given by `SetWeb`.
    static FormPost printDesk(const QString &host, int port = 80);
    // SendQueue's own requests.
    static FormPost uploadQueue(const QString &host, int port = 80);

    QByteArray userAgent() const { return m_userAgent; }
    QString host() const { return m_host; }
    int port() const { return m_port; }
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kIdleTimeoutMs = 30000;
    static constexpr int kTotalTimeoutMs = 120000;
    static constexpr qint64 kReplyLimit = 1 << 20;

    // The reply is read whole (up to the limit); the chunk size of the variant is kept for reference only.
    int readChunk() const { return m_readChunk; }
    int connectTimeoutMs() const { return m_connectTimeoutMs; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    int idleTimeoutMs() const { return m_idleTimeoutMs; }
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }
    int totalTimeoutMs() const { return m_totalTimeoutMs; }
    void setTotalTimeoutMs(int ms) { m_totalTimeoutMs = ms; }
    qint64 replyLimit() const { return m_replyLimit; }

    // POSTs `body` (already escaped by the caller, GBK on the wire) to `path`; the reply decoded from
    // GBK, or "" when anything failed (no connection, refused, error status, time-out, no reply or
    // one longer than the limit).
    QString post(const QString &path, const QString &body) const;
    QByteArray postBytes(const QByteArray &path, const QByteArray &body) const;

    // The ten-character escaping of form values: "%" first, then ! + blank / ? # & = ~. A form
    // decoder reads "+" as a blank and "%XX" as a byte, so these two must never go out raw; "&" and
    // "=" would split the field. Every other byte passes: backslash, colon and the GBK bytes of
    // Chinese text.
    static QByteArray escape(const QByteArray &gbkBytes);
    static QString escape(const QString &text);

    // Reply helpers. contains: plain substring test ("status=0").
    static bool contains(const QString &reply, const QString &needle);
    // The text after the first occurrence of `key` (e.g. "md5code="), cut at the first `terminator`.
    // A key that is missing, or a value with no terminator after it, reads as "". An empty
    // terminator takes the rest of the reply.
    static QString value(const QString &reply, const QString &key, const QString &terminator = QStringLiteral("%"));

private:
    QByteArray m_userAgent;
    QString m_host;
    int m_port = 80;
    int m_readChunk = 499;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_idleTimeoutMs = kIdleTimeoutMs;
    int m_totalTimeoutMs = kTotalTimeoutMs;
    qint64 m_replyLimit = kReplyLimit;
};
